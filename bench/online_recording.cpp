// Throughput of the whole online path of the Hydrel current meter: the acquisition parser
// cutting received blocks into records, the record objects, the disk recording of every block
// (binary) and of every record (ASCII lines) to files, and the document's share of each
// announced record (its route and the copy of the newest record under the record lock).
//
// 1,250,000 Bd carry 125,000 bytes/s: 2976 velocity records of 42 bytes per second. The share
// of one core the online path needs is that rate divided by the "records" rate printed here.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <mutex>

#include "app/record_routing.h"
#include "link/message_sink.h"
#include "link/ts_comm.h"
#include "sim/instrument_config.h"
#include "sim/instrument_options.h"
#include "velocity_stream.h"

namespace {

using namespace hydrel;

// Blocks as the port hands them over.
constexpr std::size_t kBlockBytes = 4096;

// The main window's queue, emptied by the document as it goes.
class CountingSink final : public link::MessageSink {
public:
    void Post(link::WindowMessage message) override {
        if (message.id == link::kWmDataRecord) ++records;
        last = static_cast<std::uint8_t>(message.wParam);
    }
    void Send(link::WindowMessage) override {}
    std::int64_t records = 0;
    std::uint8_t last = 0;
};

void OnlinePathWithDiskRecording(benchmark::State& state) {
    const bool binary = (state.range(0) & 1) != 0;
    const bool ascii = (state.range(0) & 2) != 0;
    const std::vector<std::uint8_t> stream = bench::VelocityStream();
    link::CTsComm link;
    CountingSink sink;
    link.SetMessageSink(&sink);
    link.Conf() = sim::BuildInstrumentConfig(sim::InstrumentOptions{}, 45000.0);
    link::COnlineStream& online = link.Online();
    online.PrepareRecordObjects();
    link::CRecording& recording = online.Recording();
    recording.SetBinaryFormat(binary);
    recording.SetAsciiFormat(ascii);
    const std::filesystem::path base = std::filesystem::temp_directory_path() /
                                       ("hydrel_bench_online_" + std::to_string(getpid()));
    if (!recording.StartRecording(base.string(), false, false, false)) {
        state.SkipWithError("the recording files cannot be created");
        return;
    }
    std::vector<std::uint8_t> display;
    const auto received = std::chrono::system_clock::now();
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += kBlockBytes) {
            const std::size_t size = std::min(kBlockBytes, stream.size() - at);
            online.ProcessBlock(stream.data() + at, size, received);
        }
        // The document's share: route the announced record and copy the newest one.
        const app::RecordRoute route = app::RouteRecord(sink.last, false, false);
        std::lock_guard lock(link.RecordLock());
        if (route.velocity) display = online.LastRecord();
        benchmark::DoNotOptimize(display.data());
    }
    recording.StopRecording();
    std::error_code ignored;
    for (const char* extension : {".hyq", ".hya"})
        std::filesystem::remove(base.string() + extension, ignored);
    const auto records = static_cast<double>(state.iterations()) * bench::kRecords;
    state.counters["records"] = benchmark::Counter(records, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
}
// 0: no recording, 1: binary, 2: ASCII, 3: both.
BENCHMARK(OnlinePathWithDiskRecording)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
