/*
 * Carries out a firmware upgrade of an instrument over its serial link and, when the file holds a
 * second image, of its data logger board. UpgradeFirmware checks the file name and opens the file.
 * Run then checks the CRC words and asks for confirmation, enters the boot loader with "BL", and
 * sends the image after "UG". It verifies the image by the instrument's CRC or by reading it back
 * with "FW" into a temporary file, boots it with "BU" and reconnects. The flags sent_,
 * bootLoaderEntered_ and readBack_ carry state between these steps and decide how ReportFailure
 * words a failure and whether it wakes the instrument.
 */
#include "link/firmware_upgrade.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <vector>

#include "config/config_records.h"
#include "config/instrument_type.h"
#include "data/byte_order.h"
#include "link/link_errors.h"
#include "link/ts_comm.h"

namespace hydrel::link {
namespace {

using Clock = std::chrono::steady_clock;

// Each tag goes into the command-failed text so the message names the step that failed.
constexpr std::string_view kTagBootLower = " (BootLower)";
constexpr std::string_view kTagSendBreak = " (SendBreak)";
constexpr std::string_view kTagSetBaudRate = " (SetBaudRate)";
constexpr std::string_view kTagUpgrade = " (UpgradeFirmware)";
constexpr std::string_view kTagReadFirmware = " (ReadFirmware)";
constexpr std::string_view kTagBootUpper = " (BootUpper)";
constexpr std::string_view kTagLoggerStatus = " (RR 0)";
constexpr std::string_view kTagLoggerUpgradeMode = " (MarBix Firmware upgrade)";
constexpr std::string_view kTagLoggerNoUpgradeMode =
    " (Unable to enter MarBix firmware upgrade mode.)";
constexpr std::string_view kTagLoggerBlock = " (Upgrade Marbix Firmware)";

// kTextChecksOff has three %s slots, which Replace fills with the file name, its product prefix
// and the instrument type name.
constexpr std::string_view kTextNoCrc =
    "The firmware file carries no CRC:\rits contents cannot be checked before they are "
    "sent.\r\rPress Cancel to abort.";
constexpr std::string_view kTextChecksOff =
    "The product and version checks are off.\r\rFirmware file: %s\rProduct in the file name: "
    "%s\rInstrument: %s\r\rDo you want to upgrade the instrument with this file?";

// "BL" gets this long; the boot loader's wake-up answer gets this as the base time-out.
constexpr std::uint32_t kBootLowerTimeoutMs = 4000;
// This time-out replaces the link's usual one only while the boot loader is being woken, and is
// restored on every path out of EnterBootLoader.
constexpr std::uint32_t kBootLoaderCommTimeoutMs = 10000;
// Older boot loaders answer a break only at this rate.
constexpr std::uint32_t kBootLoaderFallbackBaud = 300;
// The boot loader takes the image's last piece after this pause.
constexpr std::uint32_t kBeforeLastPieceMs = 250;
// Pause before "FW" is sent for the read-back; kSettleMs is the general pause after commands,
// wake-ups and formatting.
constexpr std::uint32_t kBeforeReadBackMs = 1000;
constexpr std::uint32_t kSettleMs = 1000;
// The firmware variant that skips the soft-break version check.
constexpr std::uint16_t kHighResolutionVariant = config::hw::kVariantHighResolution;
// Only whole blocks are written and read back.
constexpr std::size_t kBlock = kFirmwareBlockBytes;

// The data logger board, reached through the instrument's transparent mode.
constexpr std::uint16_t kTransparentToLogger = 3;
// "RR" with request 0 returns the logger's state word, and only the upgrade and running values are
// acted on. The extra milliseconds are added to the link's comm time-out for the transparent-mode
// and logger boot commands.
constexpr std::uint16_t kLoggerStatusRequest = 0;
constexpr std::uint16_t kLoggerStateUpgrade = 0x10;
constexpr std::uint16_t kLoggerStateRunning = 0x12;
constexpr std::uint32_t kTransparentExtraMs = 500;
constexpr std::uint32_t kLoggerBootExtraMs = 3000;
constexpr std::uint32_t kBeforeLoggerBootMs = 500;
// A logger that keeps reporting "running" after being told to enter its upgrade mode is given
// up after this many tries.
constexpr int kLoggerModeAttempts = 3;
// Instruments of these types with newer firmware and the recorder extension carry the board.
constexpr double kLoggerFirmwareAbove = 3.1;
constexpr std::uint16_t kLoggerFitted = config::hw::kRecorderExtensionValid;

std::string Text(std::uint32_t code) { return ErrorReason(code); }

// Each %s takes the next value in order. Once the values run out, further %s stay as written, and
// surplus values are ignored: "%s of %s" with {"A"} gives "A of %s".
std::string Replace(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' &&
            value != values.end()) {
            out += *value++;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

// The type test relies on the enum order from Hydrel to Wavo. The firmware must be strictly above
// 3.1, so 3.1 itself has no board, and the hardware word must carry the recorder-extension bit.
bool LoggerBoardFitted(const CTsComm& link) {
    const CTsConf& conf = link.Conf();
    const auto type = static_cast<int>(conf.Type());
    return type >= static_cast<int>(InstrumentType::Hydrel) &&
           type <= static_cast<int>(InstrumentType::Wavo) &&
           conf.FirmwareVersion() > kLoggerFirmwareAbove &&
           (conf.HardwareConfigWord() & kLoggerFitted) != 0;
}

}  // namespace

// --- The read-back file -----------------------------------------------------------------------

// A file of this program's own, created exclusively in the temporary folder and removed when
// the object goes, whatever way the upgrade ends.
class CFirmwareUpgrade::Temporary {
public:
    Temporary() = default;
    // The destructor runs on every path out of VerifyByReadBack, so the file is closed and
    // unlinked whether the comparison passed, failed or was cancelled.
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // 0 when created, else the reason (no name, or no file).
    std::uint32_t Create() {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        if (error) return kErrTempName;
        // mkstemp replaces the XXXXXX in the buffer with a unique suffix and creates the file
        // exclusively; the finished name is kept for the unlink.
        std::string name = (folder / "hydrel-firmware-XXXXXX").string();
        fd_ = ::mkstemp(name.data());
        if (fd_ < 0) return kErrTempOpen;
        path_ = name;
        return 0;
    }
    bool Append(const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            // Partial writes are continued and EINTR retried; a write of 0 bytes counts as
            // failure, so the loop cannot spin.
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    std::uint64_t Length() const {
        // lseek moves the descriptor's offset to the end. This does not disturb Append, which
        // writes there anyway, or ReadAt, since pread ignores that offset.
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        return end < 0 ? 0 : static_cast<std::uint64_t>(end);
    }
    // Reads up to `size` bytes at `offset`; the number read.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t size) const {
        std::size_t got = 0;
        while (got < size) {
            // pread reads at an explicit offset, so the comparison needs no seek; the loop stops
            // at end of file or an error and returns what it has.
            const ssize_t n =
                ::pread(fd_, data + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

private:
    int fd_ = -1;
    std::string path_;
};

// --- Helpers ----------------------------------------------------------------------------------

bool CFirmwareUpgrade::FailTag(std::string_view tag) {
    // Both FailTag overloads and FailAlone always return false, so a step can end with "return
    // FailTag(...)".
    link_.SetError(kErrCommandFailed, CommandFailedText(tag, ""));
    return false;
}

bool CFirmwareUpgrade::FailTag(std::string_view tag, std::uint32_t reason) {
    link_.SetError(reason, CommandFailedText(tag, Text(reason)));
    return false;
}

bool CFirmwareUpgrade::FailAlone(std::uint32_t code) {
    link_.SetError(code, Text(code));
    return false;
}

bool CFirmwareUpgrade::CancelledAtBoundary() {
    // Cancel takes effect between blocks. It leaves the instrument in its boot loader, so the
    // person is asked first.
    UserInterface& ui = link_.Ui();
    if (!ui.CancelPressed()) return false;
    // Before the boot loader is entered, Cancel takes effect at once; after that, a declined
    // confirmation keeps the upgrade running.
    if (bootLoaderEntered_ && !ui.ConfirmCancel(kTextConfirmUpgradeCancel)) return false;
    link_.SetCancelled(true);
    FailAlone(kErrUpgradeCancelled);
    return true;
}

void CFirmwareUpgrade::Status(std::uint32_t text) { link_.Ui().SetProgressText(Text(text)); }

void CFirmwareUpgrade::Status(std::string_view text) { link_.Ui().SetProgressText(text); }

// The deadline is tested only after a read, so at least one read is always attempted. The result
// is the byte count gathered, possibly short, or -1 when the port reports an error.
long CFirmwareUpgrade::ReadPort(std::uint8_t* buffer, std::size_t count, std::uint32_t timeoutMs) {
    platform::ByteStream& port = *link_.Port();
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < count) {
        std::size_t n = 0;
        if (!port.Read(buffer + got, count - got, &n)) return -1;
        got += n;
        if (Clock::now() >= until) break;
    }
    return static_cast<long>(got);
}

// Success needs exactly two bytes, both the acknowledge byte; a short or different answer gives
// false.
bool CFirmwareUpgrade::ReadAcknowledge(std::uint32_t timeoutMs) {
    std::uint8_t ack[2] = {};
    return ReadPort(ack, sizeof ack, timeoutMs) == 2 && ack[0] == protocol::kAckByte &&
           ack[1] == protocol::kAckByte;
}

bool CFirmwareUpgrade::WritePort(const std::uint8_t* data, std::size_t count) {
    std::size_t written = 0;
    // A write counts only if the port accepted every byte.
    return link_.Port()->Write(data, count, &written) && written == count;
}

// --- Checks before anything is sent -----------------------------------------------------------

std::string FirmwareFileProblem(const std::filesystem::path& path) {
    // Returns an empty string for a file that opens, has a valid layout and matching CRC words.
    // Otherwise it returns the path followed by the reason, with a line break only before the CRC
    // reason.
    const std::string shown = path.string();
    CFirmwareFile file;
    if (!file.Open(path)) return shown + Text(kErrFileNotFound);
    if (!file.Layout().Valid()) return shown + Text(kErrCorruptedFile);
    FirmwareCrcs crcs;
    if (!file.ComputeCrcs(&crcs) || !crcs.MainOk() || (file.Layout().trailer && !crcs.LoggerOk()))
        return shown + "\r" + Text(kErrCrcDiffers) + Text(kErrCorruptedFile);
    return {};
}

bool CFirmwareUpgrade::CheckName(const std::filesystem::path& path) {
    UserInterface& ui = link_.Ui();
    const std::string shown = path.string();
    const FirmwareName name = SplitFirmwareName(shown);
    const InstrumentType type = link_.Type();
    // ProductMismatch gets versionChecksOff_, so the exact names some products need are still
    // enforced when checks are off.
    if (const auto mismatch = ProductMismatch(type, name.prefix, versionChecksOff_)) {
        ui.MessageBox(shown + *mismatch, MessageButtons::kOk);
        return false;
    }
    // Instruments woken by the soft break need firmware that still answers it.
    if (link_.WakeupMethod() == kWakeupSoftBreak && name.version > 0 &&
        link_.Conf().VariantCode() != kHighResolutionVariant &&
        !MeetsMinimumVersion(name.prefix, name.version)) {
        // Reached only when the name has version digits, the variant is not the high-resolution
        // one, and the prefix misses its minimum or is absent from the table.
        ui.MessageBox(shown + "\ris not compatible with the hardware.", MessageButtons::kOk);
        return false;
    }
    const std::int16_t mode = link_.Mode();
    // An upgrade is allowed only from command mode, or from a boot loader left by an earlier
    // attempt.
    if (mode != kModeCommand && mode != kModeFirmwareUpgrade) {
        ui.MessageBox(Text(kErrNotCommandOrUpgradeMode), MessageButtons::kOk);
        return false;
    }
    link_.Port()->PurgeTx();
    // In the boot loader the generation is judged from the file's version, and in command mode
    // from the instrument's reported firmware version.
    const bool midlife = InstrumentMidlife(mode == kModeFirmwareUpgrade, name.version,
                                           link_.Conf().FirmwareVersion());
    if (const auto mismatch = GenerationMismatch(midlife, name)) {
        ui.MessageBox(shown + *mismatch, MessageButtons::kOk);
        return false;
    }
    return true;
}

bool CFirmwareUpgrade::OpenFile(const std::filesystem::path& path, CFirmwareFile& file) {
    const std::string shown = path.string();
    // The failure goes both onto the link and into a message box, so the caller and the person see
    // the same text.
    if (!file.Open(path)) {
        link_.SetError(kErrFileNotFound, shown + Text(kErrFileNotFound));
        link_.Ui().MessageBox(shown + Text(kErrFileNotFound), MessageButtons::kOk);
        return false;
    }
    // A file too short for its CRC word, or a logger image that is no whole number of blocks,
    // cannot be sent as it is.
    if (!file.Layout().Valid()) {
        link_.SetError(kErrCorruptedFile, shown + Text(kErrCorruptedFile));
        link_.Ui().MessageBox(shown + Text(kErrCorruptedFile), MessageButtons::kOk);
        return false;
    }
    return true;
}

bool CFirmwareUpgrade::CheckFileCrcs(CFirmwareFile& file, FirmwareCrcs* crcs, bool* fileInvalid) {
    // (A main part with a logger image behind it always has its CRC word.)
    if (file.Layout().MainHasCrc()) Status(kTextFileCrcCheck);
    if (!file.ComputeCrcs(crcs)) {
        *fileInvalid = true;
        link_.SetError(kErrCorruptedFile, "");
        return false;
    }
    // The logger word counts only when the file has a logger image.
    if (!crcs->MainOk() || (file.Layout().trailer && !crcs->LoggerOk())) {
        *fileInvalid = true;
        return FailAlone(kErrCrcDiffers);
    }
    return true;
}

bool CFirmwareUpgrade::ConfirmFile(const std::filesystem::path& path, const FirmwareCrcs& crcs) {
    UserInterface& ui = link_.Ui();
    if (versionChecksOff_) {
        const FirmwareName name = SplitFirmwareName(path.string());
        const std::string question =
            Replace(kTextChecksOff, {name.name, name.prefix, InstrumentTypeName(link_.Type())});
        // Any answer but Yes declines, and Run then ends without an error message.
        if (ui.MessageBox(question, MessageButtons::kYesNo) != MessageAnswer::kYes) return false;
    }
    // A file without its own CRC word can only be checked by the instrument after sending, so the
    // person must press OK to go on.
    if (!crcs.mainStored &&
        ui.MessageBox(kTextNoCrc, MessageButtons::kOkCancel) != MessageAnswer::kOk)
        return false;
    return true;
}

// --- The upgrade ------------------------------------------------------------------------------

bool CFirmwareUpgrade::UpgradeFirmware(const std::filesystem::path& path,
                                       std::uint32_t upgradeBaud) {
    // The flags are reset on each call, so a reused object never reports the state of a previous
    // attempt.
    sent_ = false;
    bootLoaderEntered_ = false;
    readBack_ = false;
    if (!link_.PortOpen()) {
        link_.Ui().MessageBox(Text(kErrOpenPort), MessageButtons::kOk);
        return false;
    }
    if (!CheckName(path)) return false;
    CFirmwareFile file;
    if (!OpenFile(path, file)) return false;
    bool fileInvalid = false;
    const Outcome outcome = Run(path, file, upgradeBaud, &fileInvalid);
    // kDeclined only closes the progress window; kFailed goes through ReportFailure.
    if (outcome == Outcome::kDone) return true;
    if (outcome == Outcome::kFailed) {
        ReportFailure(fileInvalid);
    } else {
        link_.Ui().CloseProgress();
        link_.Ui().Repaint();
    }
    return false;
}

CFirmwareUpgrade::Outcome CFirmwareUpgrade::Run(const std::filesystem::path& path,
                                                CFirmwareFile& file, std::uint32_t upgradeBaud,
                                                bool* fileInvalid) {
    UserInterface& ui = link_.Ui();
    const FirmwareLayout layout = file.Layout();
    // The progress range has at least one step, even for a file shorter than a block, and doubles
    // when the image is also read back.
    const int blocks = static_cast<int>(std::max<std::uint64_t>(1, layout.Blocks()));
    ui.ShowProgress(Text(kTextCheckingCommunication));
    ui.SetProgressRange(0, blocks);
    ui.SetProgressStep(1);
    ui.SetProgressPosition(0);
    link_.SetCancelled(false);
    // An upgrade that did not finish left the instrument in its boot loader: this one resumes.
    bootLoaderEntered_ = link_.Mode() == kModeFirmwareUpgrade;

    FirmwareCrcs crcs;
    if (!CheckFileCrcs(file, &crcs, fileInvalid)) return Outcome::kFailed;
    if (!ConfirmFile(path, crcs)) return Outcome::kDeclined;
    // A Cancel pressed during the checks ends the upgrade before anything is sent.
    if (!bootLoaderEntered_ && ui.CancelPressed()) {
        link_.SetCancelled(true);
        FailAlone(kErrUpgradeCancelled);
        return Outcome::kFailed;
    }

    // From command mode the boot loader is entered first; an instrument already in it resumes
    // without "BL".
    if (link_.Mode() == kModeCommand && !EnterBootLoader()) return Outcome::kFailed;
    std::uint16_t ignored = 0;
    // The CRC value is discarded: a failing CRC query is what selects verification by reading the
    // image back.
    readBack_ = !link_.GetCRC(&ignored);
    if (readBack_) ui.SetProgressRange(0, 2 * blocks);
    // The instrument's rate changes only when the upgrade rate differs from the connection rate.
    if (upgradeBaud != link_.ConnectBaud() && !link_.SetInstrumentBaudRate(upgradeBaud, false)) {
        FailTag(kTagSetBaudRate);
        return Outcome::kFailed;
    }
    if (!Transmit(file)) return Outcome::kFailed;
    if (!(readBack_ ? VerifyByReadBack(file) : VerifyByCrc(crcs))) return Outcome::kFailed;
    if (!BootNewFirmware()) return Outcome::kFailed;
    if (!ReconnectAfterBoot()) return Outcome::kFailed;
    // Finish's result does not affect the outcome, and the final wait for OK is skipped when
    // version checks are off.
    Finish(file, upgradeBaud);
    ui.FillProgress();
    if (!versionChecksOff_) ui.WaitForOk();
    ui.CloseProgress();
    ui.Repaint();
    return Outcome::kDone;
}

bool CFirmwareUpgrade::EnterBootLoader() {
    sent_ = true;
    // The guard string is appended to "BL" in the same command text.
    const std::string command = "BL" + std::string(protocol::kGuardBootLower);
    if (!link_.SendCommand(true, kBootLowerTimeoutMs, command, nullptr, 0, true)) {
        // Cancel pressed while the acknowledge was awaited: the instrument has the command and
        // may well be in its boot loader already, so the person is told to upgrade again.
        if (link_.Cancelled()) bootLoaderEntered_ = true;
        return FailTag(kTagBootLower);
    }
    bootLoaderEntered_ = true;
    const std::uint32_t saved = link_.CommTimeout();
    link_.SetCommTimeout(kBootLoaderCommTimeoutMs);
    bool ok = link_.Wakeup();
    if (!ok) {
        // If the boot loader does not answer, the port is reconfigured to the fallback rate and
        // woken once more.
        if (!link_.ConfigurePort(kBootLoaderFallbackBaud)) {
            link_.SetCommTimeout(saved);
            return FailAlone(kErrConfigurePort);
        }
        ok = link_.Wakeup();
    }
    link_.SetCommTimeout(saved);
    if (!ok) return FailTag(kTagSendBreak, kErrAckNotReceived);
    // Recording the mode lets a later upgrade see at its start that the boot loader is running.
    link_.SetMode(kModeFirmwareUpgrade);
    return true;
}

bool CFirmwareUpgrade::Transmit(CFirmwareFile& file) {
    UserInterface& ui = link_.Ui();
    const FirmwareLayout& layout = file.Layout();
    std::vector<std::uint8_t> buffer(kBlock);
    bool started = false;
    // "UG" goes out once, before the first bytes of the image.
    const auto start = [&] {
        // "UG" goes out only after the first block has been read, so a file that cannot be read
        // sends nothing; sent_ is set before the attempt.
        if (started) return true;
        started = true;
        sent_ = true;
        return link_.SendCommand(false, link_.CommTimeout(), "UG", nullptr, 0, true);
    };
    // Stale input is dropped so that the single acknowledge read at the end is not matched against
    // earlier bytes.
    link_.Port()->PurgeRx();
    Status(kTextTransmitting);
    if (!file.Seek(0)) return FailTag(kTagUpgrade);
    // With B the block size and a main length of 3B + 2, three blocks go out, then, after the
    // pause, the 2-byte last piece.
    for (std::uint64_t block = 0; block < layout.Blocks(); ++block) {
        if (file.Read(buffer.data(), kBlock) != kBlock) return FailTag(kTagUpgrade);
        if (!start()) return FailTag(kTagUpgrade);
        if (!WritePort(buffer.data(), kBlock)) return FailTag(kTagUpgrade);
        if (CancelledAtBoundary()) return false;
        ui.StepProgress();
    }
    link_.SleepMs(kBeforeLastPieceMs);
    const std::size_t last = static_cast<std::size_t>(layout.LastPiece());
    if (last > 0) {
        // For the usual file these are the two CRC bytes.
        if (file.Read(buffer.data(), last) != last) return FailTag(kTagUpgrade);
        if (!start()) return FailTag(kTagUpgrade);
        if (!WritePort(buffer.data(), last)) return FailTag(kTagUpgrade);
        if (CancelledAtBoundary()) return false;
    }
    // One acknowledge for the whole image.
    if (!ReadAcknowledge(link_.CommTimeout())) return FailTag(kTagUpgrade, kErrAckNotReceived);
    return true;
}

bool CFirmwareUpgrade::VerifyByCrc(const FirmwareCrcs& crcs) {
    Status(kTextInstrumentCrcCheck);
    std::uint16_t crc = 0;
    if (!link_.GetCRC(&crc)) return FailTag(kTagUpgrade);
    // MainReference is the stored word, or the CRC of the whole main part when the file has none.
    if (crc != crcs.MainReference()) return FailTag(kTagUpgrade, kErrCrcDiffers);
    return true;
}

bool CFirmwareUpgrade::VerifyByReadBack(CFirmwareFile& file) {
    Status(kTextReadingFile);
    link_.SleepMs(kBeforeReadBackMs);
    link_.Port()->PurgeRx();
    Temporary temporary;
    // Create's reason code (no temporary name, or no file) becomes the failure reason.
    if (const std::uint32_t reason = temporary.Create(); reason != 0)
        return FailTag(kTagUpgrade, reason);
    if (!ReadBack(file.Layout(), temporary)) return false;
    Status(kTextComparing);
    return Compare(file, temporary);
}

bool CFirmwareUpgrade::ReadBack(const FirmwareLayout& layout, Temporary& temporary) {
    UserInterface& ui = link_.Ui();
    if (!link_.SendCommand(true, link_.CommTimeout(), "FW", nullptr, 0, false))
        return FailTag(kTagReadFirmware);
    platform::ByteStream& port = *link_.Port();
    std::vector<std::uint8_t> buffer(kBlock);
    for (std::uint64_t block = 0; block < layout.Blocks(); ++block) {
        std::size_t got = 0;
        // A port error ends the read-back, but a short count does not.
        if (!port.Read(buffer.data(), kBlock, &got)) return FailTag(kTagReadFirmware);
        // A short block is reported and the read goes on: the comparison will tell.
        if (got < kBlock) ui.MessageBox(Text(kErrReadFirmwareTimedOut), MessageButtons::kOk);
        if (!temporary.Append(buffer.data(), got)) return FailTag(kTagUpgrade, kErrTempOpen);
        if (CancelledAtBoundary()) return false;
        ui.StepProgress();
    }
    const std::size_t last = static_cast<std::size_t>(layout.LastPiece());
    // The instrument sends back a last piece only when it is longer than the CRC word; if that
    // piece arrives short, the read ends at once.
    if (last > kFirmwareCrcBytes) {
        std::size_t got = 0;
        if (!port.Read(buffer.data(), last, &got)) return FailTag(kTagReadFirmware);
        if (got < last) return FailAlone(kErrReadFirmwareTimedOut);
        if (!temporary.Append(buffer.data(), got)) return FailTag(kTagUpgrade, kErrTempOpen);
        if (CancelledAtBoundary()) return false;
    }
    if (!ReadAcknowledge(link_.CommTimeout())) return FailTag(kTagReadFirmware, kErrAckNotReceived);
    return true;
}

bool CFirmwareUpgrade::Compare(CFirmwareFile& file, Temporary& temporary) {
    // The main part is compared, never the logger image behind it: the instrument sends back
    // its whole blocks and a last piece longer than the CRC word.
    const FirmwareLayout& layout = file.Layout();
    const std::uint64_t main = layout.mainLength;
    const std::uint64_t readBack = temporary.Length();
    // The read-back may lack only the trailing CRC word: with a main length of 3B + 2, both 3B and
    // 3B + 2 bytes back pass, and any other length fails.
    if (main != readBack && main != readBack + kFirmwareCrcBytes)
        return FailTag(kTagUpgrade, kErrFileReadBackDiffers);
    const std::uint64_t last = layout.LastPiece();
    // The comparison covers the whole blocks plus any last piece longer than two bytes: 3B + 2
    // compares 3B, and 3B + 10 compares all 3B + 10.
    const std::uint64_t compared = layout.Blocks() * kBlock + (last > kFirmwareCrcBytes ? last : 0);
    std::vector<std::uint8_t> fromFile(kBlock);
    std::vector<std::uint8_t> fromInstrument(kBlock);
    if (!file.Seek(0)) return FailTag(kTagUpgrade, kErrFileReadBackDiffers);
    for (std::uint64_t at = 0; at < compared;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, compared - at));
        // Each piece must come whole from both files and match byte for byte.
        if (file.Read(fromFile.data(), n) != n ||
            temporary.ReadAt(at, fromInstrument.data(), n) != n ||
            !std::equal(fromFile.begin(), fromFile.begin() + static_cast<std::ptrdiff_t>(n),
                        fromInstrument.begin()))
            return FailTag(kTagUpgrade, kErrFileReadBackDiffers);
        at += n;
    }
    return true;
}

bool CFirmwareUpgrade::BootNewFirmware() {
    Status(kTextBooting);
    const std::string command = "BU" + std::string(protocol::kGuardBootUpper);
    if (!link_.SendCommand(true, link_.CommTimeout(), command, nullptr, 0, true))
        return FailTag(kTagBootUpper);
    // bootLoaderEntered_ is cleared once "BU" is acknowledged, so a later failure no longer says
    // the upgrade is unfinished.
    bootLoaderEntered_ = false;  // the new firmware runs
    link_.Wakeup();              // the new firmware's banner; it may come at another rate
    // The port returns to the connection rate whatever the wake-up saw.
    if (!link_.ConfigurePort(link_.ConnectBaud())) return FailAlone(kErrConfigurePort);
    return true;
}

bool CFirmwareUpgrade::ReconnectAfterBoot() {
    // A mode other than unknown ends the reconnect at once; otherwise the rate is searched for and
    // set, and the instrument must then be in command mode.
    if (link_.QueryMode() != kModeUnknown) return true;
    if (!link_.BaudSearch()) return FailTag(kTagUpgrade);
    if (!link_.DetectAndSetBaud(link_.ConnectBaud())) return FailAlone(kErrAutoConnectionFailed);
    link_.SleepMs(kSettleMs);
    if (link_.GetState() != kModeCommand) return FailTag(kTagUpgrade);
    return true;
}

void CFirmwareUpgrade::Finish(CFirmwareFile& file, std::uint32_t upgradeBaud) {
    const bool trailer = file.Layout().trailer;
    if (trailer && LoggerBoardFitted(link_)) {
        // The logger's own result does not change the main upgrade's.
        UpgradeLoggerFirmware(file, kFirmwareLoggerOffset, upgradeBaud);
        return;
    }
    // Formatting follows every upgrade except a Microla's without a logger image; a file with an
    // image but no fitted board is formatted here too.
    if (trailer || link_.Type() != InstrumentType::Microla) {
        Status(kTextFormatting);
        link_.Recorder().Format(false);
    }
    link_.SleepMs(kSettleMs);
    link_.ReadProdConfig();
    // The done status is shown here only without a logger image.
    if (!trailer) {
        Status(kTextUpgradeDone);
        link_.SleepMs(kSettleMs);
    }
}

void CFirmwareUpgrade::ReportFailure(bool fileInvalid) {
    UserInterface& ui = link_.Ui();
    ui.CloseProgress();
    ui.Repaint();
    std::uint32_t code = link_.ErrorCode();
    std::string text = link_.ErrorText();
    // A bad file overrides the link's code and adds the corrupted-file text. Other failures,
    // unless cancelled, get the connection hint and the battery hint.
    if (fileInvalid) {
        code = kErrCorruptedFile;
        text += Text(kErrCorruptedFile);
    } else if (!link_.Cancelled()) {
        text += Text(kTextCheckConnection) + link_.BatteryHint();
    }
    // The instrument waits in its boot loader: the next upgrade completes the job.
    if (bootLoaderEntered_) text += "\r\r" + std::string(kTextUpgradeNotCompleted);
    link_.SetError(code, text);
    ui.MessageBox(text, MessageButtons::kOk);
    // The instrument is woken only when something was sent to it. The error is then set again
    // because the wake-up may overwrite it.
    if (sent_) {
        link_.Wakeup();
        link_.SleepMs(kSettleMs);
        link_.SetError(code, text);  // the reason stays for the caller
    }
}

// --- The data logger board ----------------------------------------------------------------------

bool CFirmwareUpgrade::UpgradeLoggerFirmware(CFirmwareFile& file, std::uint64_t offset,
                                             std::uint32_t upgradeBaud) {
    // The logger is reached only from command mode on a live connection, as after
    // ReconnectAfterBoot.
    if (link_.Mode() != kModeCommand || !link_.Connected()) return false;
    const std::uint64_t length = file.Layout().length;
    if (length < offset + kFirmwareCrcBytes) return false;
    UserInterface& ui = link_.Ui();
    // blocks counts the whole blocks between offset and the final CRC word. With a length of
    // offset + 2B + 2 it is 2, and any remainder short of a block is not sent.
    const std::uint64_t blocks = (length - offset - kFirmwareCrcBytes) / kBlock;
    if (!ui.ProgressShown()) ui.ShowProgress(kTextLoggerStarting);
    ui.SetProgressRange(0, static_cast<int>(std::max<std::uint64_t>(1, blocks)));
    ui.SetProgressStep(1);
    ui.SetProgressPosition(0);
    link_.SetCancelled(false);
    std::uint8_t word[kFirmwareCrcBytes] = {};
    // The stored CRC is the file's last two bytes, and it goes to the logger with "BU".
    if (!file.Seek(length - kFirmwareCrcBytes) || file.Read(word, sizeof word) != sizeof word)
        return false;
    const LoggerImage image{offset, blocks, ReadU16(word)};
    const LoggerStep entered = EnterLoggerUpgrade(upgradeBaud);
    // A refusal has already shown its own message, so nothing more is reported.
    if (entered == LoggerStep::kRefused) return false;
    // On failure the text is shown first; code and text are then saved across the wake-up and
    // restored for the caller.
    if (entered == LoggerStep::kFailed || !SendLoggerImage(file, image) ||
        !BootLoggerImage(image)) {
        ui.CloseProgress();
        ui.MessageBox(link_.ErrorText(), MessageButtons::kOk);
        link_.SleepMs(kSettleMs);
        const std::uint32_t code = link_.ErrorCode();
        const std::string text = link_.ErrorText();
        link_.Wakeup();
        link_.SetError(code, text);
        return false;
    }
    ui.FillProgress();
    ui.WaitForOk();
    ui.CloseProgress();
    return true;
}

CFirmwareUpgrade::LoggerStep CFirmwareUpgrade::EnterLoggerUpgrade(std::uint32_t upgradeBaud) {
    std::uint8_t command[4] = {};
    // Each attempt sets the rate, enters transparent mode and asks for the logger's state, so
    // after "INFWUG" and the port reset the whole path runs again.
    for (int attempt = 0;; ++attempt) {
        if (upgradeBaud != link_.ConnectBaud() &&
            !link_.SetInstrumentBaudRate(upgradeBaud, false)) {
            FailTag(kTagSetBaudRate);
            return LoggerStep::kFailed;
        }
        Status(kTextLoggerStarting);
        // The four command bytes are the two letters followed by a 16-bit argument written by
        // WriteU16.
        std::copy_n("TS", 2, command);
        WriteU16(command + 2, kTransparentToLogger);
        if (!link_.SendCommand(true, link_.CommTimeout() + kTransparentExtraMs, command,
                               sizeof command, nullptr, 0, true)) {
            link_.Ui().MessageBox(kTextNoTransparentMode, MessageButtons::kOk);
            return LoggerStep::kRefused;
        }
        link_.SleepMs(kSettleMs);
        std::copy_n("RR", 2, command);
        WriteU16(command + 2, kLoggerStatusRequest);
        std::uint8_t state[2] = {};
        if (!link_.SendCommand(true, link_.CommTimeout(), command, sizeof command, state,
                               sizeof state, true)) {
            FailTag(kTagLoggerStatus);
            return LoggerStep::kFailed;
        }
        link_.SleepMs(kSettleMs);
        const std::uint16_t loggerState = ReadU16(state);
        if (loggerState == kLoggerStateUpgrade) return LoggerStep::kDone;
        // Other states are the logger firmware's business: no upgrade in them. A logger that
        // stays "running" after being told to change is given up after a few tries.
        if (loggerState != kLoggerStateRunning || attempt + 1 >= kLoggerModeAttempts) {
            FailTag(kTagLoggerNoUpgradeMode);
            return LoggerStep::kFailed;
        }
        if (!link_.SendCommand(true, link_.CommTimeout(), "INFWUG", nullptr, 0, true)) {
            FailTag(kTagLoggerUpgradeMode);
            return LoggerStep::kFailed;
        }
        link_.SleepMs(kSettleMs);
        link_.Wakeup();
        link_.SleepMs(kSettleMs);
        if (!link_.ConfigurePort(link_.ConnectBaud())) {
            FailAlone(kErrConfigurePort);
            return LoggerStep::kFailed;
        }
    }
}

bool CFirmwareUpgrade::SendLoggerImage(CFirmwareFile& file, const LoggerImage& image) {
    link_.Port()->PurgeRx();
    Status(kTextLoggerTransmitting);
    if (!file.Seek(image.offset)) return FailTag(kTagUpgrade);
    std::vector<std::uint8_t> buffer(kBlock);
    std::uint8_t command[4] = {};
    for (std::uint64_t block = 0; block < image.blocks; ++block) {
        if (file.Read(buffer.data(), kBlock) != kBlock) return FailTag(kTagUpgrade);
        std::copy_n("UG", 2, command);
        // Each block is announced with its index as the 16-bit argument before its bytes follow.
        WriteU16(command + 2, static_cast<std::uint16_t>(block));
        if (!link_.SendCommand(false, link_.CommTimeout(), command, sizeof command, nullptr, 0,
                               true))
            return FailTag(kTagLoggerBlock);
        if (!WritePort(buffer.data(), kBlock)) return FailTag(kTagUpgrade);
        // The logger acknowledges every block.
        if (!ReadAcknowledge(link_.CommTimeout())) return FailTag(kTagUpgrade, kErrAckNotReceived);
        if (CancelledAtBoundary()) return false;
        link_.Ui().StepProgress();
    }
    return true;
}

bool CFirmwareUpgrade::BootLoggerImage(const LoggerImage& image) {
    link_.SleepMs(kBeforeLoggerBootMs);
    Status(kTextLoggerBooting);
    std::uint8_t command[8] = {};
    std::copy_n("BU", 2, command);
    // The boot command carries the image length in bytes (blocks times B) and the CRC word read
    // from the file's end.
    WriteU32(command + 2, static_cast<std::uint32_t>(image.blocks * kBlock));
    WriteU16(command + 6, image.crc);
    if (!link_.SendCommand(true, link_.CommTimeout() + kLoggerBootExtraMs, command, sizeof command,
                           nullptr, 0, true))
        return FailTag(kTagBootUpper);
    link_.SleepMs(kSettleMs);
    link_.Wakeup();
    if (!link_.ConfigurePort(link_.ConnectBaud())) return FailAlone(kErrConfigurePort);
    Status(kTextFormatting);
    link_.SleepMs(kSettleMs);
    if (!link_.Recorder().Format(false)) return false;
    link_.SleepMs(kSettleMs);
    link_.ReadProdConfig();
    Status(kTextUpgradeDone);
    link_.SleepMs(kSettleMs);
    return true;
}

// versionChecksOff_ starts from the link's setting, and SetVersionChecksOff may change it
// afterwards.
CFirmwareUpgrade::CFirmwareUpgrade(CTsComm& link)
    : link_(link), versionChecksOff_(link.VersionChecksOff()) {}

bool UpgradeFirmware(CTsComm& link, const std::filesystem::path& path, std::uint32_t upgradeBaud,
                     bool versionChecksOff) {
    // Each call uses a fresh upgrade object, so no state survives between upgrades.
    CFirmwareUpgrade upgrade(link);
    upgrade.SetVersionChecksOff(versionChecksOff);
    return upgrade.UpgradeFirmware(path, upgradeBaud);
}

}  // namespace hydrel::link
