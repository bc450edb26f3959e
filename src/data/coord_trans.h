#pragma once
// Transformation of value triples between the coordinate systems of the current meter: along
// the acoustic beams (BEAM), the instrument's own Cartesian frame (XYZ) and the earth frame
// (East, North, Up).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "math/matrix.h"

namespace hydrel {

// Numbered as in the user configuration.
enum class CoordinateSystem : int { ENU = 0, XYZ = 1, BEAM = 2 };

// The head's beam-to-XYZ matrix as the head configuration stores it: nine signed words row by
// row, 4096 standing for 1.0.
using HeadMatrixWords = std::array<std::int16_t, 9>;

// Builds the 3 x 3 matrix that takes a triple from one coordinate system to another and
// applies it. Set up once per data file (or per compass record), then SetAttitude and
// Transform once per record; neither allocates once the matrices have their shapes.
//
// Every operation reports a failure of the matrix arithmetic (a singular matrix to invert, a
// head matrix of the wrong shape) by returning false with the error text in LastError().
class CCoordTrans {
public:
    CCoordTrans();
    virtual ~CCoordTrans() = default;

    // Setup with the head's matrix words, each divided by 4096.
    bool SetupFromHead(CoordinateSystem from, CoordinateSystem to, const HeadMatrixWords& words,
                       bool down);
    // Stores the beam matrix T (and T with its second and third rows negated, for a
    // down-looking instrument), the two systems and the orientation, then applies a level
    // attitude at heading 0.
    bool Setup(CoordinateSystem from, CoordinateSystem to, const math::Matrix& beam_matrix,
               bool down);
    // Heading, pitch and roll in degrees; computes the transformation in force.
    bool SetAttitude(double heading, double pitch, double roll);
    // output = ResultMatrix * input. input and output may be the same array. False, with the
    // output untouched, while no transformation is in force: before the first Setup and
    // after a failed Setup or SetAttitude.
    bool Transform(std::span<const double, 3> input, std::span<double, 3> output);

    // Tilt compensation of the compass's raw magnetometer triple: this object is set up from
    // XYZ to ENU with the head matrix and orientation (`down`: status bit 0 of the sensor
    // record) at heading 90 degrees, which leaves only pitch and roll, and the rotated triple
    // is rounded half away from zero. nullopt on a matrix error (text in LastError()).
    std::optional<std::array<int, 3>> TiltCompensateCompass(const HeadMatrixWords& head, bool down,
                                                            double pitch, double roll,
                                                            std::int16_t raw_x, std::int16_t raw_y,
                                                            std::int16_t raw_z);

    const std::string& LastError() const { return last_error_; }
    CoordinateSystem From() const { return from_; }
    CoordinateSystem To() const { return to_; }
    bool Down() const { return down_; }
    const math::Matrix& HeadingMatrix() const { return heading_matrix_; }
    const math::Matrix& TiltMatrix() const { return tilt_matrix_; }
    const math::Matrix& ResultMatrix() const { return result_matrix_; }
    const math::Matrix& BeamMatrix() const { return beam_matrix_; }
    const math::Matrix& BeamMatrixDown() const { return beam_matrix_down_; }

private:
    void BuildHeadingMatrix(double heading);
    void BuildTiltMatrix(double pitch, double roll);
    // ResultMatrix for the present From and To; false for a system number outside 0..2.
    bool ComputeResult();
    // H * P into WorkMatrix, with its second and third columns negated when down-looking.
    void HeadingTimesTiltWithOrientation();
    bool Fail(const char* text);

    math::Matrix heading_matrix_;    // H
    math::Matrix tilt_matrix_;       // P
    math::Matrix work_matrix_;       // intermediate product
    math::Matrix work_matrix2_;      // intermediate operand of an inverse (consumed by it)
    math::Matrix result_matrix_;     // the transformation in force
    math::Matrix input_values_;      // 3 x 1
    math::Matrix output_values_;     // 3 x 1
    math::Matrix head_matrix_;       // scaled head words, handed to Setup
    math::Matrix beam_matrix_;       // T
    math::Matrix beam_matrix_down_;  // T with its second and third rows negated
    CoordinateSystem from_ = CoordinateSystem::BEAM;
    CoordinateSystem to_ = CoordinateSystem::BEAM;
    bool down_ = false;
    bool result_in_force_ = false;
    std::string last_error_;
};

}  // namespace hydrel
