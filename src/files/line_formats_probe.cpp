#include "files/line_formats_probe.h"

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/current_data.h"
#include "files/line_columns.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

// The high velocity range samples the echo this many times faster than the normal range.
constexpr double kHighRangeSamplingFactor = 2.5;
constexpr double kMillimetresPerCm = 10.0;

}  // namespace

ProbeCheckRange::ProbeCheckRange(const CConfig& plan, const CTsConf& conf)
    : m_plan(&plan),
      m_transmitCounts(plan.Get(plan::kT1)),
      m_highVelocityRange(conf.VelocityRangeHigh()) {}

double ProbeCheckRange::DistanceMm(unsigned start, int sample) const {
    // Without a frequency the counts have no length.
    if (m_plan == nullptr || !(m_plan->Frequency() > 0.0) || sample < 0) return 0.0;
    // A record that starts at the pulse itself has no blanking to add.
    const double blankingCm = start == 0 ? 0.0 : m_plan->BlankingCm(m_transmitCounts, start);
    double receiveCm = m_plan->ReceiveCm(static_cast<unsigned>(sample));
    if (m_highVelocityRange) receiveCm /= kHighRangeSamplingFactor;
    return (blankingCm + receiveCm) * kMillimetresPerCm;
}

bool AppendProbeCheckLines(std::string& out, const CCurrentData& current, int beams,
                           const ProbeCheckRange& range) {
    if (beams < 1 || beams > kMaxBeams) return false;
    if (current.ProbeSamples < 0 || current.ProbeSamples > kMaxCells) return false;
    for (int k = 0; k < current.ProbeSamples; ++k) {
        text::AppendInt(out, k + 1, 5);
        AppendFixedColumn(out, range.DistanceMm(current.ProbeStart, k), 8, 2);
        for (int b = 0; b < beams; ++b) AppendIntColumn(out, current.ProbeAmplitude(b, k), 5);
        out += kLineEnd;
    }
    return true;
}

}  // namespace hydrel::lines
