// The instrument clock: reading it against the computer's clock, and setting it so that its
// whole seconds turn with the computer's.

#include <cmath>
#include <ctime>

#include "link/link_errors.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

constexpr std::string_view kTagGetClock = " (GetClock)";
constexpr std::string_view kTagSetClock = " (SetClock)";
constexpr double kSecondsPerDay = 86400.0;
constexpr std::int64_t kMsPerSecond = 1000;

// Local calendar time of a computer time, milliseconds included.
CSystemTime LocalTime(std::chrono::system_clock::time_point when) {
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Floor division keeps the millisecond part positive before 1970 too.
    std::int64_t seconds = ms / kMsPerSecond;
    std::int64_t part = ms % kMsPerSecond;
    if (part < 0) {
        part += kMsPerSecond;
        --seconds;
    }
    CSystemTime local;
    local.SetFromTimeT(&seconds);
    local.wMilliseconds = static_cast<std::uint16_t>(part);
    return local;
}

double MillisecondFraction(std::chrono::system_clock::time_point when) {
    const std::int64_t ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::int64_t part = ((ms % kMsPerSecond) + kMsPerSecond) % kMsPerSecond;
    return static_cast<double>(part) / kMsPerSecond;
}

}  // namespace

double CTsComm::GetClock() {
    ClearError();
    const bool allowed =
        ModeAllowed({kModeCommand, kModeDataRetrieval}, kErrNotCommandMode, kTagGetClock);
    ClockBytes clock{};
    if (allowed && SendCommand(true, commTimeoutMs_ + kGetClockExtraMs, "RC", clock.data(),
                               clock.size(), true)) {
        // The reply left the instrument while its last bytes were on the line.
        const std::uint32_t baud = BaudRate();
        const double delay = kClockTransferBits / baud + kClockFixedDelaySeconds;
        const auto corrected =
            ComputerNow() - std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                std::chrono::duration<double>(delay));
        const double computer = LocalTime(corrected).GetDateMs();
        const double instrument = DecodeClockToDate(clock.data());
        clockDifference_ = (computer - instrument) * kSecondsPerDay;
        clockReadFraction_ = MillisecondFraction(corrected);
        return instrument;
    }
    if (allowed) {
        const std::string prefix = ConfErrorText();
        SetError(kErrCommandFailed,
                 CommandFailedText(kTagGetClock, prefix + ErrorReason(kErrAckNotReceived)));
    }
    SetError(ErrorCode(), ErrorText() + BatteryHint());
    ShowError();
    return 0.0;
}

bool CTsComm::SetClock(const CSystemTime& time) {
    ClearError();
    bool ok = false;
    if (ModeAllowed({kModeCommand, kModeDataRetrieval}, kErrNotCommandMode, kTagSetClock)) {
        CSystemTime value = time;
        // The instrument counts whole seconds from the moment the bytes arrive: when the
        // computer's second has turned since the fraction measured by the last reading, the
        // next second is the one that will be current.
        const double lag = clockReadFraction_ - MillisecondFraction(ComputerNow());
        if (lag > kClockFractionLimitSeconds || lag < 0.0) value.AddSeconds(1);
        const ClockBytes clock = EncodeClock(value);
        std::uint8_t command[8] = {'S', 'C'};
        std::copy(clock.begin(), clock.end(), command + 2);
        ok = SendCommand(true, commTimeoutMs_ + kSetClockExtraMs, command, sizeof command, nullptr,
                         0, true);
        if (!ok)
            SetError(kErrAckNotReceived,
                     CommandFailedText(kTagSetClock, ErrorReason(kErrAckNotReceived)));
    }
    if (!ok) {
        SetError(ErrorCode(), ErrorText() + BatteryHint());
        ShowError();
    }
    return ok;
}

}  // namespace hydrel::link
