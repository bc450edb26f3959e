#include "sim/measurement.h"

#include <algorithm>

#include "config/config_records.h"
#include "sim/record_encoder.h"

namespace hydrel::sim {
namespace {

using namespace config;

// The 4 Hz mode makes a record every quarter second.
constexpr std::int64_t kFourHzIntervalMs = 250;
// Sensors-only mode sends its sensor record four times a second for the compass displays.
constexpr std::int64_t kSensorIntervalMs = 250;
// Noise channels of the bench's magnetometer, apart from those of the synthesised values.
constexpr std::uint64_t kBenchNoiseChannel = 40;
// A probe check profile is sent every second.
constexpr std::int64_t kProbeIntervalMs = 1000;
constexpr int kProbeSamples = 128;
// Records of one raw-magnetometer average and of a diagnostics burst are one second apart.
constexpr std::int64_t kBurstSpacingMs = 1000;
// After a long silence (a test that jumps hours ahead) the instrument makes at most this many
// measurements to catch up; the rest are skipped as if it had been switched off.
constexpr std::int64_t kMaxBacklog = 1000;

std::int64_t SkipBacklog(std::int64_t next, std::int64_t now, std::int64_t interval) {
    if (interval <= 0 || now - next <= kMaxBacklog * interval) return next;
    return next + ((now - next) / interval - kMaxBacklog) * interval;
}

}  // namespace

Measurement::Measurement(StartKind kind, const CTsConf& config, std::int64_t startMs,
                         std::optional<std::int64_t> firstMs, std::uint64_t seed)
    : kind_(kind), startMs_(startMs), nextMeasurementMs_(startMs), synth_(seed) {
    beams_ = std::clamp<int>(config.Beams(), 1, kMaxSimBeams);
    const std::uint16_t mode = config.ModeWord();
    rawMagnetometer_ = (mode & user::kModeRawMagnetometer) != 0;
    sonde_ = (config.ModeTestWord() & user::kTestSondeMs5) != 0;
    averageSeconds_ = std::max<std::uint16_t>(1, config.AverageInterval());
    intervalMs_ = 1000 * std::max<std::int64_t>(1, config.MeasurementInterval());
    if (config.T5() == user::kT5FourHz) intervalMs_ = kFourHzIntervalMs;

    switch (kind) {
        case StartKind::SensorsOnly:
            intervalMs_ = kSensorIntervalMs;
            break;
        case StartKind::ProbeCheck:
            intervalMs_ = kProbeIntervalMs;
            break;
        case StartKind::OnlineRecording:
            records_ = true;
            break;
        case StartKind::Deployment:
        case StartKind::Append:
            records_ = true;
            // Serial output during a recorder deployment is a choice of the configuration.
            streams_ = (mode & user::kModeBit5) != 0;
            break;
        case StartKind::Sdi12:
            streams_ = false;
            break;
        case StartKind::Online:
        case StartKind::Test:
            break;
    }
    nextMeasurementMs_ = firstMs.value_or(startMs + intervalMs_);
    const bool velocityKind =
        kind != StartKind::SensorsOnly && kind != StartKind::ProbeCheck && kind != StartKind::Sdi12;
    diagnostics_ = velocityKind && (mode & user::kModeDiagnostics) != 0 &&
                   config.DiagnosticsInterval() > 0 && config.DiagnosticsSamples() > 0;
    if (diagnostics_) {
        diagnosticsIntervalMs_ = 1000 * static_cast<std::int64_t>(config.DiagnosticsInterval());
        diagnosticsSamples_ = config.DiagnosticsSamples();
        diagnosticsCell_ = config.DiagnosticsCell();
        diagnosticsPings_ = config.DiagnosticsPings();
        nextDiagnosticsMs_ = nextMeasurementMs_;
    }
}

void Measurement::ScheduleMeasurement(std::int64_t atMs) {
    switch (kind_) {
        case StartKind::SensorsOnly:
            pending_.emplace(atMs, PendingRecord{Pending::Sensor});
            return;
        case StartKind::ProbeCheck:
            pending_.emplace(atMs, PendingRecord{Pending::Probe});
            return;
        case StartKind::Sdi12:
            return;
        default:
            break;
    }
    if (!rawMagnetometer_) {
        pending_.emplace(atMs, PendingRecord{Pending::Velocity});
        return;
    }
    // Raw magnetometer output: one record per second of the average, counted by the ensemble.
    const std::int64_t records =
        std::clamp<std::int64_t>(averageSeconds_, 1, std::max<std::int64_t>(1, intervalMs_ / 1000));
    for (std::int64_t k = 0; k < records; ++k) {
        pending_.emplace(atMs + k * kBurstSpacingMs,
                         PendingRecord{Pending::LongHeader, static_cast<std::uint16_t>(k)});
    }
}

void Measurement::ScheduleDiagnostics(std::int64_t atMs) {
    // The header, then one record a second; every record has a later clock than the one before.
    pending_.emplace(atMs, PendingRecord{Pending::DiagnosticsHeader});
    for (std::int64_t k = 1; k <= diagnosticsSamples_; ++k)
        pending_.emplace(atMs + k * kBurstSpacingMs, PendingRecord{Pending::Diagnostics});
    busyUntilMs_ = atMs + (diagnosticsSamples_ + 1) * kBurstSpacingMs;
}

std::vector<Measurement::Record> Measurement::Collect(std::int64_t nowMs, const ClockAt& clockAt) {
    std::vector<Record> out;
    if (kind_ == StartKind::Sdi12) return out;
    nextMeasurementMs_ = SkipBacklog(nextMeasurementMs_, nowMs, intervalMs_);
    if (diagnostics_) {
        nextDiagnosticsMs_ = SkipBacklog(nextDiagnosticsMs_, nowMs, diagnosticsIntervalMs_);
    }
    // In time order; a diagnostics burst comes before a measurement due at the same time, and
    // measurements due while it runs are left out.
    for (;;) {
        const bool diagnosticsNext = diagnostics_ && nextDiagnosticsMs_ <= nextMeasurementMs_;
        const std::int64_t next = diagnosticsNext ? nextDiagnosticsMs_ : nextMeasurementMs_;
        if (next > nowMs) break;
        if (diagnosticsNext) {
            ScheduleDiagnostics(nextDiagnosticsMs_);
            nextDiagnosticsMs_ += diagnosticsIntervalMs_;
        } else {
            if (nextMeasurementMs_ >= busyUntilMs_) ScheduleMeasurement(nextMeasurementMs_);
            nextMeasurementMs_ += intervalMs_;
        }
    }
    while (!pending_.empty() && pending_.begin()->first <= nowMs) {
        out.push_back(Make(pending_.begin()->second, pending_.begin()->first, clockAt));
        pending_.erase(pending_.begin());
    }
    return out;
}

void Measurement::Resume(std::int64_t nowMs) {
    pending_.clear();
    if (nextMeasurementMs_ < nowMs) {
        nextMeasurementMs_ += ((nowMs - nextMeasurementMs_) / intervalMs_ + 1) * intervalMs_;
    }
    if (diagnostics_ && nextDiagnosticsMs_ < nowMs) {
        nextDiagnosticsMs_ +=
            ((nowMs - nextDiagnosticsMs_) / diagnosticsIntervalMs_ + 1) * diagnosticsIntervalMs_;
    }
}

std::int64_t Measurement::NextDueMs() const {
    std::int64_t next = nextMeasurementMs_;
    if (diagnostics_) next = std::min(next, nextDiagnosticsMs_);
    if (!pending_.empty()) next = std::min(next, pending_.begin()->first);
    return next;
}

void Measurement::UseBench(const CalibrationBench& bench, const config::HeadRecord& head) {
    bench_ = bench;
    benchHead_ = head;
    if (kind_ == StartKind::SensorsOnly)
        intervalMs_ = std::max<std::int64_t>(1, bench.sensorIntervalMs);
    else if (bench.onlineIntervalMs > 0)
        intervalMs_ = bench.onlineIntervalMs;
    nextMeasurementMs_ = std::min(nextMeasurementMs_, startMs_ + intervalMs_);
}

Measurement::Record Measurement::Make(const PendingRecord& pending, std::int64_t atMs,
                                      const ClockAt& clockAt) {
    const std::uint64_t index = sampleIndex_++;
    const double seconds = static_cast<double>(atMs - startMs_) / 1000.0;
    const ClockBytes clock = EncodeClock(clockAt(atMs));
    SensorValues sensors = synth_.Sensors(index, seconds);
    if (bench_) {
        ApplyBench(*bench_, benchHead_, seconds,
                   {synth_.Uniform(index, kBenchNoiseChannel),
                    synth_.Uniform(index, kBenchNoiseChannel + 1),
                    synth_.Uniform(index, kBenchNoiseChannel + 2)},
                   sensors);
    }
    switch (pending.what) {
        case Pending::Sensor:
            return EncodeSensor(sensors);
        case Pending::Probe:
            return EncodeProbeCheck(beams_, kProbeSamples,
                                    synth_.ProbeCheck(index, beams_, kProbeSamples));
        case Pending::DiagnosticsHeader:
            return EncodeDiagnosticsHeader(clock, diagnosticsSamples_, diagnosticsCell_,
                                           diagnosticsPings_);
        case Pending::Diagnostics:
            return EncodeVelocity(record_id::kDiagnostics, clock, sensors,
                                  synth_.Beams(index, seconds, beams_));
        case Pending::LongHeader:
            return EncodeVelocityLongHeader(clock, sensors, pending.ensemble,
                                            synth_.Beams(index, seconds, beams_));
        case Pending::Velocity:
            break;
    }
    const BeamValues beams = synth_.Beams(index, seconds, beams_);
    return sonde_ ? EncodeVelocitySonde(clock, sensors, beams)
                  : EncodeVelocity(record_id::kVelocity, clock, sensors, beams);
}

}  // namespace hydrel::sim
