#pragma once
// What the instrument does while it measures: which records it makes and when, for each start
// command, following the user configuration in force at the start (measurement and average
// interval, beams, the 4 Hz mode, raw magnetometer output, the sonde on input 3, diagnostics).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "config/ts_conf.h"
#include "sim/calibration_bench.h"
#include "sim/sample_synth.h"

namespace hydrel::sim {

// The start commands the instrument knows.
enum class StartKind {
    SensorsOnly,      // "SS"
    Online,           // "ST"
    OnlineRecording,  // "SR"
    Deployment,       // "SD"
    Append,           // "SA"
    Test,             // "DD"
    ProbeCheck,       // "AA"
    Sdi12,            // "DI": talks on the SDI-12 bus, not on this line
};

class Measurement {
public:
    using Record = std::vector<std::uint8_t>;
    // Real-time clock of the instrument at a time of its monotonic clock.
    using ClockAt = std::function<CSystemTime(std::int64_t)>;

    // A run of `kind` with the configuration `config`, started at `startMs` (the time origin
    // of its samples). The first measurement is due at `firstMs`, or one measurement interval
    // after the start when not given: the instrument first has to average.
    Measurement(StartKind kind, const CTsConf& config, std::int64_t startMs,
                std::optional<std::int64_t> firstMs, std::uint64_t seed);

    StartKind Kind() const { return kind_; }
    // Whether the records go out on the serial line, and into the recorder.
    bool Streams() const { return streams_; }
    bool Records() const { return records_; }

    // The records due up to `nowMs`, oldest first.
    std::vector<Record> Collect(std::int64_t nowMs, const ClockAt& clockAt);
    // After an interruption: measurements missed while suspended are skipped.
    void Resume(std::int64_t nowMs);
    // Time of the next record, for a caller that sleeps until then.
    std::int64_t NextDueMs() const;

    // Sensor values from the calibration bench, through the calibration words of `head`.
    void UseBench(const CalibrationBench& bench, const config::HeadRecord& head);

    // Measurement interval of the run in milliseconds.
    std::int64_t IntervalMs() const { return intervalMs_; }

private:
    enum class Pending { Velocity, LongHeader, DiagnosticsHeader, Diagnostics, Sensor, Probe };
    struct PendingRecord {
        Pending what;
        std::uint16_t ensemble = 0;
    };

    void ScheduleMeasurement(std::int64_t atMs);
    void ScheduleDiagnostics(std::int64_t atMs);
    Record Make(const PendingRecord& pending, std::int64_t atMs, const ClockAt& clockAt);

    StartKind kind_;
    bool streams_ = true;
    bool records_ = false;
    int beams_ = 3;
    std::int64_t startMs_;
    std::int64_t intervalMs_ = 1000;
    std::int64_t nextMeasurementMs_;
    std::int64_t nextDiagnosticsMs_ = 0;
    std::int64_t busyUntilMs_ = 0;  // end of the diagnostics burst in progress
    bool diagnostics_ = false;
    std::int64_t diagnosticsIntervalMs_ = 0;
    std::uint16_t diagnosticsSamples_ = 0;
    std::uint16_t diagnosticsCell_ = 1;
    std::uint16_t diagnosticsPings_ = 0;
    bool rawMagnetometer_ = false;
    bool sonde_ = false;
    std::uint16_t averageSeconds_ = 1;
    std::uint64_t sampleIndex_ = 0;
    SampleSynth synth_;
    std::optional<CalibrationBench> bench_;
    config::HeadRecord benchHead_{};
    std::multimap<std::int64_t, PendingRecord> pending_;
};

}  // namespace hydrel::sim
