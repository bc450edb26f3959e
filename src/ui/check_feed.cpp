/*
 * Turns a raw check record into data for plotting, using the probe layout readers.
 * RangeCheckTraceOf reads the range-check layout and fills the distance of each sample and the
 * amplitude of each beam. BlockSamplesOf collects block samples until a read fails.
 */
#include "ui/check_feed.h"

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "files/line_formats_probe.h"

namespace hydrel::ui {
namespace {

constexpr double kMetresPerMm = 0.001;

}  // namespace

bool RangeCheckTraceOf(std::span<const std::uint8_t> record, int beams, int instrumentType,
                       const CConfig& plan, const CTsConf& conf, RangeCheckTrace& trace) {
    ProbeCheckLayout layout;
    // A record whose layout cannot be read, or that has zero samples, leaves the trace untouched.
    if (!ReadProbeCheckLayout(record.data(), record.size(), beams, instrumentType, layout) ||
        layout.samples == 0) {
        return false;
    }
    const lines::ProbeCheckRange distance(plan, conf);
    const auto samples = static_cast<std::size_t>(layout.samples);
    trace.beams = layout.beams;
    trace.range.resize(samples);
    trace.amplitude.assign(samples, {});
    for (std::size_t k = 0; k < samples; ++k) {
        // DistanceMm counts from the layout's start sample in millimetres; 1500 mm becomes 1.5 m.
        trace.range[k] = distance.DistanceMm(layout.start, static_cast<int>(k)) * kMetresPerMm;
        for (std::size_t b = 0; b < static_cast<std::size_t>(layout.beams); ++b) {
            // Beams are stored one after another, each as a run of samples, so sample k of beam b
            // is at amplitudeOffset + b × samples + k.
            trace.amplitude[k][b] = record[layout.amplitudeOffset + b * samples + k];
        }
    }
    return true;
}

std::vector<BlockSample> BlockSamplesOf(std::span<const std::uint8_t> record) {
    std::vector<BlockSample> samples;
    BlockSample sample;
    for (int i = 0; i < kBlockSamples; ++i) {
        // Reading stops at the first sample the record does not hold whole, so the result may be
        // shorter than kBlockSamples.
        if (!ReadBlockSample(record.data(), record.size(), i, sample)) break;
        samples.push_back(sample);
    }
    return samples;
}

}  // namespace hydrel::ui
