#pragma once
// The probe check table (.pck, record 0x07): one line per sample with its distance from the
// transducer and the amplitude of every beam.

#include <string>

namespace hydrel {
class CConfig;
class CCurrentData;
class CTsConf;
}  // namespace hydrel

namespace hydrel::lines {

// Where the samples of a probe check lie. The record's first sample is taken S time counts
// after the transmit pulse starts: it lies at the blanking distance of S for the configured
// transmit length (T1); sample k lies k receive counts further out. On the high velocity
// range the instrument samples 2.5 times faster, so a receive count covers 2.5 times less.
class ProbeCheckRange {
public:
    ProbeCheckRange() = default;
    // `plan` supplies T1 and the frequency of the count conversions; it must outlive this.
    ProbeCheckRange(const CConfig& plan, const CTsConf& conf);

    // Distance (mm) of sample `sample` (from 0) of a record whose first count is `start`; 0
    // without a plan or a frequency to convert with.
    double DistanceMm(unsigned start, int sample) const;

private:
    const CConfig* m_plan = nullptr;
    unsigned m_transmitCounts = 0;
    bool m_highVelocityRange = false;
};

// K1 for every sample of the last decoded probe check: sample number (from 1), distance from
// the transducer (mm) and the amplitudes of beams 1..beams.
bool AppendProbeCheckLines(std::string& out, const CCurrentData& current, int beams,
                           const ProbeCheckRange& range);

}  // namespace hydrel::lines
