/*
 * Builds one 3x3 matrix that maps triples between beam, instrument (XYZ) and earth (ENU)
 * coordinates, and applies it to triples. Setup stores the beam matrix together with a copy whose
 * Y and Z rows are negated for a down-looking instrument. SetAttitude then builds the heading and
 * tilt matrices when ENU is involved, and ComputeResult combines them, inverting when the
 * direction needs it. Transform works only while a result is in force. Every matrix error goes
 * through Fail, which keeps the text and zeros the result.
 */
#include "data/coord_trans.h"

#include <cmath>
#include <utility>

#include "math/rounding.h"

namespace hydrel {

namespace {

// Every transformation works on triples.
constexpr std::size_t kDimension = 3;

// The head stores its matrix in fixed point with 12 fractional bits.
constexpr double kHeadMatrixScale = 1.0 / 4096.0;  // 0.000244140625

// Degrees per radian: angles are converted by dividing by this value.
constexpr double kDegreesPerRadian = 57.29577951308232;

// The heading matrix rotates by (heading - 90 degrees): at 90 degrees it is the identity.
constexpr double kHeadingOfIdentity = 90.0;

// At heading 0 the rotation is by exactly -90 degrees; cos and sin of the converted angle
// would leave rounding residue, so the exact values are used.
constexpr double kCosAtHeadingZero = 0.0;
constexpr double kSinAtHeadingZero = -1.0;

constexpr const char* kUnknownSystem = "Unknown coordinate system";

// A down-looking instrument has its Y and Z axes reversed.
void NegateSecondAndThirdColumns(math::Matrix& m) {
    for (std::size_t row = 0; row < kDimension; ++row) {
        m.element(row, 1) = -m.element(row, 1);
        m.element(row, 2) = -m.element(row, 2);
    }
}

}  // namespace

CCoordTrans::CCoordTrans()
    : heading_matrix_(kDimension, kDimension),
      tilt_matrix_(kDimension, kDimension),
      work_matrix_(kDimension, kDimension),
      work_matrix2_(kDimension, kDimension),
      result_matrix_(kDimension, kDimension),
      input_values_(kDimension, 1),
      output_values_(kDimension, 1),
      head_matrix_(kDimension, kDimension),
      beam_matrix_(kDimension, kDimension),
      beam_matrix_down_(kDimension, kDimension) {}

bool CCoordTrans::SetupFromHead(CoordinateSystem from, CoordinateSystem to,
                                const HeadMatrixWords& words, bool down) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The words are laid out row by row: word i goes to row i/3, column i%3. Each is scaled by
        // 1/4096, so a stored 4096 becomes 1.0.
        head_matrix_.element(i / kDimension, i % kDimension) = words[i] * kHeadMatrixScale;
    }
    return Setup(from, to, head_matrix_, down);
}

bool CCoordTrans::Setup(CoordinateSystem from, CoordinateSystem to, const math::Matrix& beam_matrix,
                        bool down) {
    try {
        // If a matrix_error is thrown here, the function returns before from_, to_ and down_
        // change.
        beam_matrix_.assign_elements(beam_matrix);
        beam_matrix_down_.assign_elements(beam_matrix);
        for (std::size_t col = 0; col < beam_matrix_down_.cols(); ++col) {
            // The down-looking copy negates rows 1 and 2, whereas the XYZ-ENU paths negate columns
            // of H * P instead.
            beam_matrix_down_.element(1, col) = -beam_matrix_down_.element(1, col);
            beam_matrix_down_.element(2, col) = -beam_matrix_down_.element(2, col);
        }
    } catch (const math::matrix_error& error) {
        return Fail(error.what());
    }
    from_ = from;
    to_ = to;
    down_ = down;
    // Zero attitude computes a first result, so Transform can be used right after Setup; for ENU
    // this applies the exact heading-zero rotation.
    return SetAttitude(0.0, 0.0, 0.0);
}

void CCoordTrans::BuildHeadingMatrix(double heading) {
    double c = kCosAtHeadingZero;
    double s = kSinAtHeadingZero;
    if (heading != 0.0) {
        const double h = (heading - kHeadingOfIdentity) / kDegreesPerRadian;
        c = std::cos(h);
        s = std::sin(h);
    }
    math::Matrix& m = heading_matrix_;
    // Gives the rows [c s 0; -s c 0; 0 0 1], a rotation about Z that leaves the vertical component
    // unchanged.
    m.element(0, 0) = c;
    m.element(0, 1) = s;
    m.element(0, 2) = 0.0;
    m.element(1, 0) = -s;
    m.element(1, 1) = c;
    m.element(1, 2) = 0.0;
    m.element(2, 0) = 0.0;
    m.element(2, 1) = 0.0;
    m.element(2, 2) = 1.0;
}

void CCoordTrans::BuildTiltMatrix(double pitch, double roll) {
    const double p = pitch / kDegreesPerRadian;
    const double r = roll / kDegreesPerRadian;
    const double cp = std::cos(p);
    const double sp = std::sin(p);
    const double cr = std::cos(r);
    const double sr = std::sin(r);
    math::Matrix& m = tilt_matrix_;
    // At pitch and roll 0 every off-diagonal term is 0 and the diagonal is 1, which makes this
    // matrix the identity.
    m.element(0, 0) = cp;
    m.element(0, 1) = -sp * sr;
    m.element(0, 2) = -cr * sp;
    m.element(1, 0) = 0.0;
    m.element(1, 1) = cr;
    m.element(1, 2) = -sr;
    m.element(2, 0) = sp;
    m.element(2, 1) = sr * cp;
    m.element(2, 2) = cp * cr;
}

// Leaves H * P in work_matrix_, with the Y and Z columns negated when down_ is set, ready for the
// ENU-to-XYZ inverse.
void CCoordTrans::HeadingTimesTiltWithOrientation() {
    work_matrix_.assign_product(heading_matrix_, tilt_matrix_);
    if (down_) NegateSecondAndThirdColumns(work_matrix_);
}

bool CCoordTrans::ComputeResult() {
    using enum CoordinateSystem;
    // The orientation enters BEAM <-> ENU through the beam matrix, but XYZ <-> ENU through the
    // columns of H * P; between BEAM and XYZ it plays no part.
    const math::Matrix& beam = down_ ? beam_matrix_down_ : beam_matrix_;
    if (from_ == to_) {
        // The same system on both sides gives the identity, and the attitude then plays no part.
        result_matrix_.resize(kDimension, kDimension);
        result_matrix_.identity();
    } else if (from_ == XYZ && to_ == BEAM) {
        // Inverts a copy of the upward beam matrix held in work_matrix2_; the orientation is
        // ignored between BEAM and XYZ.
        work_matrix2_.assign_elements(beam_matrix_);
        result_matrix_.assign_inverse(work_matrix2_);
    } else if (from_ == BEAM && to_ == XYZ) {
        result_matrix_.assign_elements(beam_matrix_);
    } else if (from_ == XYZ && to_ == ENU) {
        // Negating the Y and Z columns flips those input axes before the heading and tilt rotation
        // is applied.
        result_matrix_.assign_product(heading_matrix_, tilt_matrix_);
        if (down_) NegateSecondAndThirdColumns(result_matrix_);
    } else if (from_ == ENU && to_ == XYZ) {
        HeadingTimesTiltWithOrientation();
        result_matrix_.assign_inverse(work_matrix_);
    } else if (from_ == BEAM && to_ == ENU) {
        // Uses H * P * B with the orientation-specific beam matrix; no column negation is added on
        // top of it.
        work_matrix_.assign_product(heading_matrix_, tilt_matrix_);
        result_matrix_.assign_product(work_matrix_, beam);
    } else if (from_ == ENU && to_ == BEAM) {
        work_matrix_.assign_product(heading_matrix_, tilt_matrix_);
        work_matrix2_.assign_product(work_matrix_, beam);
        // This is the inverse of the whole BEAM-to-ENU product, so the two directions undo each
        // other for the same attitude.
        result_matrix_.assign_inverse(work_matrix2_);
    } else {
        // Any other pair leaves result_matrix_ as it was, and SetAttitude then fails with the
        // unknown-system text.
        return false;
    }
    return true;
}

bool CCoordTrans::SetAttitude(double heading, double pitch, double roll) {
    try {
        // Heading and tilt are rebuilt only when ENU is involved; otherwise the attitude arguments
        // are ignored.
        if (from_ == CoordinateSystem::ENU || to_ == CoordinateSystem::ENU) {
            BuildHeadingMatrix(heading);
            BuildTiltMatrix(pitch, roll);
        }
        if (!ComputeResult()) return Fail(kUnknownSystem);
    } catch (const math::matrix_error& error) {
        return Fail(error.what());
    }
    result_in_force_ = true;
    return true;
}

bool CCoordTrans::Transform(std::span<const double, 3> input, std::span<double, 3> output) {
    if (!result_in_force_) return false;
    try {
        // The input is copied into a 3x1 column, and its product with the 3x3 result gives the
        // output column.
        for (std::size_t i = 0; i < kDimension; ++i) input_values_.element(i, 0) = input[i];
        output_values_.assign_product(result_matrix_, input_values_);
        const math::Matrix& result = output_values_;
        for (std::size_t i = 0; i < kDimension; ++i) output[i] = result.element(i, 0);
    } catch (const math::matrix_error& error) {
        return Fail(error.what());
    }
    return true;
}

std::optional<std::array<int, 3>> CCoordTrans::TiltCompensateCompass(
    const HeadMatrixWords& head, bool down, double pitch, double roll, std::int16_t raw_x,
    std::int16_t raw_y, std::int16_t raw_z) {
    if (!SetupFromHead(CoordinateSystem::XYZ, CoordinateSystem::ENU, head, down)) {
        return std::nullopt;
    }
    // A heading of 90 makes the heading matrix the identity, so only pitch and roll level the raw
    // compass triple.
    if (!SetAttitude(kHeadingOfIdentity, pitch, roll)) return std::nullopt;
    const std::array<double, 3> raw = {static_cast<double>(raw_x), static_cast<double>(raw_y),
                                       static_cast<double>(raw_z)};
    std::array<double, 3> level{};
    if (!Transform(raw, level)) return std::nullopt;
    // A rotation keeps the length of the triple, so each component stays within
    // sqrt(3) * 32768 and fits an int.
    std::array<int, 3> rounded{};
    for (std::size_t i = 0; i < kDimension; ++i) {
        rounded[i] = static_cast<int>(math::RoundHalfAway(level[i]));
    }
    return rounded;
}

bool CCoordTrans::Fail(const char* text) {
    last_error_ = text;
    // A half-finished matrix must not be applied to the next triple.
    result_in_force_ = false;
    result_matrix_.zero();
    return false;
}

}  // namespace hydrel
