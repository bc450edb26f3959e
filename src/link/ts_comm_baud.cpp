// Finding the instrument's line speed and changing it.

#include <array>
#include <cstdio>
#include <string>

#include "link/link_errors.h"
#include "link/ts_comm.h"
#include "platform/comm_timeouts.h"
#include "platform/port_discovery.h"

namespace hydrel::link {
namespace {

// The rates tried, most likely first. The first two need the USB serial adapter driver that
// offers them; without it the search starts at kFirstCommonRate.
constexpr std::array<std::uint32_t, 12> kSearchRates{1200000, 600000, 9600, 115200, 38400, 19200,
                                                     57600,   4800,   2400, 1200,   600,   300};
constexpr std::size_t kFirstCommonRate = 2;
// Passes over the table: none, soft and hardware break; the last is left out when the soft
// break is the wake-up method already.
constexpr int kSearchPassesSoft = 2;
constexpr int kSearchPassesOther = 3;
enum SearchPass { kPassNoBreak = 0, kPassSoftBreak = 1, kPassHardBreak = 2 };
// At these rates the instrument takes no break; its wake-up method is not probed.
constexpr std::array<std::uint32_t, 3> kNoBreakRates{600000, 1200000, 1250000};

constexpr std::string_view kTagSetInstrumentBaudRate = " (SetInstrumentBaudRate)";

std::string Formatted(std::string_view format, std::uint32_t value) {
    char text[128];
    std::snprintf(text, sizeof text, std::string(format).c_str(), static_cast<int>(value));
    return text;
}

bool IsNoBreakRate(std::uint32_t baud) {
    for (const std::uint32_t rate : kNoBreakRates)
        if (rate == baud) return true;
    return false;
}

}  // namespace

bool CTsComm::FindBaudRate(std::uint32_t& baud) {
    cancelled_ = false;
    if (!PortOpen()) {
        SetError(kErrOpenPort, ErrorReason(kErrOpenPort));
        return false;
    }
    platform::ByteStream& port = *Port();
    UserInterface& ui = Ui();
    const bool highRates = highRates_ ? *highRates_ : platform::FtdiDriverPresent();
    const std::size_t first = highRates ? 0 : kFirstCommonRate;

    const int savedMethod = wakeupMethod_;
    const std::uint32_t savedTimeout = commTimeoutMs_;
    const platform::ReadTimeouts savedRead = port.GetReadTimeouts();
    const platform::WriteTimeouts savedWrite = port.GetWriteTimeouts();
    // Short waits so that a whole pass over the table takes a few seconds.
    const auto useConstants = [&port](std::uint32_t readConstant, std::uint32_t writeConstant) {
        const platform::ReadTimeouts read = port.GetReadTimeouts();
        const platform::WriteTimeouts write = port.GetWriteTimeouts();
        port.SetReadTimeouts(read.interval, read.multiplier, readConstant);
        port.SetWriteTimeouts(write.multiplier, writeConstant);
    };
    const auto restore = [&](bool rate) {
        if (rate) ConfigurePort(baud);
        wakeupMethod_ = savedMethod;
        commTimeoutMs_ = savedTimeout;
        useConstants(savedRead.constant, savedWrite.constant);
    };
    commTimeoutMs_ = kBaudSearchTimeoutMs;
    useConstants(kBaudSearchTimeoutMs, kBaudSearchTimeoutMs);

    const int passes = savedMethod == kWakeupSoftBreak ? kSearchPassesSoft : kSearchPassesOther;
    const int steps = static_cast<int>(kSearchRates.size()) * passes;
    bool found = false;
    std::uint32_t rate = 0;
    for (int pass = 0; pass < passes && !found; ++pass) {
        for (std::size_t i = first; i < kSearchRates.size() && !found; ++i) {
            rate = kSearchRates[i];
            if (!ui.ProgressShown()) {
                ui.ShowProgress(kTextConnecting);
                ui.SetProgressRange(0, steps);
                ui.SetProgressStep(1);
                ui.SetProgressPosition(0);
            }
            ui.SetProgressText(Formatted(kTextSearching, rate));
            if (cancelled_ || CancelConfirmed()) {
                cancelled_ = true;
                restore(true);
                SetError(kErrConnectionCancelled, ErrorReason(kErrConnectionCancelled));
                return false;
            }
            ui.StepProgress();
            if (!ConfigurePort(rate)) continue;
            if (pass == kPassSoftBreak) {
                if (i == 0) useConstants(savedRead.constant, savedWrite.constant);
                wakeupMethod_ = kWakeupSoftBreak;
                if (!Wakeup()) continue;
            } else if (pass == kPassHardBreak) {
                wakeupMethod_ = kWakeupHardBreak;
                if (!Wakeup()) continue;
            }
            found = GetState() != kModeUnknown;
            // A silent rate may still be talking garbage: let it finish before the next one.
            if (!found && pass == kPassNoBreak) port.Drain(kBaudSearchDrainMs);
        }
    }
    if (!found) {
        restore(true);
        SetError(kErrBaudNotDetected, ErrorReason(kErrBaudNotDetected));
        return false;
    }
    commTimeoutMs_ = savedTimeout;
    useConstants(savedRead.constant, savedWrite.constant);
    if (mode_ == kModeCommand && !IsNoBreakRate(rate)) {
        // Find the break this instrument answers to.
        wakeupMethod_ = kWakeupSoftBreak;
        if (!Wakeup()) {
            wakeupMethod_ = kWakeupHardBreak;
            if (!Wakeup()) wakeupMethod_ = savedMethod;
        }
    }
    ui.SetProgressText(Formatted(kTextFound, rate) + std::string(wakeupMethod_ != kWakeupHardBreak
                                                                     ? kTextFoundSoftBreak
                                                                     : kTextFoundHardBreak));
    ui.SetProgressPosition(steps);
    baud = rate;
    return true;
}

bool CTsComm::DetectAndSetBaud(std::uint32_t requestedBaud) {
    WaitCursor cursor(Ui());
    AcquisitionPause pause(*this);
    if (!pause.LineFree()) {
        SetError(kErrCommandFailed, CommandFailedText("", kTextAcquisitionNotPaused));
        return false;
    }
    std::uint32_t baud = BaudRate();
    if (!FindBaudRate(baud)) {
        SetError(kErrBaudNotDetected, ErrorReason(kErrBaudNotDetected));
        return false;
    }
    if (!ConfigurePort(baud)) {
        SetError(kErrConfigurePort, ErrorReason(kErrConfigurePort));
        return false;
    }
    if (mode_ == kModeCommand && requestedBaud != 0) {
        SetInstrumentBaudRate(requestedBaud, true);
        Ui().SetProgressText(Formatted(kTextConnectingAt, requestedBaud));
        connectBaud_ = requestedBaud;
    } else {
        connectBaud_ = baud;
    }
    return ErrorCode() == 0;
}

bool CTsComm::SetInstrumentBaudRate(std::uint32_t baud, bool store) {
    if (!store) savedBaud_ = BaudRate();
    const std::array<char, 2> code = protocol::BaudCodeForRate(baud);
    const std::string command = std::string("BR") + code[0] + code[1];
    SleepMs(kBeforeBaudChangeMs);
    if (!SendCommand(true, commTimeoutMs_, command, nullptr, 0, true)) {
        SetError(kErrCommandFailed, CommandFailedText(kTagSetInstrumentBaudRate, ""));
        return false;
    }
    // The instrument answered at the old rate and now listens at the new one.
    SleepMs(kAfterBaudChangeMs);
    if (!ConfigurePort(baud)) {
        SetError(kErrConfigurePort, ErrorReason(kErrConfigurePort));
        return false;
    }
    if (!store) return true;
    const std::string storeCommand = "SB" + std::string(protocol::kGuardStoreBaud);
    if (SendCommand(true, commTimeoutMs_, storeCommand, nullptr, 0, true)) return true;
    // An instrument that does not store the rate is restarted and brought back to command
    // mode at the new rate.
    if (!SendCommand(true, commTimeoutMs_ + kStartAfterStoreExtraMs, "ST", nullptr, 0, true)) {
        SetError(kErrNoAcquisitionMode, ErrorReason(kErrNoAcquisitionMode));
        return false;
    }
    return SetCommandMode();
}

}  // namespace hydrel::link
