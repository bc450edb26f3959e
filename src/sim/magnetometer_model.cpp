#include "sim/magnetometer_model.h"

#include <cmath>
#include <numbers>

#include "data/coord_trans.h"
#include "math/rounding.h"

namespace hydrel::sim {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// The head matrix of a level instrument: the identity, 4096 = 1.0.
constexpr HeadMatrixWords kIdentityHead = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
// The compass tilt compensation rotates at this heading, leaving only pitch and roll.
constexpr double kCompensationHeading = 90.0;

// The rotation the link's tilt compensation applies for this pitch and roll.
math::Matrix Compensation(double pitch, double roll) {
    CCoordTrans trans;
    trans.SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, kIdentityHead, false);
    trans.SetAttitude(kCompensationHeading, pitch, roll);
    return trans.ResultMatrix();
}

std::int16_t ToCount(double value) {
    const long long rounded = math::RoundHalfAway(value);
    if (rounded > INT16_MAX) return INT16_MAX;
    if (rounded < INT16_MIN) return INT16_MIN;
    return static_cast<std::int16_t>(rounded);
}

}  // namespace

MagnetometerModel::MagnetometerModel(const MagnetometerSetup& setup) : setup_(setup) {
    // Tilted so that the compensation of the same pitch and roll levels the field again.
    bodyFromLevel_ = Compensation(setup.pitch, setup.roll).inverse() * Compensation(0.0, 0.0);
}

std::array<std::int16_t, 3> MagnetometerModel::RecordTriple(
    double heading, const std::array<double, 3>& noiseUnits) const {
    const double h = setup_.horizontalField;
    math::Matrix level(
        3, 1,
        {h * std::cos(heading * kDegree), h * std::sin(heading * kDegree), setup_.verticalField});
    if (setup_.zDown) {
        // Turned over about its X axis: the field's Y and Z appear reversed to the sensor.
        level.element(1, 0) = -level.element(1, 0);
        level.element(2, 0) = -level.element(2, 0);
    }
    const math::Matrix body = bodyFromLevel_ * level;
    const math::Matrix sensor = math::Matrix(3, 3, setup_.softIron) * body;
    std::array<double, 3> reading{};
    for (std::size_t i = 0; i < 3; ++i) {
        reading[i] =
            sensor.element(i, 0) + setup_.hardIron[i] + setup_.noise * (2.0 * noiseUnits[i] - 1.0);
    }
    // The instrument reports a Z-down triple in its own frame.
    if (setup_.zDown) {
        reading[1] = -reading[1];
        reading[2] = -reading[2];
    }
    return {ToCount(reading[0]), ToCount(reading[1]), ToCount(reading[2])};
}

}  // namespace hydrel::sim
