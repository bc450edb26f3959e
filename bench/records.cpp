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
#include "velocity_stream.h"

namespace {

using namespace hydrel;

using hydrel::bench::kBeams;
using hydrel::bench::VelocityStream;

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
