// The two file fixes: a copy with a complete configuration in front of the original bytes,
// and a copy cut short before the first time discrepancy.

#include <algorithm>
#include <array>
#include <cstring>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "files/ts_file.h"
#include "files/ts_file_copy.h"

namespace hydrel {
namespace {

constexpr const char* kRepairSuffix = "_rep";
constexpr const char* kTruncateSuffix = "_trunc";
constexpr const char* kTruncateQuestion =
    "Time discrepancy found.\r\rPress Yes to create a truncated file.";
constexpr const char* kCopyFailed = "\r\rFailed to copy file!";
constexpr const char* kRepairFailed = "\rUnable to create a repaired copy.";

// Serial number and configuration word of the stand-in hardware configuration.
constexpr const char* kDefaultSerial = "HYQ 0000";
constexpr std::uint16_t kDefaultHardwareConfigWord = 7;
// A head configuration that stores 200 kHz is a 190 kHz head.
constexpr std::uint16_t kStoredFrequencyKhz = 200;
constexpr std::uint16_t kActualFrequencyKhz = 190;
constexpr double kHzPerKhz = 1000.0;

config::HardwareRecord DefaultHardwareRecord() {
    config::HardwareRecord record{};
    config::WriteRecordHeader(record.data(), config::kHardwareId, config::kHardwareBytes);
    std::memcpy(record.data() + config::hw::kSerial, kDefaultSerial, config::hw::kSerialWidth);
    WriteU16(record.data() + config::hw::kConfigWord, kDefaultHardwareConfigWord);
    StoreChecksum(record.data(), record.size());
    return record;
}

bool IsWellFormedUser(const config::UserRecord& user, bool verify) {
    return config::HasRecordHeader(user, config::kUserId, config::kUserBytes) &&
           (!verify || HasValidChecksum(user.data(), user.size()));
}

}  // namespace

bool CTsFile::Repair(std::string& newPath) {
    // Frequency and beams of the defaults: the head's when it was found, else the model's.
    int beams = beams_;
    std::uint16_t frequencyKhz = static_cast<std::uint16_t>(plan_.Frequency() / kHzPerKhz);
    if (found_.head) {
        frequencyKhz = conf_.HeadFrequency();
        if (frequencyKhz == kStoredFrequencyKhz) frequencyKhz = kActualFrequencyKhz;
    }
    CTsConf repaired = conf_;
    if (!found_.user) {
        CConfig defaults;
        defaults.SetDefaults(frequencyKhz * kHzPerKhz, beams, static_cast<int>(type_), 0);
        defaults.ExportToInstrument(repaired);
        repaired.SetCells(static_cast<std::uint16_t>(cells_));
        repaired.SetBeams(static_cast<std::uint16_t>(beams));
        repaired.UpdateChecksum(CTsConf::Record::User);
        if (!IsWellFormedUser(repaired.User(), verify_)) return Fail(path_ + kRepairFailed);
    }
    if (!found_.hardware) repaired.Hardware() = DefaultHardwareRecord();
    if (!found_.head) {
        repaired.SetHeadDefaults(kDefaultSerial, frequencyKhz, static_cast<std::uint16_t>(beams));
    }

    newPath = InsertBeforeExtension(path_, kRepairSuffix);
    const config::ConfigSetBytes head = repaired.ConfigSet();
    if (source_.InMemory()) {
        source_.PrependMemory(head);
    } else if (!WriteRepairedCopy(newPath, head)) {
        return false;
    }
    // The new file starts with the complete configuration; the source's own (damaged)
    // configuration follows it and is skipped as configuration records by the reading.
    path_ = newPath;
    conf_ = repaired;
    conf_.SetType(type_);
    found_ = ConfigScan{true, true, true, false};
    data_start_ = config::kConfigSetBytes;
    if (!CustomGeometry) {
        beams_ = std::clamp<int>(conf_.Beams(), 1, kMaxBeams);
        cells_ = std::clamp<int>(conf_.Cells(), 1, kMaxCells);
    }
    return true;
}

bool CTsFile::WriteRepairedCopy(const std::string& newPath, std::span<const std::uint8_t> head) {
    source_.Close();
    std::string reason;
    if (!WriteHeadAndCopy(newPath, head, path_, &reason)) {
        return Fail(newPath + kCopyFailed + "\r" + reason);
    }
    if (!source_.Open(newPath, &reason)) return Fail(newPath + "\rFile not found.");
    return true;
}

bool CTsFile::Truncate(std::string& newPath) {
    if (truncate_at_ == 0) {
        message_ = path_ + "\rNo time discrepancy found.";
        return false;
    }
    newPath = InsertBeforeExtension(path_, kTruncateSuffix);
    if (source_.InMemory()) {
        // Data read from memory has no file to copy; a file of that name is another file.
        Report(newPath + kCopyFailed);
        return false;
    }
    std::string reason;
    if (!CopyTruncated(path_, newPath, truncate_at_, &reason)) {
        Report(newPath + kCopyFailed + "\r" + reason);
        return false;
    }
    return true;
}

std::string CTsFile::OfferTruncate() {
    if (truncate_at_ == 0 || !OfferTruncation || prompt_ == nullptr || source_.InMemory()) {
        return {};
    }
    if (!prompt_->Confirm(kTruncateQuestion)) return {};
    std::string newPath;
    const std::uint64_t at = truncate_at_;
    Close();
    truncate_at_ = at;
    return Truncate(newPath) ? newPath : std::string{};
}

}  // namespace hydrel
