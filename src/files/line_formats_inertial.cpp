/*
 * Writes one line of the inertial sensor table from a decoded CINSData. The line starts with the
 * sample counter and the timer in seconds. The value triples of the inner packet type follow.
 * Three attitude columns always close the line, so every packet type keeps the same trailing
 * layout.
 */
#include "files/line_formats_inertial.h"

#include <cmath>

#include "data/ins_data.h"
#include "files/line_columns.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

// The inertial unit's timer counts 16 microseconds per tick.
constexpr double kTimerTicksPerSecond = 62500.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kFullCircle = 360.0;

void Values(std::string& out, const std::array<float, 3>& values, int width, int precision) {
    for (float v : values) {
        AppendFixedColumn(out, v, width, precision);
    }
}

// Delta velocities take the same %8.4f as the other triples.
void Values(std::string& out, const std::array<double, 3>& values) {
    for (double v : values) {
        AppendFixedColumn(out, v, 8, 4);
    }
}

// Heading, pitch and roll of an orientation matrix that turns earth axes into the sensor's.
void Attitude(std::string& out, const std::array<std::array<float, 3>, 3>& m, bool present) {
    double heading = 0.0, pitch = 0.0, roll = 0.0;
    if (present) {
        roll = std::atan2(m[1][2], m[2][2]) * kDegreesPerRadian;
        // Clamped so that a matrix entry rounded just past ±1 cannot make asin return NaN.
        const double sine = std::fmax(-1.0, std::fmin(1.0, static_cast<double>(m[0][2])));
        pitch = 0.0 - std::asin(sine) * kDegreesPerRadian;  // a level sensor reads +0
        heading = std::atan2(m[0][1], m[0][0]) * kDegreesPerRadian;
        // atan2 gives -180..180, so -90 becomes 270.
        if (heading < 0.0) heading += kFullCircle;
    }
    for (double v : {heading, pitch, roll}) {
        AppendFixedColumn(out, v, 5, 1);
    }
}

}  // namespace

void AppendInertialLine(std::string& out, const CINSData& ins) {
    text::AppendInt(out, ins.SampleCounter, 5);
    // A timer of 125000 ticks prints as 2.000 seconds.
    AppendFixedColumn(out, ins.Timer / kTimerTicksPerSecond, 10, 3);
    // Only the two packet types that carry an orientation matrix set this. The others print
    // heading, pitch and roll as 0.
    bool matrix = false;
    switch (ins.InnerType) {
        case CINSData::kDeltaAngleVelocityOrientation:
            Values(out, ins.DeltaAngle, 9, 5);
            Values(out, ins.DeltaVelocity);
            for (const auto& row : ins.OrientationMatrix) Values(out, row, 8, 4);
            matrix = true;
            break;
        case CINSData::kAccelRateMagOrientation:
            Values(out, ins.Acceleration, 8, 4);
            Values(out, ins.AngularRate, 8, 4);
            Values(out, ins.Magnetometer, 8, 4);
            for (const auto& row : ins.OrientationMatrix) Values(out, row, 8, 4);
            matrix = true;
            break;
        case CINSData::kStabilizedAccelRateMag:
            Values(out, ins.Acceleration, 8, 4);
            Values(out, ins.AngularRate, 8, 4);
            Values(out, ins.Magnetometer, 8, 4);
            break;
        case CINSData::kDeltaAngleVelocityMag:
            Values(out, ins.DeltaAngle, 9, 5);
            Values(out, ins.DeltaVelocity);
            Values(out, ins.Magnetometer, 8, 4);
            break;
        // An unknown inner type writes no values, but it still gets the counter, time and zero
        // attitude columns.
        default:
            break;
    }
    Attitude(out, ins.OrientationMatrix, matrix);
    out += kLineEnd;
}

}  // namespace hydrel::lines
