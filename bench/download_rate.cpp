// Recorder download speed against the simulated instrument sending at the real line rate
// (115200 Bd, ten bits per byte): the share of the line rate the CRC block transfer achieves.
// The line is the limit; block commands, acknowledges and CRC words cost the rest.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "link/recorder.h"
#include "link/ts_comm.h"
#include "sim/in_process_instrument.h"

namespace {

using namespace hydrel;

constexpr std::uint32_t kBaud = 115200;
constexpr double kBitsPerByte = 10.0;
constexpr std::size_t kFileBytes = 262144;
// ReadData shows its full bar this long after the last block; it is no transfer time.
constexpr double kFullBarSeconds = 1.0;

void BM_DownloadRate(benchmark::State& state) {
    sim::InstrumentOptions options;
    options.baud = kBaud;
    options.sleepAfterMs = 0;
    sim::RunnerOptions runner;
    runner.pace = true;
    sim::InProcessInstrument instrument(options, {}, runner);
    std::vector<std::uint8_t> data(kFileBytes);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
    instrument.With([&](sim::Instrument& i) {
        sim::Recorder& r = i.RecorderMemory();
        r.StartFile("RATE", sim::Recorder::kTypeHydrel, i.Config().ConfigSet(), false);
        r.Append(data.data(), data.size());
        r.CloseFile();
        return 0;
    });
    link::CTsComm link;
    link.SetPort(instrument.TakeHostEnd());
    link.SetPortName("sim");
    link.SetHighRatesAvailable(false);
    link.Port()->Open("sim");
    link.Port()->Configure(kBaud, 8, platform::kParityNone, platform::kStopBitsOne,
                           platform::kFlowNone, 1000, 1000);
    if (!link.Connect(false) || !link.SetCommandMode()) {
        state.SkipWithError(link.ErrorText().c_str());
        return;
    }
    link::CRecorder recorder(link);
    if (recorder.ReadFAT() != 1 || !recorder.SupportsCrcRead()) {
        state.SkipWithError("no recorder file to read with CRC");
        return;
    }
    double seconds = 0.0;
    bool identical = false;
    for (auto _ : state) {
        link::MemorySink sink;
        const auto start = std::chrono::steady_clock::now();
        const bool ok =
            recorder.ReadData(protocol::kRecorderDataStart,
                              protocol::kRecorderDataStart + data.size(), sink, true, true);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
                  kFullBarSeconds;
        identical = ok && sink.bytes == data;
    }
    const double lineSeconds = data.size() * kBitsPerByte / kBaud;
    state.counters["line_rate_share_percent"] = 100.0 * lineSeconds / seconds;
    state.counters["byte_identical"] = identical ? 1 : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_DownloadRate)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
