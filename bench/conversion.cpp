// Throughput of the conversion of a recorded Hydrel file: reading, resynchronising, checksum
// tests, decoding and formatting of velocity records (0x01, 3 beams) with diagnostics bursts
// (0x06 + 0x80) into .hdr, .dat, .dia and .ssl with the default selection, and with the .nc
// added. Reports input bytes and records per second, for one file on one thread and for two
// files on two threads.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config_records.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_ids.h"
#include "files/batch_conversion.h"

namespace {

using namespace hydrel;
namespace fs = std::filesystem;

// Per velocity record, a burst of one 36-byte header and 20 diagnostics records follows every
// 3600th record, so 1,500,000 velocity records give 416 bursts and 1,500,000 + 416 × 20 =
// 1,508,320 records in all.
constexpr std::size_t kVelocityRecords = 1'500'000;  // about 63 MB of records
constexpr std::size_t kRecordBytes = 42;
constexpr std::size_t kDiagnosticsEvery = 3600;  // a burst every hour of 1-s data
constexpr std::size_t kDiagnosticsCount = 20;
// Status byte of a deployed instrument: woken by its RTC alarm for every measurement. (A zero
// status would be a bad-power wake-up, one state-log line per record.)
constexpr std::size_t kStatusOffset = 25;
constexpr std::uint8_t kStatusRtcWakeup = 0x30;

// Builds the configuration head placed before the records. The user record's checksum is updated
// before the head defaults are set, and the hardware record's checksum is stored only after its
// header, serial and firmware bytes are written.
std::vector<std::uint8_t> ConfigHead() {
    CTsConf conf;
    CSystemTime start(2024, 3, 1, 0, 0, 0);
    conf.SetUserDefaults(InstrumentType::Hydrel, start.GetDate());
    conf.SetMeasurementInterval(1);
    conf.UpdateChecksum(CTsConf::Record::User);
    conf.SetHeadDefaults("HYQ 1234", 2000, 3);
    config::HardwareRecord& hw = conf.Hardware();
    config::WriteRecordHeader(hw.data(), config::kHardwareId, config::kHardwareBytes);
    std::memcpy(hw.data() + config::hw::kSerial, "HYQ 1234", config::hw::kSerialWidth);
    std::memcpy(hw.data() + config::hw::kFirmware, "3.10", config::hw::kFirmwareWidth);
    StoreChecksum(hw.data(), hw.size());
    const auto set = conf.ConfigSet();
    return {set.begin(), set.end()};
}

// Fields are taken from i modulo small periods, so values change from record to record; for
// example, i = 3601 puts 120 + 3601 % 7 = 123 at offset 14. StoreChecksum runs after every field
// is written.
void AppendRecord(std::vector<std::uint8_t>& out, std::uint8_t id, const CSystemTime& time,
                  std::size_t i) {
    std::uint8_t r[kRecordBytes] = {};
    r[0] = 0xA5;
    r[1] = id;
    // The length word counts 16-bit words: 42 / 2 = 21.
    WriteU16(r + 2, kRecordBytes / 2);
    const ClockBytes clock = EncodeClock(time);
    std::memcpy(r + 4, clock.data(), clock.size());
    WriteU16(r + 14, static_cast<std::uint16_t>(120 + i % 7));
    WriteU16(r + 16, static_cast<std::uint16_t>(15000 + i % 300));
    WriteI16(r + 18, static_cast<std::int16_t>(i % 3600));
    WriteI16(r + 20, static_cast<std::int16_t>(i % 50 - 25));
    WriteI16(r + 22, static_cast<std::int16_t>(i % 40 - 20));
    r[24] = 0;
    r[kStatusOffset] = kStatusRtcWakeup;
    WriteU16(r + 26, static_cast<std::uint16_t>(20000 + i % 1000));
    WriteI16(r + 28, static_cast<std::int16_t>(1000 + i % 500));
    // The three beam velocities sit at offsets 30, 32 and 34, and their amplitudes at 36–38. The
    // unsigned product modulo 2000, minus 1000, stays within −1000..999, so it fits int16; for
    // example, i = 1000, b = 0 gives 3000 % 2000 − 1000 = 0.
    for (int b = 0; b < 3; ++b) {
        WriteI16(r + 30 + 2 * b, static_cast<std::int16_t>((i * (b + 3)) % 2000 - 1000));
        r[36 + b] = static_cast<std::uint8_t>(60 + (i + b) % 90);
    }
    StoreChecksum(r, kRecordBytes);
    out.insert(out.end(), r, r + kRecordBytes);
}

struct Input {
    std::string path;
    std::size_t bytes = 0;
    std::size_t records = 0;
};

Input MakeFile(const fs::path& folder, const std::string& name) {
    std::vector<std::uint8_t> bytes = ConfigHead();
    // One spare byte per velocity record is 1,500,000 bytes. This exceeds what the bursts add, 416
    // × (36 + 20 × 42) = 364,416 bytes, so the vector does not grow again while it is filled.
    bytes.reserve(bytes.size() + kVelocityRecords * (kRecordBytes + 1));
    CSystemTime time(2024, 3, 1, 0, 0, 0);
    std::size_t records = 0;
    for (std::size_t i = 0; i < kVelocityRecords; ++i) {
        AppendRecord(bytes, record_id::kVelocity, time, i);
        time.AddSeconds(1);
        ++records;
        // The test uses i + 1, so the first burst comes after the 3600th record (i = 3599), not
        // before the first.
        if ((i + 1) % kDiagnosticsEvery == 0) {
            // Byte 2 holds the length in words, 36 / 2 = 18, and byte 3 is the length's high byte.
            std::uint8_t header[36] = {0xA5, record_id::kDiagnosticsHeader, 18, 0};
            const ClockBytes clock = EncodeClock(time);
            std::memcpy(header + 4, clock.data(), clock.size());
            StoreChecksum(header, sizeof header);
            bytes.insert(bytes.end(), header, header + sizeof header);
            for (std::size_t k = 0; k < kDiagnosticsCount; ++k) {
                // If a burst's header carries time T, its records carry T+1 to T+20, and the extra
                // second after the loop puts the next velocity record at T+21. The clock only
                // moves forward.
                time.AddSeconds(1);
                AppendRecord(bytes, record_id::kDiagnostics, time, i + k);
                ++records;
            }
            time.AddSeconds(1);
        }
    }
    // bytes.size() includes the configuration head, so the bytes-per-second figure counts the
    // whole file.
    Input input{(folder / name).string(), bytes.size(), records};
    std::ofstream(input.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return input;
}

// The process id in the folder name keeps concurrent runs apart. Both input files and the shared
// output folder are made once, when the fixture is built.
struct Fixture {
    Fixture() {
        folder =
            fs::temp_directory_path() / ("hydrel-bench-conversion-" + std::to_string(::getpid()));
        fs::create_directories(folder / "out");
        inputs = {MakeFile(folder, "A.hyq"), MakeFile(folder, "B.hyq")};
    }
    ~Fixture() { fs::remove_all(folder); }
    fs::path folder;
    std::vector<Input> inputs;
};

// A function-local static builds the two files on the first benchmark that calls this, and every
// later benchmark reuses them. The destructor removes the folder at program exit.
Fixture& Files() {
    static Fixture fixture;
    return fixture;
}

// The first `files` inputs are chosen, and their bytes and records are summed once, so every
// iteration reports the same amounts.
void Run(benchmark::State& state, std::size_t files, int jobs, bool netcdf = false) {
    Fixture& fixture = Files();
    BatchOptions options;
    if (netcdf) options.request.selection |= output_selection::kNetCdf;
    options.naming.folder = (fixture.folder / "out").string();
    options.jobs = jobs;
    std::vector<std::string> paths;
    std::size_t bytes = 0, records = 0;
    for (std::size_t i = 0; i < files; ++i) {
        paths.push_back(fixture.inputs[i].path);
        bytes += fixture.inputs[i].bytes;
        records += fixture.inputs[i].records;
    }
    // Every iteration writes into the same output folder. Any result that is not ok marks the
    // benchmark with that file's message.
    for (auto _ : state) {
        const auto results = ConvertBatch(paths, options);
        for (const BatchResult& r : results) {
            if (!r.ok) state.SkipWithError(r.message.c_str());
        }
    }
    // With three iterations, the two-file case reports 3 × (bytes of A + bytes of B).
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * records));
}

void BM_ConvertOneFile(benchmark::State& state) { Run(state, 1, 1); }
void BM_ConvertTwoFilesTwoJobs(benchmark::State& state) { Run(state, 2, 2); }
// The same file with the NetCDF-CF copy added to the text tables.
void BM_ConvertOneFileWithNetCdf(benchmark::State& state) { Run(state, 1, 1, true); }

// Real time is measured because conversion jobs may run on other threads, whose work the calling
// thread's CPU time would not include.
BENCHMARK(BM_ConvertOneFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ConvertTwoFilesTwoJobs)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ConvertOneFileWithNetCdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
