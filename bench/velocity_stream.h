#pragma once
// A stream of Hydrel velocity records (0x01, 3 beams) whose clock, attitude, pressure,
// velocities and amplitudes change from record to record: the input of the online benchmarks.

#include <cstdint>
#include <vector>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"
#include "data/record_ids.h"

namespace hydrel::bench {

inline constexpr int kBeams = 3;
inline constexpr int kRecords = 4096;

// A stream of velocity records whose clock, attitude, pressure, velocities and amplitudes
// change from record to record.
inline std::vector<std::uint8_t> VelocityStream() {
    const std::size_t size = ExpectedRecordSize(record_id::kVelocity, kBeams, 1);
    std::vector<std::uint8_t> stream(size * kRecords);
    for (int i = 0; i < kRecords; ++i) {
        std::uint8_t* r = stream.data() + static_cast<std::size_t>(i) * size;
        r[0] = kRecordSync;
        r[1] = record_id::kVelocity;
        WriteU16(r + 2, static_cast<std::uint16_t>(size / 2));
        const std::uint8_t seconds = static_cast<std::uint8_t>(i % 60);
        const std::uint8_t clock[6] = {
            static_cast<std::uint8_t>(((i / 60) % 6) << 4),
            static_cast<std::uint8_t>((seconds / 10) << 4 | seconds % 10),
            0x15,
            0x12,
            0x24,
            0x06};
        for (int k = 0; k < 6; ++k) r[4 + k] = clock[k];
        WriteU16(r + 14, static_cast<std::uint16_t>(120 + i % 7));
        WriteU16(r + 16, static_cast<std::uint16_t>(15000 + i % 50));
        WriteI16(r + 18, static_cast<std::int16_t>(i % 3600));
        WriteI16(r + 20, static_cast<std::int16_t>(i % 100 - 50));
        WriteI16(r + 22, static_cast<std::int16_t>(50 - i % 100));
        r[24] = 0x01;
        WriteU16(r + 26, static_cast<std::uint16_t>(i * 13));
        WriteI16(r + 28, static_cast<std::int16_t>(1500 + i % 200));
        for (int b = 0; b < kBeams; ++b) {
            WriteI16(r + 30 + 2 * b, static_cast<std::int16_t>((i * (b + 3)) % 4000 - 2000));
            r[36 + b] = static_cast<std::uint8_t>(40 + (i + 17 * b) % 150);
        }
        StoreChecksum(r, size);
    }
    return stream;
}

}  // namespace hydrel::bench
