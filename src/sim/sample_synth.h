#pragma once
// Deterministic measurement values for the simulated current meter: a tidal current, a slowly
// turning heading, a small tilt, the pressure of a deep mooring with its tide, cold water and a
// battery that runs down. The same seed and time give the same values on every run, so tests
// and benchmarks get reproducible files and streams.

#include <cstdint>
#include <vector>

#include "sim/record_encoder.h"

namespace hydrel::sim {

class SampleSynth {
public:
    explicit SampleSynth(std::uint64_t seed) : seed_(seed) {}

    // Sensor values at `seconds` since the start of the deployment; `index` numbers the sample
    // and picks its measurement noise.
    SensorValues Sensors(std::uint64_t index, double seconds) const;
    BeamValues Beams(std::uint64_t index, double seconds, int beams) const;
    // Amplitudes of a probe check: a decaying echo per beam, `samples` per beam.
    std::vector<std::uint8_t> ProbeCheck(std::uint64_t index, int beams, int samples) const;

    // A uniformly distributed number in [0, 1) for `index` and `channel`.
    double Uniform(std::uint64_t index, std::uint64_t channel) const;

private:
    // Noise in [-amplitude, amplitude].
    double Noise(std::uint64_t index, std::uint64_t channel, double amplitude) const;

    std::uint64_t seed_;
};

}  // namespace hydrel::sim
