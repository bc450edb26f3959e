#pragma once
// Replacing the instrument's firmware from a firmware file, in stages:
//
//   1. the whole file is checked: its name against the connected instrument (product, version,
//      generation), its layout and its CRC words; a file that fails is refused before a single
//      byte goes to the instrument;
//   2. the instrument enters its boot loader (unless an earlier upgrade left it there) and the
//      image is streamed in 4096-byte blocks at the upgrade rate;
//   3. the instrument's copy is verified, by the CRC the boot loader reports or, where it
//      reports none, by reading the image back and comparing it with the file;
//   4. only then the new firmware is booted, the line re-established, the recorder erased and
//      the production record read again; a data logger board image that follows the main
//      image is sent to the logger board afterwards.
//
// An upgrade that fails after the boot loader was entered leaves the instrument in it; running
// the upgrade again completes it, and the failure message says so.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "link/firmware_file.h"
#include "link/recorder.h"  // kErrCrcDiffers

namespace hydrel::link {

class CTsComm;

// Texts of the upgrade, by their string-table number where they have one.
inline constexpr std::uint32_t kErrUpgradeCancelled = 2186;
inline constexpr std::uint32_t kErrTempName = 2199;
inline constexpr std::uint32_t kErrTempOpen = 2200;
inline constexpr std::uint32_t kErrReadFirmwareTimedOut = 2201;
inline constexpr std::uint32_t kErrFileReadBackDiffers = 2202;
inline constexpr std::uint32_t kTextCheckConnection = 2221;
inline constexpr std::uint32_t kTextCheckingCommunication = 2284;
inline constexpr std::uint32_t kTextFileCrcCheck = 2285;
inline constexpr std::uint32_t kTextTransmitting = 2286;
inline constexpr std::uint32_t kTextReadingFile = 2287;
inline constexpr std::uint32_t kTextComparing = 2288;
inline constexpr std::uint32_t kTextBooting = 2289;
inline constexpr std::uint32_t kTextFormatting = 2290;
inline constexpr std::uint32_t kTextUpgradeDone = 2291;
inline constexpr std::uint32_t kTextInstrumentCrcCheck = 2292;

inline constexpr std::string_view kTextLoggerStarting = "Starting MarBix FW upgrade...";
inline constexpr std::string_view kTextLoggerTransmitting = "Transmitting MarBix file...";
inline constexpr std::string_view kTextLoggerBooting = "Booting new MarBix firmware...";
inline constexpr std::string_view kTextNoTransparentMode =
    "Unable to enter MarBix transparent mode!\r";
// What a later connection says of an instrument left in its boot loader; the failure message
// of an upgrade that got that far says it too.
inline constexpr std::string_view kTextUpgradeNotCompleted =
    "The firmware upgrade was not completed.\rPlease try upgrading again.";

// The checks of a firmware file that need no instrument: it opens, it can be sent whole and
// its CRC words match what they protect. "" or the message: the path and the reason.
std::string FirmwareFileProblem(const std::filesystem::path& path);

// Asked when Cancel is pressed once the instrument runs its boot loader: it cannot leave it
// until an image has been sent whole.
inline constexpr std::string_view kTextConfirmUpgradeCancel =
    "The instrument stays in its boot loader until an upgrade is completed.\r"
    "Are you sure you want to Cancel?";

class CFirmwareUpgrade {
public:
    // The version checks are as the program handed them to the link.
    explicit CFirmwareUpgrade(CTsComm& link);

    // The program's "x" switch: skips the product-word check and the final wait for OK. The
    // person is asked to confirm the file instead.
    void SetVersionChecksOff(bool off) { versionChecksOff_ = off; }
    bool VersionChecksOff() const { return versionChecksOff_; }

    // Upgrades the connected instrument (command or boot loader mode) with the file at
    // `path`, transferring at `upgradeBaud`.
    bool UpgradeFirmware(const std::filesystem::path& path, std::uint32_t upgradeBaud);
    // Sends the data logger board image that starts at `offset` of the open file.
    bool UpgradeLoggerFirmware(CFirmwareFile& file, std::uint64_t offset,
                               std::uint32_t upgradeBaud);

    // Whether the last UpgradeFirmware sent anything to the instrument.
    bool SentToInstrument() const { return sent_; }
    // Whether the last UpgradeFirmware verified by reading the image back.
    bool VerifiedByReadBack() const { return readBack_; }

private:
    class Temporary;
    enum class Outcome { kDone, kFailed, kDeclined };

    // Steps that only look at the file and the link; a refusal shows its message.
    bool CheckName(const std::filesystem::path& path);
    bool OpenFile(const std::filesystem::path& path, CFirmwareFile& file);
    bool ConfirmFile(const std::filesystem::path& path, const FirmwareCrcs& crcs);
    Outcome Run(const std::filesystem::path& path, CFirmwareFile& file, std::uint32_t upgradeBaud,
                bool* fileInvalid);
    bool CheckFileCrcs(CFirmwareFile& file, FirmwareCrcs* crcs, bool* fileInvalid);
    bool EnterBootLoader();
    bool Transmit(CFirmwareFile& file);
    bool VerifyByCrc(const FirmwareCrcs& crcs);
    bool VerifyByReadBack(CFirmwareFile& file);
    bool ReadBack(const FirmwareLayout& layout, Temporary& temporary);
    bool Compare(CFirmwareFile& file, Temporary& temporary);
    bool BootNewFirmware();
    bool ReconnectAfterBoot();
    void Finish(CFirmwareFile& file, std::uint32_t upgradeBaud);
    void ReportFailure(bool fileInvalid);
    struct LoggerImage {
        std::uint64_t offset = 0;
        std::uint64_t blocks = 0;
        std::uint16_t crc = 0;
    };
    enum class LoggerStep { kDone, kFailed, kRefused };
    LoggerStep EnterLoggerUpgrade(std::uint32_t upgradeBaud);
    bool SendLoggerImage(CFirmwareFile& file, const LoggerImage& image);
    bool BootLoggerImage(const LoggerImage& image);

    // Error helpers: "Command failed!" + tag (+ reason), or a string-table text alone.
    bool FailTag(std::string_view tag);
    bool FailTag(std::string_view tag, std::uint32_t reason);
    bool FailAlone(std::uint32_t code);
    // A block boundary: true (and the cancel error set) when the person pressed Cancel.
    bool CancelledAtBoundary();
    void Status(std::uint32_t text);
    void Status(std::string_view text);
    // Reads `count` bytes from the port within `timeoutMs`; the number read, or -1 when the
    // port failed.
    long ReadPort(std::uint8_t* buffer, std::size_t count, std::uint32_t timeoutMs);
    bool ReadAcknowledge(std::uint32_t timeoutMs);
    bool WritePort(const std::uint8_t* data, std::size_t count);

    CTsComm& link_;
    bool versionChecksOff_;
    bool sent_ = false;
    bool bootLoaderEntered_ = false;
    bool readBack_ = false;
};

// The same as free functions, for callers without an upgrade object of their own.
bool UpgradeFirmware(CTsComm& link, const std::filesystem::path& path, std::uint32_t upgradeBaud,
                     bool versionChecksOff = false);

}  // namespace hydrel::link
