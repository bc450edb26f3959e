// Throughput of the online record path for the Hydrel current meter: framing, checksum test
// and decoding of a long stream of velocity records (0x01, 3 beams) into the velocity and
// sensor decoders, as the acquisition thread does it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "data/byte_order.h"
#include "data/current_data.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"
#include "data/record_ids.h"
#include "data/sensor_data.h"

namespace {

using namespace hydrel;

constexpr int kBeams = 3;
constexpr int kRecords = 4096;

// A stream of velocity records whose clock, attitude, pressure, velocities and amplitudes
// change from record to record.
std::vector<std::uint8_t> VelocityStream() {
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

void FrameCheckDecodeVelocityRecords(benchmark::State& state) {
    const std::vector<std::uint8_t> stream = VelocityStream();
    CCurrentData current;
    CSensorData sensor;
    current.Beams = kBeams;
    const StreamGeometry geometry;
    std::int64_t records = 0;
    for (auto _ : state) {
        std::size_t at = 0;
        while (at < stream.size()) {
            const StreamFrame f =
                FrameStreamRecord(stream.data() + at, stream.size() - at, geometry);
            if (f.kind == FrameKind::kRecord) {
                const std::uint8_t* record = stream.data() + at + f.start;
                current.Decode(nullptr, record, f.length);
                sensor.Decode(nullptr, record, f.length);
                ++records;
            } else if (f.kind == FrameKind::kNeedMore) {
                break;
            }
            at += f.consumed;
        }
        benchmark::DoNotOptimize(current.Velocity(0, 0));
        benchmark::DoNotOptimize(sensor.Heading);
    }
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
}
BENCHMARK(FrameCheckDecodeVelocityRecords);

}  // namespace
