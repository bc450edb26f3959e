#pragma once
// Record builders shared by the configuration-set tests.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"

namespace hydrel::test {

// A record of `bytes` bytes with frame, a recognisable fill pattern and a valid checksum.
inline std::vector<std::uint8_t> MakeRecord(std::uint8_t id, std::size_t bytes,
                                            std::uint8_t fill_seed = 0x11) {
    std::vector<std::uint8_t> record(bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        record[i] = static_cast<std::uint8_t>(fill_seed + 7 * i);
    }
    config::WriteRecordHeader(record.data(), id, bytes);
    StoreChecksum(record.data(), bytes);
    return record;
}

inline void PutText(std::vector<std::uint8_t>& record, std::size_t offset, std::size_t width,
                    std::string_view text) {
    std::memset(record.data() + offset, 0, width);
    std::memcpy(record.data() + offset, text.data(), std::min(width, text.size()));
}

// Hardware and head records carrying the two serial numbers, checksums valid.
inline std::vector<std::uint8_t> MakeHardware(std::string_view serial) {
    auto record = MakeRecord(config::kHardwareId, config::kHardwareBytes);
    PutText(record, config::hw::kSerial, config::hw::kSerialWidth, serial);
    StoreChecksum(record.data(), record.size());
    return record;
}

inline std::vector<std::uint8_t> MakeHead(std::string_view serial) {
    auto record = MakeRecord(config::kHeadId, config::kHeadBytes, 0x33);
    PutText(record, config::head::kSerial, config::head::kSerialWidth, serial);
    StoreChecksum(record.data(), record.size());
    return record;
}

}  // namespace hydrel::test
