/*
 * Produces the demo's online snapshots. The constructor takes a simulated instrument's
 * configuration and sets a three-beam plan with a one-second interval. Each Next builds one
 * velocity record, decodes it with both the current and the sensor decoders, and folds both
 * results into the one snapshot.
 */
#include "ui/demo_feed.h"

#include "data/record_ids.h"
#include "sim/instrument_config.h"
#include "sim/record_encoder.h"
#include "sim/sample_synth.h"

namespace hydrel::ui {

namespace {
constexpr std::uint64_t kSeed = 7;
constexpr double kStartDate = 46000.5;  // an OLE date in 2025, noon
constexpr int kBeams = 3;
}  // namespace

DemoFeed::DemoFeed() : conf_(sim::BuildInstrumentConfig({}, kStartDate)) {
    TakeConfiguration(snapshot_, conf_);
    snapshot_.plan.beams = kBeams;
    snapshot_.plan.measurementInterval = 1.0;
    // The plan records velocity with the sensors, so the pressure comes with the velocity.
    if (snapshot_.instrument.measurementMode == 0) snapshot_.instrument.measurementMode = 1;
    current_.Beams = kBeams;
}

const OnlineSnapshot& DemoFeed::Next() {
    const sim::SampleSynth synth(kSeed);
    // Each record is dated 600 s after the one before; index 3 falls at kStartDate plus 1800 s.
    // The synthesizer is rebuilt from the fixed seed on every call, so the samples depend only on
    // the index.
    const double seconds = static_cast<double>(index_) * 600.0;
    CSystemTime time;
    time.SetFromOleDate(OleDate{kStartDate + seconds * kOleSecond, true});
    const ClockBytes clock = EncodeClock(time);
    const std::vector<std::uint8_t> record = sim::EncodeVelocityLongHeader(
        clock, synth.Sensors(index_, seconds), static_cast<std::uint16_t>(index_),
        synth.Beams(index_, seconds, kBeams));
    current_.Decode(nullptr, record.data(), record.size());
    sensor_.Decode(nullptr, record.data(), record.size());
    TakeRecords(snapshot_, current_, sensor_);
    ++index_;
    return snapshot_;
}

}  // namespace hydrel::ui
