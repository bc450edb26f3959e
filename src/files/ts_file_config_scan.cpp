/*
 * Searches the buffer for each sync byte in turn and tries to read a user, head or hardware
 * configuration record there, loading each into conf. The first copy of each kind that both fits
 * its header and is accepted by its loader is kept. Later copies of that kind are ignored. The
 * returned flags say which records were found, and whether any was found away from its usual
 * offset.
 */
#include "files/ts_file_config_scan.h"

#include <cstring>
#include <span>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"

namespace hydrel {
namespace {

bool IsRecordAt(const std::uint8_t* data, std::size_t size, std::size_t at, std::uint8_t id,
                std::size_t bytes) {
    // The bounds test runs first, so reading the id at byte 1 and the word at byte 2 never goes
    // past size. A record matches only when that word equals config::RecordWords of its length.
    return at + bytes <= size && data[at + 1] == id &&
           ReadU16(data + at + 2) == config::RecordWords(bytes);
}

}  // namespace

ConfigScan ScanConfiguration(const std::uint8_t* data, std::size_t size, bool verify,
                             CTsConf& conf) {
    ConfigScan scan;
    conf.SetVerifyChecksums(verify);
    std::size_t at = 0;
    // Four bytes cover the sync byte, the id and the 16-bit word that IsRecordAt reads. The loop
    // also ends once all three records are loaded.
    while (!scan.AllFound() && at + 4 <= size) {
        const void* sync = std::memchr(data + at, config::kRecordSync, size - at);
        if (sync == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(sync) - data);
        if (at + 4 > size) break;
        // If a loader returns false, the flag stays false, so a later copy of that record can
        // still be taken.
        if (!scan.user && IsRecordAt(data, size, at, config::kUserId, config::kUserBytes) &&
            conf.LoadUser(std::span(data + at, config::kUserBytes))) {
            scan.user = true;
            scan.misplaced |= at != kUserConfigOffset;
        } else if (!scan.head && IsRecordAt(data, size, at, config::kHeadId, config::kHeadBytes) &&
                   conf.LoadHead(std::span(data + at, config::kHeadBytes))) {
            scan.head = true;
            scan.misplaced |= at != kHeadConfigOffset;
        } else if (!scan.hardware &&
                   IsRecordAt(data, size, at, config::kHardwareId, config::kHardwareBytes) &&
                   conf.LoadHardware(std::span(data + at, config::kHardwareBytes))) {
            scan.hardware = true;
            scan.misplaced |= at != kHardwareConfigOffset;
        }
        // The scan moves on by one byte even after a record: records may overlap in a dump.
        ++at;
    }
    return scan;
}

}  // namespace hydrel
