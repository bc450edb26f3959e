#pragma once
// The probe check table (.pck, record 0x07): one line per sample with its distance and the
// amplitude of every beam.

#include <string>

namespace hydrel {
class CCurrentData;
}

namespace hydrel::lines {

// K1 for every sample of the last decoded probe check: sample number (from 1), distance from
// the probe (mm, `distancePerSample` times the sample position from the record's start count)
// and the amplitudes of beams 1..beams.
bool AppendProbeCheckLines(std::string& out, const CCurrentData& current, int beams,
                           double distancePerSample);

}  // namespace hydrel::lines
