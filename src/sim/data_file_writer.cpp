/*
 * Generates a data file as a series of byte chunks handed to a sink. DataFileConfig builds the
 * configuration set, GenerateDataFile sends its bytes, and GenerateRecords then walks the records
 * through a Writer. Writer carries the shared state from record to record: a clock cursor in
 * seconds from the start and a running sample index for the synth. Because of this, diagnostics
 * and velocity records draw consecutive values and timestamps. The places that get damage are
 * worked out up front from the record count.
 */
#include "sim/data_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/config_records.h"
#include "sim/instrument_config.h"
#include "sim/record_encoder.h"
#include "sim/sample_synth.h"

namespace hydrel::sim {
namespace {

using namespace config;

// The default time of the first record of a generated file.
const CSystemTime kDefaultStart(2024, 3, 1, 12, 0, 0);
// Records of one raw-magnetometer average and of a diagnostics burst are a second apart.
constexpr std::int64_t kBurstSpacingS = 1;
// A clock that steps back this many measurement intervals.
constexpr std::int64_t kTimeJumpIntervals = 10;
// Junk is inserted before this many records spread over the file.
constexpr int kJunkPlaces = 3;
constexpr std::size_t kJunkMaxBytes = 24;
// Damage picks its places with these synth channels, apart from the measurement channels.
constexpr std::uint64_t kDamageChannel = 60;

bool Has(const DataFileOptions& o, Damage d) {
    return std::find(o.damage.begin(), o.damage.end(), d) != o.damage.end();
}

// Bytes that look like trouble to a record scanner: stray sync bytes, one followed by a known
// identifier and an absurd size word.
std::vector<std::uint8_t> Junk(const SampleSynth& synth, std::uint64_t place) {
    // n is 6 plus the draw scaled by 18 and truncated, so a draw of 0.5 gives 15 bytes. The first
    // four positions are overwritten afterwards.
    const std::size_t n =
        6 + static_cast<std::size_t>(synth.Uniform(place, kDamageChannel) * (kJunkMaxBytes - 6));
    std::vector<std::uint8_t> junk(n);
    // Each byte draws from index place*64+i, so different places use separate index ranges as long
    // as n stays under 64.
    for (std::size_t i = 0; i < n; ++i)
        junk[i] =
            static_cast<std::uint8_t>(synth.Uniform(place * 64 + i, kDamageChannel + 1) * 256);
    junk[0] = 0xA5;
    junk[1] = record_id::kVelocity;
    junk[2] = 0xFF;
    junk[3] = 0x7F;
    junk[n / 2] = 0xA5;
    return junk;
}

struct Writer {
    const DataFileOptions& options;
    const ByteSink& sink;
    SampleSynth synth;
    int beams;
    CSystemTime start;
    std::int64_t cursorS = 0;  // seconds of the next record since the start
    std::uint64_t index = 0;
    std::vector<std::size_t> junkBefore;
    std::vector<std::size_t> badChecksum;

    // Every timestamp is the fixed start plus an offset. Moving cursorS back, as the time jump
    // does, therefore moves the following timestamps back too.
    ClockBytes ClockAt(std::int64_t seconds) const {
        CSystemTime t = start;
        t.AddSeconds(seconds);
        return EncodeClock(t);
    }

    void Emit(std::vector<std::uint8_t> record, bool corrupt, bool truncate) {
        // XOR with a nonzero byte always changes the final byte, and the record's length stays the
        // same.
        if (corrupt) record[record.size() - 1] ^= 0x5A;
        const std::size_t n = truncate ? record.size() / 2 : record.size();
        sink(record.data(), n);
    }

    void Velocity(std::size_t k, bool last) {
        if (std::find(junkBefore.begin(), junkBefore.end(), k) != junkBefore.end()) {
            const auto junk = Junk(synth, k);
            sink(junk.data(), junk.size());
        }
        const bool corrupt =
            std::find(badChecksum.begin(), badChecksum.end(), k) != badChecksum.end();
        const bool truncate = last && Has(options, Damage::Truncate);
        const double seconds = static_cast<double>(cursorS);
        const SensorValues sensors = synth.Sensors(index, seconds);
        const BeamValues beamValues = synth.Beams(index, seconds, beams);
        const ClockBytes clock = ClockAt(cursorS);
        ++index;
        if (options.longHeader) {
            // In long-header mode, records of one average come a second apart and carry k modulo
            // the interval. With an interval of 5, records 0 to 9 carry 0,1,2,3,4,0,1,2,3,4. An
            // interval of 0 counts as 1.
            const std::uint16_t a = std::max<std::uint16_t>(1, options.intervalSeconds);
            Emit(EncodeVelocityLongHeader(clock, sensors, static_cast<std::uint16_t>(k % a),
                                          beamValues),
                 corrupt, truncate);
            cursorS += kBurstSpacingS;
        } else {
            Emit(EncodeVelocity(record_id::kVelocity, clock, sensors, beamValues), corrupt,
                 truncate);
            cursorS += std::max<std::uint16_t>(1, options.intervalSeconds);
        }
    }

    void DiagnosticsBurst() {
        // For example, 3 diagnostics records with the cursor at 10 s give a header stamped 10 s
        // and records at 11, 12 and 13 s. The cursor stands at 14 s afterwards.
        auto header = EncodeDiagnosticsHeader(ClockAt(cursorS), options.diagnosticsCount, 1, 20);
        sink(header.data(), header.size());
        for (std::uint16_t j = 0; j < options.diagnosticsCount; ++j) {
            const std::int64_t at = cursorS + (j + 1) * kBurstSpacingS;
            const double seconds = static_cast<double>(at);
            auto record =
                EncodeVelocity(record_id::kDiagnostics, ClockAt(at), synth.Sensors(index, seconds),
                               synth.Beams(index, seconds, beams));
            ++index;
            sink(record.data(), record.size());
        }
        cursorS += (options.diagnosticsCount + 1) * kBurstSpacingS;
    }
};

}  // namespace

CTsConf DataFileConfig(const DataFileOptions& options) {
    const CSystemTime start = options.start.value_or(kDefaultStart);
    CTsConf conf = BuildInstrumentConfig(options.instrument, start.GetDate());
    // An interval of 0 is raised to 1 s both here and in GenerateRecords, so the head and the
    // record clocks agree.
    const std::uint16_t interval = std::max<std::uint16_t>(1, options.intervalSeconds);
    conf.SetMeasurementInterval(interval);
    conf.SetAverageInterval(interval);
    conf.SetCoordinateSystem(options.coordinateSystem);
    std::uint16_t mode = conf.ModeWord();
    if (options.longHeader) mode |= user::kModeRawMagnetometer;
    // Diagnostics need both a spacing and a count. The diagnostics interval is in seconds, so
    // every 10 records at 2 s gives 20.
    if (options.diagnosticsEvery > 0 && options.diagnosticsCount > 0) {
        mode |= user::kModeDiagnostics;
        conf.SetDiagnosticsInterval(
            static_cast<std::uint32_t>(options.diagnosticsEvery * interval));
        conf.SetDiagnosticsSamples(options.diagnosticsCount);
    }
    conf.SetModeWord(mode);
    conf.SetDeploymentName("SIMDEP");
    conf.SetComments("Generated by hydrel-sim");
    conf.UpdateChecksum(CTsConf::Record::User);
    return conf;
}

void GenerateRecords(const CTsConf& conf, const DataFileOptions& options, const ByteSink& sink) {
    // The brace list follows the order of Writer's fields. beams is clamped so that the count
    // passed to Beams stays within 1..kMaxSimBeams.
    Writer w{options,
             sink,
             SampleSynth(options.seed),
             std::clamp<int>(conf.Beams(), 1, kMaxSimBeams),
             options.start.value_or(kDefaultStart),
             0,
             0,
             {},
             {}};
    const std::size_t n = options.records;
    if (Has(options, Damage::Junk)) {
        // With 100 records, junk goes before records 25, 50 and 75. With fewer than 4 records,
        // some places coincide, and a record gets junk only once.
        for (int p = 1; p <= kJunkPlaces; ++p) w.junkBefore.push_back(n * p / (kJunkPlaces + 1));
    }
    if (Has(options, Damage::Checksum)) {
        // With 100 records, records 33 and 66 are corrupted.
        w.badChecksum.push_back(n / 3);
        w.badChecksum.push_back(2 * n / 3);
    }
    const bool diagnostics = options.diagnosticsEvery > 0 && options.diagnosticsCount > 0;
    for (std::size_t k = 0; k < n; ++k) {
        // The jump comes before record n/2 and never before the first record. With 100 records at
        // 2 s, record 50 is stamped 20 s earlier than it would otherwise be.
        if (Has(options, Damage::TimeJump) && k == n / 2 && k > 0) {
            w.cursorS -= kTimeJumpIntervals * std::max<std::uint16_t>(1, options.intervalSeconds);
        }
        w.Velocity(k, k + 1 == n);
        // No burst follows the last record. With 100 records and diagnosticsEvery 10, bursts
        // follow records 10, 20 and so on up to 90, nine in all.
        if (diagnostics && (k + 1) % options.diagnosticsEvery == 0 && k + 1 < n)
            w.DiagnosticsBurst();
    }
}

void GenerateDataFile(const DataFileOptions& options, const ByteSink& sink) {
    const CTsConf conf = DataFileConfig(options);
    const config::ConfigSetBytes head = conf.ConfigSet();
    sink(head.data(), head.size());
    GenerateRecords(conf, options, sink);
}

std::vector<std::uint8_t> BuildDataFile(const DataFileOptions& options) {
    std::vector<std::uint8_t> out;
    GenerateDataFile(options, [&out](const std::uint8_t* data, std::size_t size) {
        if (size) out.insert(out.end(), data, data + size);
    });
    return out;
}

bool WriteDataFile(const std::string& path, const DataFileOptions& options, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = true;
    GenerateDataFile(options, [&](const std::uint8_t* data, std::size_t size) {
        // ok stays false after the first failed write, and later chunks are skipped. A failing
        // fclose also counts as a failure.
        if (ok && size && std::fwrite(data, 1, size, f) != size) ok = false;
    });
    if (std::fclose(f) != 0) ok = false;
    if (!ok && error) *error = path + ": write failed";
    return ok;
}

}  // namespace hydrel::sim
