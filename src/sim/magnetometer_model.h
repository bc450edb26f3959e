#pragma once
// The simulated instrument's three-axis magnetometer while someone rotates the instrument on
// deck: a known earth field, a hard-iron offset and a soft-iron matrix of the housing, an
// optional constant tilt and measurement noise. It gives the triple the instrument puts into
// its sensor record: in the sensor's frame when the Z axis points up, and with Y and Z negated
// (the instrument's frame) when it points down.

#include <array>
#include <cstdint>

#include "math/matrix.h"

namespace hydrel::sim {

struct MagnetometerSetup {
    double horizontalField = 2000.0;   // counts
    double verticalField = 3000.0;     // counts, positive along +Z of a level, upright instrument
    std::array<double, 3> hardIron{};  // counts
    // Row by row; the identity for a housing that does not distort the field.
    std::array<double, 9> softIron{1, 0, 0, 0, 1, 0, 0, 0, 1};
    double pitch = 0.0;  // degrees, constant during the rotation
    double roll = 0.0;
    double noise = 0.0;  // counts, uniform in [-noise, noise]
    bool zDown = false;
};

class MagnetometerModel {
public:
    explicit MagnetometerModel(const MagnetometerSetup& setup);

    // The record's triple at `heading` degrees of the rotation; `noiseUnits` are three numbers
    // in [0, 1) that pick the noise of this sample.
    std::array<std::int16_t, 3> RecordTriple(double heading,
                                             const std::array<double, 3>& noiseUnits) const;
    const MagnetometerSetup& Setup() const { return setup_; }

private:
    MagnetometerSetup setup_;
    math::Matrix bodyFromLevel_;  // the level field into the tilted instrument's frame
};

}  // namespace hydrel::sim
