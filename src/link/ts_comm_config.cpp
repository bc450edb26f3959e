// The configuration records and status words of the instrument: each operation checks the
// mode, makes one exchange, checks the record it got and takes it into the configuration set.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "config/config_error_text.h"
#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "link/config_write_rules.h"
#include "link/link_errors.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

using namespace config;

// Each tag is appended to the failure text of the operation it names, so a shown message says
// which exchange failed.
constexpr std::string_view kTagGetBattery = " (GetBattery)";
constexpr std::string_view kTagGetConfErr = " (GetConfErr)";
constexpr std::string_view kTagGetPressOffset = " (GetPressOffset)";
constexpr std::string_view kTagSetPressOffset = " (SetPressOffset)";
constexpr std::string_view kTagGetCrc = " (GetCRC)";
constexpr std::string_view kTagReadAllConfig = " (ReadAllConfig)";
constexpr std::string_view kTagReadConfig = " (ReadConfig)";
constexpr std::string_view kTagWriteConfig = " (WriteConfig)";
constexpr std::string_view kTagReadProdConfig = " (ReadProdConfig)";
constexpr std::string_view kTagReadHeadConfig = " (ReadHeadConfig)";
constexpr std::string_view kTagReadExtHeadConfig = " (ReadExtHeadConfig)";
constexpr std::string_view kTagWriteHeadConfig = " (WriteHeadConfig)";
// The numbered WriteHeadConfig tags tell the failing step of LoadHeadFile apart: 1 for a file of
// the wrong length, 3 for a short read, 4 for a rejected head record and 5 for a rejected extended
// record.
constexpr std::string_view kTagWriteHeadConfigLength = " (WriteHeadConfig:1)";
constexpr std::string_view kTagWriteHeadConfigShort = " (WriteHeadConfig:3)";
constexpr std::string_view kTagWriteHeadConfigHead = " (WriteHeadConfig:4)";
constexpr std::string_view kTagWriteHeadConfigExt = " (WriteHeadConfig:5)";
constexpr std::string_view kTagWriteGainTable = " (WriteGainTable)";

// The instrument reports its configuration error code from this firmware version on.
constexpr double kConfErrFirmware = 2.0;
// A Microla whose hardware word 8 holds this has no probe head.
constexpr std::size_t kMicrolaProbeWord = 8;
constexpr std::uint16_t kMicrolaNoProbe = 3;
// ReadAllConfig stores this as the head serial number in place of loading the head record.
constexpr std::string_view kNoProbeSerial = "NO PROBE";
// A head record that gives no beam count is a three-beam head.
constexpr std::uint16_t kDefaultBeams = 3;
// Hardware revision whose clock runs from a rechargeable battery.
constexpr std::uint16_t kRechargeableRtcRevision = 1;
// Head files: the head record alone, with two extra bytes, or with the extended record.
constexpr std::uintmax_t kHeadFileBytes = kHeadBytes;
// LoadHeadFile reads only kHeadBytes from a file of this length, so the two trailing bytes are
// never read.
constexpr std::uintmax_t kHeadFileWithExtraBytes = kHeadBytes + 2;
// Only a file of this length can bring the extended record, and only such a file keeps checksum
// verification on while the head is loaded.
constexpr std::uintmax_t kHeadFileWithExtBytes = kHeadBytes + kHeadExtBytes;
// A gain table must fit the transfer buffer with its command.
constexpr std::uintmax_t kGainTableLimit = 8191;
// The mode-test word bit that marks a Z-cell configuration, and the Z-cell head's mark.
constexpr std::uint16_t kModeTestZCell = 0x8000;
constexpr char kZCellHead = 'Z';
// WriteConfig treats a head whose serial number has 'Z' at index 2 as a Z-cell head; a serial of
// two characters or fewer is never one.
constexpr std::size_t kHeadKindChar = 2;

// Thin span form of HasRecordHeader, so every read below checks its reply the same way before
// loading it.
bool HasHeader(std::span<const std::uint8_t> record, std::uint8_t id, std::size_t bytes) {
    return HasRecordHeader(record, id, bytes);
}

}  // namespace

// --- Common frame -----------------------------------------------------------------------------

bool CTsComm::ModeAllowed(std::initializer_list<std::int16_t> modes, std::uint32_t refusal,
                          std::string_view tag) {
    // Accepts when the current mode is one of the listed ones; otherwise it only records the
    // refusal code and tagged text, and leaves showing the error to the caller.
    if (std::find(modes.begin(), modes.end(), mode_) != modes.end()) return true;
    SetError(refusal, CommandFailedText(tag, ErrorReason(refusal)));
    return false;
}

// GetConfErr clears the error and may set its own, so the caller's code and text are saved first
// and put back; only the instrument's code, turned into text, leaves this method.
std::string CTsComm::ConfErrorText() {
    const std::uint32_t code = ErrorCode();
    const std::string text = ErrorText();
    // This is a further "GE" exchange; outside command mode it is refused and gives 0, and the
    // restore below drops that refusal.
    const std::int16_t confErr = GetConfErr();
    SetError(code, text);
    return ConfigErrorText(confErr, 0);
}

std::string CTsComm::BatteryHint() const {
    // Empty for a Wavo and for every hardware revision other than kRechargeableRtcRevision, so
    // callers can append it unconditionally.
    if (type_ == InstrumentType::Wavo || conf_.HardwareRevision() != kRechargeableRtcRevision)
        return {};
    return std::string(kTextRtcBatteryHint);
}

// Always returns false, so a caller can return its result directly; it also serves write commands.
// With withConfErr the instrument's own configuration error text goes before the reason.
bool CTsComm::FailRead(std::uint32_t code, std::string_view tag, std::string_view reason,
                       bool withConfErr) {
    const std::string prefix = withConfErr ? ConfErrorText() : std::string();
    SetError(code, CommandFailedText(tag, prefix + std::string(reason)));
    return false;
}

// One shared buffer that only grows: the span covers exactly the bytes asked for. A later, larger
// request may reallocate the vector, so a span must not be kept across another Transfer.
std::span<std::uint8_t> CTsComm::Transfer(std::size_t bytes) {
    std::vector<std::uint8_t>& buffer = TransferBuffer();
    if (buffer.size() < bytes) buffer.resize(bytes);
    return {buffer.data(), bytes};
}

// --- Status words -----------------------------------------------------------------------------

std::uint16_t CTsComm::GetBattery() {
    ClearError();
    // Battery reading is allowed in data-retrieval mode too; a refusal or failed exchange returns
    // 0, told apart from a true 0 only by ErrorCode.
    if (!ModeAllowed({kModeCommand, kModeDataRetrieval}, kErrNotCommandMode, kTagGetBattery))
        return 0;
    std::uint8_t reply[2] = {};
    if (!SendCommand(true, commTimeoutMs_, "BV", reply, sizeof reply, true)) {
        FailRead(kErrAckNotReceived, kTagGetBattery, ErrorReason(kErrAckNotReceived), false);
        return 0;
    }
    return ReadU16(reply);
}

std::int16_t CTsComm::GetConfErr() {
    ClearError();
    // Command mode only; the instrument's error code is 0 both when it reports none and when this
    // query fails.
    if (!ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagGetConfErr)) return 0;
    std::uint8_t reply[2] = {};
    if (!SendCommand(true, commTimeoutMs_, "GE", reply, sizeof reply, true)) {
        FailRead(kErrAckNotReceived, kTagGetConfErr, ErrorReason(kErrAckNotReceived), false);
        return 0;
    }
    return ReadI16(reply);
}

std::int16_t CTsComm::GetPressOffset() {
    ClearError();
    // Unlike the other status words, a failure here is shown at once.
    if (!ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagGetPressOffset)) {
        ShowError();
        return 0;
    }
    std::uint8_t reply[2] = {};
    if (!SendCommand(true, commTimeoutMs_, "OG", reply, sizeof reply, true)) {
        FailRead(kErrAckNotReceived, kTagGetPressOffset, ErrorReason(kErrAckNotReceived), false);
        ShowError();
        return 0;
    }
    return ReadI16(reply);
}

bool CTsComm::SetPressOffset(std::int16_t offset) {
    ClearError();
    // "OS" and the signed offset in the two following bytes. No mode is checked before sending.
    std::uint8_t command[4] = {'O', 'S', 0, 0};
    WriteI16(command + 2, offset);
    // Stored before the exchange, so pressureOffset_ holds the new value even when the instrument
    // never took it.
    pressureOffset_ = offset;
    if (!SendCommand(true, commTimeoutMs_, command, sizeof command, nullptr, 0, true))
        return FailRead(kErrAckNotReceived, kTagSetPressOffset, ErrorReason(kErrAckNotReceived),
                        false);
    return true;
}

bool CTsComm::GetCRC(std::uint16_t* crc) {
    ClearError();
    // Zeroed first so that every failure leaves *crc at 0; a null pointer just skips the result.
    if (crc) *crc = 0;
    // The checksum can be asked for only in firmware-upgrade mode.
    if (!ModeAllowed({kModeFirmwareUpgrade}, kErrNotCommandOrUpgradeMode, kTagGetCrc)) return false;
    std::uint8_t reply[2] = {};
    if (!SendCommand(true, commTimeoutMs_, "CR", reply, sizeof reply, true))
        return FailRead(kErrAckNotReceived, kTagGetCrc, ErrorReason(kErrAckNotReceived), false);
    if (crc) *crc = ReadU16(reply);
    return true;
}

// --- Reading the configuration ----------------------------------------------------------------

bool CTsComm::ReadAllConfig() {
    ClearError();
    // Reset at the start and set again only when the user record is rejected, so it describes this
    // read alone.
    userRecordUnusable_ = false;
    if (!ModeAllowed({kModeCommand, kModeDataRetrieval}, kErrNotCommandMode, kTagReadAllConfig))
        return false;
    // One "GA" reply carries the hardware, head and user records back to back.
    const std::span<std::uint8_t> reply = Transfer(kConfigSetBytes);
    if (!SendCommand(true, commTimeoutMs_ + kRecordReadExtraMs, "GA", reply.data(), reply.size(),
                     true))
        return FailRead(kErrAckNotReceived, kTagReadAllConfig, ErrorReason(kErrAckNotReceived),
                        true);
    const auto hardware = reply.subspan(0, kHardwareBytes);
    const auto head = reply.subspan(kHardwareBytes, kHeadBytes);
    // The user record starts after both others, at byte kHardwareBytes + kHeadBytes.
    const auto user = reply.subspan(kHardwareBytes + kHeadBytes, kUserBytes);

    // A bad header fails without the instrument's error text; a checksum failure below asks for
    // it.
    if (!HasHeader(hardware, kHardwareId, kHardwareBytes))
        return FailRead(kErrInvalidHeader, kTagReadAllConfig, ErrorReason(kErrInvalidHeader),
                        false);
    if (!conf_.LoadHardware(hardware))
        return FailRead(kErrChecksum, kTagReadAllConfig, ErrorReason(kErrChecksum), true);

    // Classified from the hardware record alone, since the head is not loaded yet; the no-probe
    // test needs only the hardware word.
    const InstrumentType type = conf_.Classify();
    if (type == InstrumentType::Microla &&
        conf_.HardwareWordAt(kMicrolaProbeWord) == kMicrolaNoProbe) {
        // A Microla without a probe loads no head record: only the serial number is set, and the
        // rest of the set's head stays as it was.
        conf_.SetHeadSerialNumber(kNoProbeSerial);
    } else if (!conf_.LoadHead(head)) {
        return FailRead(kErrChecksum, kTagReadAllConfig, ErrorReason(kErrChecksum), true);
    }
    // Classified again now that the head record may have changed the result.
    type_ = conf_.Classify();
    // A head that gives no beam count is taken as a three-beam head.
    if (conf_.HeadBeams() == 0) conf_.SetHeadBeams(kDefaultBeams);

    if (!conf_.LoadUser(user)) {
        userRecordUnusable_ = true;
        return FailRead(kErrChecksum, kTagReadAllConfig, ErrorReason(kErrChecksum), true);
    }
    // A Microla's beam count follows its head record.
    if (type_ == InstrumentType::Microla) conf_.SetBeams(conf_.HeadBeams());
    // The serial number or beam count set above may have changed the head record, so its checksum
    // is made anew.
    conf_.UpdateChecksum(CTsConf::Record::Head);

    // The result of this read is not checked: ReadAllConfig still returns true, though its error
    // may remain set.
    if (conf_.HasHeadExtension()) ReadExtHeadConfig();
    configLoaded_ = true;
    return true;
}

bool CTsComm::ReadConfig() {
    ClearError();
    // The lambda gathers every early exit so the error is shown in one place, unless WriteConfig
    // has asked for a quiet read-back.
    const bool ok = [this] {
        if (!ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagReadConfig)) return false;
        // The reply is only compared, never loaded, so the set's user record stays what was
        // written.
        const std::span<std::uint8_t> reply = Transfer(kUserBytes);
        if (!SendCommand(true, commTimeoutMs_ + kRecordReadExtraMs, "GC", reply.data(),
                         reply.size(), true))
            return FailRead(kErrAckNotReceived, kTagReadConfig, ErrorReason(kErrAckNotReceived),
                            true);
        if (!HasHeader(reply, kUserId, kUserBytes))
            return FailRead(kErrInvalidHeader, kTagReadConfig, ErrorReason(kErrInvalidHeader),
                            false);
        // Compared with what was just written, checksum included.
        conf_.UpdateChecksum(CTsConf::Record::User);
        if (!std::equal(reply.begin(), reply.end(), conf_.User().begin()))
            return FailRead(kErrReadBackDiffers, kTagReadConfig, ErrorReason(kErrReadBackDiffers),
                            false);
        return true;
    }();
    if (!ok && !quietReadBack_) ShowError();
    return ok;
}

bool CTsComm::ReadProdConfig() {
    ClearError();
    const bool ok = [this] {
        if (!ModeAllowed({kModeFirmwareUpgrade, kModeCommand}, kErrNotCommandOrUpgradeMode,
                         kTagReadProdConfig))
            return false;
        const std::span<std::uint8_t> reply = Transfer(kHardwareBytes);
        if (!SendCommand(true, commTimeoutMs_ + kRecordReadExtraMs, "GP", reply.data(),
                         reply.size(), true))
            return FailRead(kErrAckNotReceived, kTagReadProdConfig, ErrorReason(kErrAckNotReceived),
                            true);
        // The record may carry either the hardware or the production header. type_ is not
        // classified again here.
        if (!HasHeader(reply, kHardwareId, kHardwareBytes) &&
            !HasHeader(reply, kProductionId, kHardwareBytes))
            return FailRead(kErrInvalidHeader, kTagReadProdConfig, ErrorReason(kErrInvalidHeader),
                            false);
        if (!conf_.LoadHardware(reply))
            return FailRead(kErrChecksum, kTagReadProdConfig, ErrorReason(kErrChecksum), true);
        return true;
    }();
    if (!ok) {
        // Every failure gets the battery hint and is shown, with no quiet mode.
        SetError(ErrorCode(), ErrorText() + BatteryHint());
        ShowError();
    }
    return ok;
}

bool CTsComm::ReadHeadConfig(bool verify) {
    ClearError();
    const bool ok = [this, verify] {
        if (!ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagReadHeadConfig)) return false;
        const std::span<std::uint8_t> reply = Transfer(kHeadBytes);
        if (!SendCommand(true, commTimeoutMs_ + kRecordReadExtraMs, "GH", reply.data(),
                         reply.size(), true))
            return FailRead(kErrAckNotReceived, kTagReadHeadConfig, ErrorReason(kErrAckNotReceived),
                            true);
        if (!HasHeader(reply, kHeadId, kHeadBytes))
            return FailRead(kErrInvalidHeader, kTagReadHeadConfig, ErrorReason(kErrInvalidHeader),
                            false);
        // With verify the reply is compared with the set's head, as after a write; without it the
        // reply is loaded and a zero beam count becomes three.
        if (verify) {
            conf_.UpdateChecksum(CTsConf::Record::Head);
            if (!std::equal(reply.begin(), reply.end(), conf_.Head().begin()))
                return FailRead(kErrReadBackDiffers, kTagReadHeadConfig,
                                ErrorReason(kErrReadBackDiffers), false);
        } else {
            if (!conf_.LoadHead(reply))
                return FailRead(kErrChecksum, kTagReadHeadConfig, ErrorReason(kErrChecksum), true);
            if (conf_.HeadBeams() == 0) conf_.SetHeadBeams(kDefaultBeams);
        }
        return true;
    }();
    // The extension is read only after the head part succeeded, and is always loaded, not
    // compared; HasHeadExtension reflects the head just loaded or verified.
    if (!ok || (conf_.HasHeadExtension() && !ReadExtHeadConfig())) {
        if (!quietReadBack_) ShowError();
        return false;
    }
    configLoaded_ = true;
    return true;
}

// Shows nothing itself; ReadAllConfig and ReadHeadConfig decide what to show.
bool CTsComm::ReadExtHeadConfig() {
    ClearError();
    if (!ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagReadExtHeadConfig)) return false;
    const std::span<std::uint8_t> reply = Transfer(kHeadExtBytes);
    if (!SendCommand(true, commTimeoutMs_ + kRecordReadExtraMs, "GT", reply.data(), reply.size(),
                     true))
        return FailRead(kErrAckNotReceived, kTagReadExtHeadConfig, ErrorReason(kErrAckNotReceived),
                        true);
    if (!HasHeader(reply, kHeadExtId, kHeadExtBytes))
        return FailRead(kErrInvalidHeader, kTagReadExtHeadConfig, ErrorReason(kErrInvalidHeader),
                        false);
    if (!conf_.LoadHeadExt(reply))
        return FailRead(kErrChecksum, kTagReadExtHeadConfig, ErrorReason(kErrChecksum), true);
    return true;
}

// --- Writing the configuration ----------------------------------------------------------------

bool CTsComm::WriteConfig() {
    ClearError();
    // The user words are adjusted for the instrument type before the Z-cell test and before
    // sending.
    ApplyTypeUserWords(conf_, type_);
    if (type_ == InstrumentType::Cirrova) {
        const std::string serial = conf_.HeadSerialNumber();
        // The set's own classification must also be Cirrova for the head to count as a Z-cell
        // head.
        const bool zCellHead = conf_.Type() == InstrumentType::Cirrova &&
                               serial.size() > kHeadKindChar && serial[kHeadKindChar] == kZCellHead;
        const bool zCellConfig = (conf_.ModeTestWord() & kModeTestZCell) != 0;
        // A Z-cell configuration on a head without the mark is refused; a plain configuration on a
        // Z-cell head goes on only if the user answers Yes, and a No returns without an error.
        if (zCellConfig && !zCellHead) {
            SetError(kErrNotCommandMode, std::string(kTextNoZCellHead));
            ShowError();
            return false;
        }
        if (!zCellConfig && zCellHead &&
            Ui().MessageBox(kTextZCellQuestion, MessageButtons::kYesNo) != MessageAnswer::kYes)
            return false;
    }
    bool ok = false;
    if (ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagWriteConfig)) {
        conf_.UpdateChecksum(CTsConf::Record::User);
        // "CC" followed by the whole user record, its checksum refreshed just above.
        std::vector<std::uint8_t> command{'C', 'C'};
        command.insert(command.end(), conf_.User().begin(), conf_.User().end());
        SleepMs(kBeforeWriteConfigMs);
        if (!SendCommand(true, commTimeoutMs_, command.data(), command.size(), nullptr, 0, true)) {
            // Only firmware from kConfErrFirmware on is asked for its configuration error code.
            const std::string prefix =
                conf_.FirmwareVersion() >= kConfErrFirmware ? ConfErrorText() : std::string();
            SetError(
                kErrConfigurationInvalid,
                CommandFailedText(kTagWriteConfig, prefix + ErrorReason(kErrConfigurationInvalid)));
        } else {
            // The read-back decides; its failure is shown once, below, with the hint.
            quietReadBack_ = true;
            ok = ReadConfig();
            quietReadBack_ = false;
        }
    }
    // The battery hint is added to whichever error stands, from the send or from the read-back.
    if (!ok) {
        SetError(ErrorCode(), ErrorText() + BatteryHint());
        ShowError();
    }
    return ok;
}

bool CTsComm::LoadHeadFile(const std::filesystem::path& file, bool probeHead) {
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    // The stream must open and the path must be a regular file; both failures give the same
    // file-not-found error.
    if (!in || !std::filesystem::is_regular_file(file, error)) {
        SetError(kErrFileNotFound,
                 CommandFailedText(kTagWriteHeadConfig,
                                   "\r\r" + file.string() + ErrorReason(kErrFileNotFound)));
        return false;
    }
    const std::uintmax_t length = std::filesystem::file_size(file, error);
    // For example, a file of kHeadBytes + 1 bytes, or one whose size cannot be read, is corrupted.
    if (error || (length != kHeadFileBytes && length != kHeadFileWithExtraBytes &&
                  length != kHeadFileWithExtBytes)) {
        SetError(kErrCorruptedFile,
                 CommandFailedText(kTagWriteHeadConfigLength, ErrorReason(kErrCorruptedFile)));
        return false;
    }
    HeadRecord head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        SetError(kErrCorruptedFile,
                 CommandFailedText(kTagWriteHeadConfigShort, ErrorReason(kErrCorruptedFile)));
        return false;
    }
    // The extension flag is read from the file's raw head bytes, since the set's head is not
    // loaded yet.
    const bool extension = (ReadU16(head.data() + head::kConfigWord) & head::kHasExtension) != 0;
    HeadExtRecord ext{};
    // A probe head never takes the extended record, even from a file that holds one; those bytes
    // are left unread.
    const bool withExt = length == kHeadFileWithExtBytes && extension && !probeHead;
    if (withExt && !in.read(reinterpret_cast<char*>(ext.data()), ext.size())) {
        SetError(kErrCorruptedFile,
                 CommandFailedText(kTagWriteHeadConfigShort, ErrorReason(kErrCorruptedFile)));
        return false;
    }
    // Files of the head record alone carry no trusted checksum: it is made anew below.
    if (length != kHeadFileWithExtBytes) conf_.SetVerifyChecksums(false);
    const bool headTaken = conf_.LoadHead(head);
    // The extended record is tried only after the head was taken; without an extended record to
    // load this counts as taken.
    const bool extTaken = !withExt || (headTaken && conf_.LoadHeadExt(ext));
    conf_.SetVerifyChecksums(true);
    if (!headTaken) {
        SetError(kErrCorruptedFile,
                 CommandFailedText(kTagWriteHeadConfigHead, ErrorReason(kErrCorruptedFile)));
        return false;
    }
    if (!extTaken) {
        SetError(kErrCorruptedFile,
                 CommandFailedText(kTagWriteHeadConfigExt, ErrorReason(kErrCorruptedFile)));
        return false;
    }
    return true;
}

bool CTsComm::WriteHeadConfig(const std::filesystem::path& file, bool followUp) {
    ClearError();
    const bool ok = [&] {
        if (!ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagWriteHeadConfig)) return false;
        // A Microla's head is written as a probe head: "HP" instead of "HC", with no extended
        // record.
        const bool probeHead = type_ == InstrumentType::Microla;
        // Without a file the set's own head record is sent, as a calibration changed it.
        if (!file.empty() && !LoadHeadFile(file, probeHead)) return false;
        conf_.UpdateChecksum(CTsConf::Record::Head);
        std::vector<std::uint8_t> command{'H', probeHead ? std::uint8_t{'P'} : std::uint8_t{'C'}};
        command.insert(command.end(), conf_.Head().begin(), conf_.Head().end());
        if (conf_.HasHeadExtension() && !probeHead) {
            conf_.UpdateChecksum(CTsConf::Record::HeadExt);
            command.insert(command.end(), conf_.HeadExt().begin(), conf_.HeadExt().end());
        }
        if (!SendCommand(true, commTimeoutMs_, command.data(), command.size(), nullptr, 0, true)) {
            const std::string prefix =
                conf_.FirmwareVersion() >= kConfErrFirmware ? ConfErrorText() : std::string();
            // The battery hint goes in here because the common exit below only shows the error.
            SetError(
                kErrAckNotReceived,
                CommandFailedText(kTagWriteHeadConfig, prefix + ErrorReason(kErrAckNotReceived)) +
                    BatteryHint());
            return false;
        }
        // The read-back decides; its failure is shown once, below.
        quietReadBack_ = true;
        // A head that was sent but reads back differently fails the write, shown once at the end.
        const bool verified = ReadHeadConfig(true);
        quietReadBack_ = false;
        if (!verified) return false;
        // The follow-up runs only after a verified write, when asked for, for a non-probe head and
        // when a callback is set.
        if (followUp && !probeHead && headFollowUp_) headFollowUp_();
        return true;
    }();
    if (!ok) ShowError();
    return ok;
}

bool CTsComm::WriteGainTable(const std::filesystem::path& file) {
    ClearError();
    // Any instrument but a Microla, or an empty path, returns false with the error just cleared,
    // so ErrorCode stays 0.
    if (type_ != InstrumentType::Microla || file.empty()) return false;
    if (!ModeAllowed({kModeCommand}, kErrNotCommandMode, kTagWriteGainTable)) return false;
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    if (!in || !std::filesystem::is_regular_file(file, error)) {
        SetError(kErrFileNotFound,
                 CommandFailedText(kTagWriteGainTable,
                                   "\r\r" + file.string() + ErrorReason(kErrFileNotFound)));
        return false;
    }
    const std::uintmax_t length = std::filesystem::file_size(file, error);
    // A file of 8190 bytes passes and makes a 8192-byte command with "WG"; 8191 bytes or more is
    // refused.
    if (error || length >= kGainTableLimit) {
        SetError(kErrCorruptedFile,
                 CommandFailedText(kTagWriteGainTable, ErrorReason(kErrCorruptedFile)));
        return false;
    }
    std::vector<std::uint8_t> command{'W', 'G'};
    // The file is sent as it is, with no header or checksum check.
    command.insert(command.end(), std::istreambuf_iterator<char>(in),
                   std::istreambuf_iterator<char>());
    // A failure is recorded but not shown here.
    if (!SendCommand(true, commTimeoutMs_, command.data(), command.size(), nullptr, 0, true))
        return FailRead(kErrAckNotReceived, kTagWriteGainTable, ErrorReason(kErrAckNotReceived),
                        false);
    return true;
}

// --- Configuration file ---------------------------------------------------------------------

bool CTsComm::WriteConfigFile(const std::filesystem::path& path, unsigned selection) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto write = [&out](const auto& record) {
        out.write(reinterpret_cast<const char*>(record.data()),
                  static_cast<std::streamsize>(record.size()));
    };
    if (out) {
        // The selection bits pick the records; they are written in the fixed order hardware, head,
        // user, each with its checksum refreshed first. A selection of 0 writes an empty file.
        if (selection & kConfigFileHardware) {
            conf_.UpdateChecksum(CTsConf::Record::Hardware);
            write(conf_.Hardware());
        }
        if (selection & kConfigFileHead) {
            conf_.UpdateChecksum(CTsConf::Record::Head);
            write(conf_.Head());
        }
        if (selection & kConfigFileUser) {
            conf_.UpdateChecksum(CTsConf::Record::User);
            write(conf_.User());
        }
        out.close();
    }
    // The stream state after close covers a failed open, a failed write and a failed close alike.
    if (out) return true;
    // A configuration file that could not be written must not pass for written.
    SetError(kErrCommandFailed, path.string() + std::string(kTextUnableToOpenFile));
    ShowError();
    return false;
}

}  // namespace hydrel::link
