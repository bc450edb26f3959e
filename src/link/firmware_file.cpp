/*
 * Reads what a firmware file's name and contents say before any of it is sent. SplitFirmwareName
 * derives a product prefix and version digits from the name, and ProductMismatch,
 * MeetsMinimumVersion and GenerationMismatch judge these against the instrument. LayoutFirmware
 * splits a file length into a main part and an optional logger image. CFirmwareFile reads the file
 * through one stream using the layout that Open stores, so Open must come before ComputeCrcs;
 * CrcOf and WordAt seek before they read.
 */
#include "link/firmware_file.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "data/byte_order.h"
#include "data/crc16.h"

namespace hydrel::link {
namespace {

// Characters of the name read as the version number.
constexpr std::size_t kVersionDigits = 3;
// Major digit above this: the file is for the newer generation.
constexpr double kMidlifeFirmware = 2.0;
// In the boot loader the instrument's generation is judged by the file's version number.
constexpr int kMidlifeVersionNumber = 150;

// Each message starts with a carriage return because callers put it right after the file path;
// GenerationMismatch chains kUpgradeWith and one kStarts text after an incompatibility text.
constexpr std::string_view kNotSwivo = "\ris not a Swivo firmware file.";
constexpr std::string_view kNotMicrola = "\ris not a Microla firmware file.";
constexpr std::string_view kIncompatible = "\ris not compatible with the hardware.";
constexpr std::string_view kIncompatibleMidlife = "\ris not compatible with the midlife hardware.";
constexpr std::string_view kUpgradeWith = "\r\rPlease upgrade with a version that";
constexpr std::string_view kStartsNew = "\rstarts with 3.xx or above.";
constexpr std::string_view kStartsOld = "\rstarts with 0.xx or 1.xx.";

struct MinimumVersion {
    std::string_view prefix;
    int minimum;  // -1: any version
};
// Prefixes are matched whole against the upper-cased name prefix. A minimum of -1 accepts any
// version, and a prefix missing from the table fails MeetsMinimumVersion.
constexpr std::array<MinimumVersion, 10> kMinimumVersions{{
    {"SWIVO", 111},
    {"MICROLA", 10},
    {"HYDREL", 111},
    {"CIRROVA", 106},
    {"MARENTO", 104},
    {"FLOWA", 102},
    {"KORVAN", 0},
    {"LONGRA", 0},
    {"ZKT", -1},
    {"BEDWATCH", -1},
}};

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// The product words a prefix of an instrument of `type` must contain (one of them).
bool HasProductWord(InstrumentType type, std::string_view upperPrefix) {
    // The test is a substring search, so "HYDREL" anywhere in the prefix passes for a Hydrel.
    // Types without a case here fail the product check unless version checks are off.
    switch (type) {
        case InstrumentType::Hydrel:
            return Contains(upperPrefix, "HYDREL");
        case InstrumentType::Swivo:
            return Contains(upperPrefix, "SWIVO");
        case InstrumentType::Cirrova:
            return Contains(upperPrefix, "CIRROVA") || Contains(upperPrefix, "BEDWATCH");
        case InstrumentType::Wavo:
            return Contains(upperPrefix, "MARENTO");
        case InstrumentType::Flowa:
            return Contains(upperPrefix, "FLOWA") || Contains(upperPrefix, "ZKT");
        case InstrumentType::Longra:
            return Contains(upperPrefix, "LONGRA") || Contains(upperPrefix, "KORVAN");
        case InstrumentType::Microla:
            return Contains(upperPrefix, "MICROLA");
        default:
            return false;
    }
}

}  // namespace

FirmwareName SplitFirmwareName(std::string_view path) {
    FirmwareName out;
    // For example, "C:\fw\HYDREL_337.bin" leaves "HYDREL_337.bin".
    const std::size_t separator = path.find_last_of("/\\:");
    out.name = std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
    const std::string& name = out.name;
    const std::size_t digit =
        static_cast<std::size_t>(std::find_if(name.begin(), name.end(), IsDigit) - name.begin());
    // The character just before the first digit is a separator ("HYDREL_337").
    out.prefix = name.substr(0, digit > 0 ? digit - 1 : 0);
    // digit is the first digit's index, or the name's length when there is none. For
    // "HYDREL_337.bin" it is 7, giving prefix "HYDREL", majorDigit 3 and version 337. "HYDREL_12a"
    // stops at the letter with version 12, and "X_3371" gives 337.
    if (digit < name.size()) {
        out.majorDigit = name[digit] - '0';
        for (std::size_t i = digit; i < name.size() && i < digit + kVersionDigits; ++i) {
            if (!IsDigit(name[i])) break;
            out.version = out.version * 10 + (name[i] - '0');
        }
    }
    return out;
}

std::optional<std::string> ProductMismatch(InstrumentType type, std::string_view prefix,
                                           bool versionChecksOff) {
    const std::string upper = Upper(prefix);
    // Two products need their name exactly: their product words occur in other products'
    // file names.
    if (type == InstrumentType::Swivo && upper != "SWIVO") return std::string(kNotSwivo);
    // These exact-name checks still apply when versionChecksOff is set.
    if (type == InstrumentType::Microla && upper != "MICROLA") return std::string(kNotMicrola);
    if (!versionChecksOff && !HasProductWord(type, upper)) return std::string(kIncompatible);
    return std::nullopt;
}

bool MeetsMinimumVersion(std::string_view prefix, int version) {
    const std::string upper = Upper(prefix);
    for (const MinimumVersion& entry : kMinimumVersions) {
        // The first matching entry decides: "hydrel" with version 110 fails against 111, while
        // "ZKT" passes at any version.
        if (entry.prefix == upper) return entry.minimum < 0 || version >= entry.minimum;
    }
    return false;
}

bool InstrumentMidlife(bool inBootLoader, int fileVersion, double firmwareVersion) {
    // In the boot loader, a file version of 151 or more counts as midlife; in command mode, a
    // firmware version of 2.0 or more does.
    return inBootLoader ? fileVersion > kMidlifeVersionNumber : firmwareVersion >= kMidlifeFirmware;
}

std::optional<std::string> GenerationMismatch(bool instrumentMidlife, const FirmwareName& name) {
    // For example, a midlife instrument and "HYDREL_137" (major digit 1) yield the midlife
    // incompatibility text, followed by the request for a version starting with 3.xx or above.
    if (instrumentMidlife == name.NewGeneration()) return std::nullopt;
    std::string text(instrumentMidlife ? kIncompatibleMidlife : kIncompatible);
    text += kUpgradeWith;
    text += instrumentMidlife ? kStartsNew : kStartsOld;
    return text;
}

bool FirmwareLayout::Valid() const {
    if (length < kFirmwareCrcBytes) return false;
    if (!trailer) return true;
    return loggerLength > 0 && loggerLength % kFirmwareBlockBytes == 0;
}

FirmwareLayout LayoutFirmware(std::uint64_t length) {
    FirmwareLayout layout;
    layout.length = length;
    layout.mainLength = std::min<std::uint64_t>(length, kFirmwareMainPart);
    // With M for kFirmwareMainPart, a length of M + 2 + 1024 sets trailer and a logger length of
    // 1024. Lengths M + 1 and M + 2 set trailer but leave the logger length at 0, which Valid
    // rejects.
    layout.trailer = length > kFirmwareMainPart;
    // A trailer too short for its CRC word leaves no image (and the file invalid).
    if (layout.trailer && length - kFirmwareMainPart > kFirmwareCrcBytes)
        layout.loggerLength = length - kFirmwareMainPart - kFirmwareCrcBytes;
    return layout;
}

bool CFirmwareFile::Open(const std::filesystem::path& path) {
    // Closing first means a failed Open leaves no stream open and an empty layout, which Valid
    // rejects.
    Close();
    std::error_code error;
    // The error_code overloads report failure instead of throwing, and anything but a regular file
    // is refused.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return false;
    file_.open(path, std::ios::binary);
    if (!file_.is_open()) return false;
    layout_ = LayoutFirmware(size);
    return true;
}

void CFirmwareFile::Close() {
    if (file_.is_open()) file_.close();
    file_.clear();
    layout_ = {};
}

bool CFirmwareFile::Seek(std::uint64_t offset) {
    // Clearing first lets the seek succeed after a short read has set failbit or eofbit.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(file_);
}

std::size_t CFirmwareFile::Read(std::uint8_t* buffer, std::size_t count) {
    if (!file_.is_open()) return 0;
    file_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const auto got = static_cast<std::size_t>(file_.gcount());
    if (!file_) file_.clear();  // a short read at the end leaves the stream usable
    return got;
}

bool CFirmwareFile::CrcOf(std::uint64_t from, std::uint64_t to, std::uint16_t* crc) {
    std::array<std::uint8_t, kFirmwareCrcChunk> chunk{};
    std::uint16_t value = kCrc16XmodemInit;
    if (!Seek(from)) return false;
    // The range is read in pieces of at most one chunk: from 0 to 2500 these are 1024, 1024 and
    // 452 bytes.
    for (std::uint64_t at = from; at < to;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), to - at));
        // A short read means the file no longer holds the range, so *crc stays untouched.
        if (Read(chunk.data(), want) != want) return false;
        value = Crc16Xmodem(chunk.data(), want, value);
        at += want;
    }
    *crc = value;
    return true;
}

bool CFirmwareFile::WordAt(std::uint64_t offset, std::uint16_t* word) {
    std::uint8_t bytes[kFirmwareCrcBytes] = {};
    if (!Seek(offset) || Read(bytes, sizeof bytes) != sizeof bytes) return false;
    *word = ReadU16(bytes);
    return true;
}

bool CFirmwareFile::ComputeCrcs(FirmwareCrcs* crcs) {
    FirmwareCrcs out;
    const FirmwareLayout& layout = layout_;
    if (!layout.Valid()) return false;
    out.mainStored = layout.MainHasCrc();
    const std::uint64_t covered =
        out.mainStored ? layout.mainLength - kFirmwareCrcBytes : layout.mainLength;
    if (!CrcOf(0, covered, &out.mainImage)) return false;
    if (out.mainStored && !WordAt(covered, &out.mainFile)) return false;
    if (layout.trailer) {
        // The logger CRC covers its image, and its stored word is the two bytes after it, which
        // are the file's last two.
        const std::uint64_t end = kFirmwareLoggerOffset + layout.loggerLength;
        if (!CrcOf(kFirmwareLoggerOffset, end, &out.loggerImage)) return false;
        if (!WordAt(end, &out.loggerFile)) return false;
    }
    // The rewind leaves the stream at offset 0, and crcs is written only when every step
    // succeeded.
    if (!Seek(0)) return false;
    *crcs = out;
    return true;
}

}  // namespace hydrel::link
