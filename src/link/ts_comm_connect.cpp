// Connecting to the instrument: opening the port, finding its mode and line speed,
// identifying it and reading its configuration; disconnecting.

#include <algorithm>
#include <cstdio>
#include <string>

#include "config/config_records.h"
#include "link/link_errors.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

constexpr std::string_view kTagGetId = " (GetID)";
constexpr std::string_view kTagGetHeadId = " (GetHeadID)";
// Progress bar position after the first mode query of a connect.
constexpr int kProgressAfterQuery = 4;

// Third character of the head serial number of a deep-water head, by instrument type.
constexpr std::size_t kHeadKindChar = 2;
constexpr char kDeepWaterHydrelHead = 'L';
constexpr char kDeepWaterCirrovaHead = 'P';
constexpr std::string_view kDeepWaterCirrovaPrefixes[] = {"A3", "A6", "H6"};

std::string Formatted(std::string_view format, std::uint32_t value) {
    char text[160];
    std::snprintf(text, sizeof text, std::string(format).c_str(), static_cast<int>(value));
    return text;
}

}  // namespace

bool CTsComm::Connect(bool retrieve) {
    WaitCursor cursor(Ui());
    ClearError();
    cancelled_ = false;
    connectBaud_ = BaudRate();
    recorder_.ForgetCrcReadSupport();

    // The failure of a step: the step's own reason (if any) before the error text that led to it.
    const auto fail = [this](std::uint32_t code, std::string_view own) {
        if (code != 0) {
            std::string text(own);
            if (!ErrorText().empty()) text += "\r" + ErrorText();
            SetError(code, text);
        }
        UserInterface& ui = Ui();
        if (ui.ProgressShown()) ui.FillProgress();
        ui.CloseProgress();
        ui.Repaint();
        if (!cancelled_) ShowError();
        return false;
    };

    if (!PortOpen()) {
        if (!Port() || !Port()->Open(PortName())) {
            SetError(kErrOpenPort, ErrorReason(kErrOpenPort));
            return fail(0, {});
        }
    }
    if (type_ == InstrumentType::Microla) Wakeup();

    std::int16_t mode = QueryMode();
    if (cancelled_) return fail(0, {});
    Ui().SetProgressPosition(kProgressAfterQuery);
    if (mode == kModeUnknown) {
        if (CancelConfirmed()) return fail(0, {});
        if (!baudSearch_) return fail(kErrConnectionFailed, ErrorReason(kErrConnectionFailed));
        if (!DetectAndSetBaud(BaudRate())) {
            if (cancelled_) {
                SetError(kErrConnectionCancelled, ErrorReason(kErrConnectionCancelled));
                return fail(0, {});
            }
            return fail(kErrAutoConnectionFailed, ErrorReason(kErrAutoConnectionFailed));
        }
        mode = mode_;
    }

    bool ok = true;
    if (mode == kModeCommand && !connected_) {
        ok = ConnectInCommandMode();
    } else if (mode == kModeFirmwareUpgrade && !connected_) {
        GetID();
        ReadProdConfig();
        if (identification_ != kNoIdentification) {
            // The boot loader keeps the head record to itself (it is read in command mode
            // only): that refusal is no news to the person, whom the caller tells what an
            // unfinished upgrade means, once.
            const bool show = ShowErrors();
            SetShowErrors(false);
            ReadHeadConfig(false);
            SetShowErrors(show);
        }
        type_ = conf_.Type();
    } else if (retrieve && (mode == kModeDataRetrieval || mode == kModeConfirmation ||
                            mode == kModeMeasurement)) {
        ok = ConnectForRetrieval();
    }
    if (!ok) return fail(0, {});
    // Records that arrive from now on are decoded with the configuration just read.
    if (configLoaded_) TakeRecordGeometry(conf_);

    Ui().CloseProgress();
    Ui().Repaint();
    connected_ = true;
    return true;
}

bool CTsComm::ConnectInCommandMode() {
    if (!Wakeup()) return false;
    if (GetReplyText().find(protocol::kDeepWaterMark) == std::string::npos) {
        SetError(kErrNotDeepWaterFirmware, ErrorReason(kErrNotDeepWaterFirmware));
        return false;
    }
    SleepMs(kBannerToIdMs);
    if (GetID().empty()) {
        const std::string previous = ErrorText();
        SetError(kErrNoIdentification,
                 ErrorReason(kErrNoIdentification) + (previous.empty() ? "" : "\r" + previous));
        return false;
    }
    Ui().SetProgressText(Formatted(kTextReadingConfiguration, BaudRate()));
    // A configuration that could not be read says nothing about the head: its own error text
    // tells why. A user record alone that is unusable is replaced by the defaults below.
    if (!ReadAllConfig() && !userRecordUnusable_) return false;
    if (!CheckHead()) {
        SetError(kErrNotDeepWaterHead, ErrorReason(kErrNotDeepWaterHead));
        return false;
    }
    const config::UserRecord& user = conf_.User();
    if (user[0] != config::kRecordSync || user[1] != config::kUserId) {
        if (Ui().ProgressShown()) {
            Ui().SetProgressText(kTextSettingDefaults);
            SleepMs(kDefaultsNoticeMs);
        }
        conf_.SetUserDefaults(conf_.Type());
    }
    return true;
}

bool CTsComm::CheckHead() {
    const std::string serial = conf_.HeadSerialNumber();
    const char kind = serial.size() > kHeadKindChar ? serial[kHeadKindChar] : '\0';
    switch (conf_.Type()) {
        case InstrumentType::Hydrel:
            return kind == kDeepWaterHydrelHead;
        case InstrumentType::Cirrova: {
            if (kind != kDeepWaterCirrovaHead) return false;
            const std::string_view prefix = std::string_view(serial).substr(0, 2);
            for (const std::string_view allowed : kDeepWaterCirrovaPrefixes)
                if (prefix == allowed) return true;
            return false;
        }
        default:
            return false;
    }
}

bool CTsComm::ConnectForRetrieval() {
    // The instrument is (or was) deployed: take the configuration of its newest file, and let it
    // go on with its deployment.
    SetDataRetMode();
    config::ConfigSetBytes fileConfig{};
    switch (ReadNewestFileConfiguration(fileConfig)) {
        case FileConfiguration::kNoFiles:
            return true;
        case FileConfiguration::kUnreadable:
            if (Sink()) Sink()->Send({kWmCommLog, 1, 0, std::string(kTextNoFileConfiguration)});
            return true;
        case FileConfiguration::kRead:
            break;
    }
    const std::span<const std::uint8_t> records(fileConfig);
    conf_.LoadRecords(
        records.subspan(0, config::kHardwareBytes),
        records.subspan(config::kHardwareBytes, config::kHeadBytes),
        records.subspan(config::kHardwareBytes + config::kHeadBytes, config::kUserBytes));
    configLoaded_ = true;
    if (!SendContinue()) ShowError();
    return true;
}

CTsComm::FileConfiguration CTsComm::ReadNewestFileConfiguration(config::ConfigSetBytes& records) {
    const std::int16_t files = recorder_.ReadFAT();
    if (files <= 0) return FileConfiguration::kNoFiles;
    if (!recorder_.ReadFileConfig(files - 1)) return FileConfiguration::kUnreadable;
    const std::span<const std::uint8_t> bytes = recorder_.FileConfigBytes(files - 1);
    if (bytes.size() < records.size()) return FileConfiguration::kUnreadable;
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(records.size()),
              records.begin());
    return FileConfiguration::kRead;
}

bool CTsComm::Disconnect() {
    WaitCursor cursor(Ui());
    StopAcquisition();
    connected_ = false;
    mode_ = kModeUnknown;
    if (!ModemCallUp() && Port()) Port()->Close();
    return true;
}

std::string CTsComm::GetID() {
    if (mode_ != kModeFirmwareUpgrade && mode_ != kModeCommand && mode_ != kModeDataRetrieval) {
        SetError(kErrNotCommandOrUpgradeMode,
                 CommandFailedText(kTagGetId, ErrorReason(kErrNotCommandOrUpgradeMode)));
        return {};
    }
    std::uint8_t reply[kIdentificationLength] = {};
    if (!SendCommand(true, commTimeoutMs_ + kIdentificationExtraMs, "ID", reply, sizeof reply,
                     true)) {
        SetError(kErrAckNotReceived, CommandFailedText(kTagGetId, ErrorReason(kErrAckNotReceived)));
        ShowError();
        return {};
    }
    identification_.assign(reinterpret_cast<const char*>(reply), sizeof reply);
    return identification_;
}

std::string CTsComm::GetHeadID() {
    if (mode_ != kModeCommand) {
        SetError(kErrNotCommandMode,
                 CommandFailedText(kTagGetHeadId, ErrorReason(kErrNotCommandMode)));
        return {};
    }
    std::uint8_t reply[kIdentificationLength] = {};
    if (!SendCommand(true, commTimeoutMs_ + kIdentificationExtraMs, "RP", reply, sizeof reply,
                     true)) {
        SetError(kErrAckNotReceived,
                 CommandFailedText(kTagGetHeadId, ErrorReason(kErrAckNotReceived)));
        return {};
    }
    identification_.assign(reinterpret_cast<const char*>(reply), sizeof reply);
    return identification_;
}

bool CTsComm::SendContinue() { return SendCommand(true, commTimeoutMs_, "CO", nullptr, 0, true); }

}  // namespace hydrel::link
