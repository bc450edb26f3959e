/*
 * Computes the compass calibration stage by stage. Head words are loaded into k_ as doubles: nine
 * matrix elements, then three offsets. AddSample collects raw readings, Compute averages them in
 * groups and lets ComputeStage update a copy of k_, and SaveToHead turns k_ back into words. A
 * failed step leaves its reason in lastError_ and keeps k_ as it was. A Z-up run needs the extent
 * and series of an earlier successful Z-down run on the same object; StartRun does not clear them.
 */
#include "calib/compass_calib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "calib/calib_words.h"
#include "data/byte_order.h"
#include "math/matrix.h"

namespace hydrel::calib {

namespace {

// A stage-2 or stage-3 sample is bad when the axis it measures carries more than this share
// of the field: the instrument was not held with that axis level.
constexpr double kBadSampleShare = 0.1;
// Sample counts are averaged and kept in counts / 100.
constexpr double kSeriesScale = 0.01;

// The texts Fail and Refuse store in lastError_.
constexpr const char* kTooFewSamples = "Too few samples: at least 40 are needed.";
constexpr const char* kZeroRange =
    "The samples do not span the rotation: a range the calibration divides by is zero.";
constexpr const char* kSingular = "The calibration matrix is singular.";
constexpr const char* kNotFinite = "The calibration gave a value that is not a number.";
constexpr const char* kNoFirstRotation = "The rotation with the Z axis down has not been computed.";
constexpr const char* kNotPositiveScale = "The X axis scale of the calibration is not positive.";
constexpr const char* kWordOutOfRange =
    "The calibration gave a value outside the range of the instrument's word; nothing is saved.";

// Each helper dereferences the element it finds, so the vector must not be empty.
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Range(const std::vector<double>& v) { return Max(v) - Min(v); }
// Twice the midpoint; callers halve it (or quarter a sum of two) to get a centre.
double MidSum(const std::vector<double>& v) { return Max(v) + Min(v); }

// Skew between two axes from the roundness of a² + b²: nullopt when the sums are all zero.
std::optional<double> SkewCoefficient(const std::vector<double>& a, const std::vector<double>& b) {
    // For each sample, q holds (a + ea·b)² + (b + eb·a)². b is indexed by a's positions, so it
    // must be at least as long as a.
    auto squares = [&](double ea, double eb) {
        std::vector<double> q(a.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            const double u = a[i] + ea * b[i];
            const double w = b[i] + eb * a[i];
            q[i] = u * u + w * w;
        }
        return q;
    };
    const std::vector<double> q = squares(0.0, 0.0);
    const double sum = MidSum(q);
    // The squares are never negative, so max + min is zero only when every sample is zero on both
    // axes.
    if (sum == 0.0) return std::nullopt;
    // First estimate: half the spread of q over its max + min. The sign whose trial gives the
    // smaller spread, the rounder circle, is returned. If both trials tie, +e is returned; with
    // identical ranges e is 0.
    const double e = Range(q) / (2.0 * sum);
    const double minus = Range(squares(-e, -e));
    const double plus = Range(squares(e, e));
    return minus < plus ? -e : e;
}

bool AllFinite(const std::array<double, 12>& k) {
    return std::all_of(k.begin(), k.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// CompassWords holds the matrix words first and the hard-iron words after them; each word in the
// head lies two bytes past the one before.
CompassWords ReadCompassWords(const config::HeadRecord& head) {
    CompassWords words{};
    for (std::size_t i = 0; i < kMatrixWordCount; ++i) {
        words[i] = ReadI16(head.data() + config::head::kMagnetometerMatrix + 2 * i);
    }
    for (std::size_t j = 0; j < config::head::kHardIronWords; ++j) {
        words[kMatrixWordCount + j] = ReadI16(head.data() + config::head::kHardIron + 2 * j);
    }
    return words;
}

void WriteCompassWords(config::HeadRecord& head, const CompassWords& words) {
    for (std::size_t i = 0; i < kMatrixWordCount; ++i) {
        WriteI16(head.data() + config::head::kMagnetometerMatrix + 2 * i, words[i]);
    }
    for (std::size_t j = 0; j < config::head::kHardIronWords; ++j) {
        WriteI16(head.data() + config::head::kHardIron + 2 * j, words[kMatrixWordCount + j]);
    }
}

// The identity: 0x7FFF stands for 1.0 on the diagonal, and every other element and every offset is
// zero.
CompassWords ResetCompassWords() {
    CompassWords words{};
    words[0] = words[4] = words[8] = 0x7FFF;
    return words;
}

// Resets per-run state only. stage0_, stage1_ and stage0Series_ survive, and the Z-up stage relies
// on them.
void CCompassCalib::StartRun(CalibrationStage stage, bool resetAxisScaling,
                             const CompassWords& head) {
    LoadFromHead(head);
    stage_ = stage;
    resetAxisScaling_ = resetAxisScaling;
    invert_ = false;
    x_.clear();
    y_.clear();
    z_.clear();
    zScale_ = 1.0;
    badSamples_ = 0;
    estimatedMaxError_ = 0.0;
    lastError_.clear();
}

void CCompassCalib::LoadFromHead(const CompassWords& words) {
    for (std::size_t i = 0; i < kMatrixWordCount; ++i) k_[i] = words[i] / kMatrixWordScale;
    // The instrument subtracts the stored offsets; the computation works with the offsets.
    for (std::size_t j = kMatrixWordCount; j < words.size(); ++j) {
        // Example: an offset word of 100 loads as −100 / kOffsetWordScale.
        k_[j] = words[j] / -kOffsetWordScale;
    }
}

// invert_ follows the flag of the last sample added.
void CCompassCalib::AddSample(std::int16_t x, std::int16_t y, std::int16_t z, bool zDown) {
    x_.push_back(x);
    y_.push_back(y);
    z_.push_back(z);
    invert_ = zDown;
    if (stage_ != CalibrationStage::kYAxis && stage_ != CalibrationStage::kXAxis) return;
    const double magnitude = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    const double component = stage_ == CalibrationStage::kYAxis ? y : x;
    // Counted only, never used to reject a run. Example in the Y stage: (0, 30, 100) has magnitude
    // ≈ 104.4, and |30| > 10.44, so the sample is bad.
    if (std::fabs(component) > kBadSampleShare * magnitude) ++badSamples_;
}

CCompassCalib::Series CCompassCalib::AveragedSeries() const {
    // Integer division drops a trailing partial group.
    const std::size_t groups = x_.size() / kSamplesPerGroup;
    Series series;
    auto average = [&](const std::vector<std::int16_t>& v, std::size_t g) {
        double sum = 0.0;
        for (std::size_t i = 0; i < kSamplesPerGroup; ++i) sum += v[g * kSamplesPerGroup + i];
        // Each point is a group mean in counts / 100: a mean of 2500 counts gives 25.
        return sum / kSamplesPerGroup * kSeriesScale;
    };
    for (std::size_t g = 0; g < groups; ++g) {
        series.x.push_back(average(x_, g));
        series.y.push_back(average(y_, g));
        series.z.push_back(average(z_, g));
    }
    return series;
}

// Returns false, so a caller can return Fail(...) directly.
bool CCompassCalib::Fail(const char* reason) {
    lastError_ = reason;
    return false;
}

// Solves M·x = v, with M the 3×3 matrix taken from k's first nine elements. A matrix_error from
// the inverse or the product becomes nullopt.
std::optional<std::array<double, 3>> CCompassCalib::OffsetsThroughInverse(
    const std::array<double, 3>& v, const std::array<double, 12>& k) {
    try {
        const math::Matrix inverse =
            math::Matrix(3, 3, std::span<const double>(k.data(), kMatrixWordCount)).inverse();
        const math::Matrix result = inverse * math::Matrix(3, 1, {v[0], v[1], v[2]});
        return std::array<double, 3>{result.element(0, 0), result.element(1, 0),
                                     result.element(2, 0)};
    } catch (const math::matrix_error&) {
        return std::nullopt;
    }
}

bool CCompassCalib::Compute() {
    if (x_.size() / kSamplesPerGroup < kMinimumGroups) return Fail(kTooFewSamples);
    Series series = AveragedSeries();
    // Works on a copy, so a failure leaves k_ as it was.
    std::array<double, 12> k = k_;
    RotationExtent extent;
    extent.maximum = {Max(series.x), Max(series.y), Max(series.z)};
    extent.minimum = {Min(series.x), Min(series.y), Min(series.z)};
    // The axis with the larger horizontal range is scaled down to match the other. Example: X
    // range 40 and Y range 50 give k[4] = 0.8, and k[0] stays as loaded.
    if (resetAxisScaling_) {
        const double px = Range(series.x);
        const double py = Range(series.y);
        if (px == 0.0 || py == 0.0) return Fail(kZeroRange);
        if (px > py) {
            k[0] = py / px;
        } else {
            k[4] = px / py;
        }
        const auto centre =
            OffsetsThroughInverse({MidSum(series.x) / 2, MidSum(series.y) / 2, 0.0}, k);
        if (!centre) return Fail(kSingular);
        extent.centre = *centre;
    } else {
        // Without a reset, the centre is the raw midpoint of all three axes.
        extent.centre = {MidSum(series.x) / 2, MidSum(series.y) / 2, MidSum(series.z) / 2};
    }
    // When the last sample was flagged zDown, the Y centre changes sign.
    if (invert_) extent.centre[1] = -extent.centre[1];
    return ComputeStage(k, series, extent);
}

// Each stage changes its own elements of k. Z-up sets the tilt terms, the Y scale and the X/Y
// offsets. Y-axis scales Z and sets k[6], X-axis sets k[7], compass sets the three offsets, and
// Z-down only records its extent. Except in the compass stage, the matrix is then normalized.
bool CCompassCalib::ComputeStage(std::array<double, 12>& k, Series& series, RotationExtent extent) {
    double zScale = zScale_;
    double maxError = 0.0;
    switch (stage_) {
        case CalibrationStage::kZDown:
            break;
        case CalibrationStage::kZUp:
            if (!ComputeSecondRotation(k, series)) return false;
            break;
        case CalibrationStage::kYAxis: {
            const double zRange = Range(series.z);
            if (zRange == 0.0) return Fail(kZeroRange);
            // g matches Z's span to X's: an X range of 60 over a Z range of 30 gives g = 2, which
            // doubles the Z samples, k[8] and k[11].
            const double g = Range(series.x) / zRange;
            zScale = g;
            for (double& z : series.z) z *= g;
            k[8] *= g;
            k[11] *= g;
            // The skew uses the Z series after scaling.
            const auto skew = SkewCoefficient(series.x, series.z);
            if (!skew) return Fail(kZeroRange);
            k[6] = *skew;
            break;
        }
        case CalibrationStage::kXAxis: {
            const auto skew = SkewCoefficient(series.y, series.z);
            if (!skew) return Fail(kZeroRange);
            k[7] = *skew;
            break;
        }
        case CalibrationStage::kCompass:
            k[9] = extent.centre[0];
            k[10] = extent.centre[1];
            k[11] = extent.centre[2];
            break;
    }
    if (stage_ == CalibrationStage::kCompass) {
        const double yRange = Range(series.y);
        if (yRange == 0.0) return Fail(kZeroRange);
        // u is never negative; an X range of zero leaves maxError at 0.
        const double u = Range(series.x) / yRange;
        if (u > 0.0) {
            const double v = std::max(u, 1.0 / u);
            // Example: u = 0.9 gives v ≈ 1.111, and 26·0.111 − 6·0.0123 ≈ 2.81.
            maxError = 26.0 * (v - 1.0) - 6.0 * (v - 1.0) * (v - 1.0);
        }
    } else {
        // The matrix is kept with its X scale at 1; a scale that is not positive would flip or
        // blow up every element.
        if (!(k[0] > 0.0)) return Fail(kNotPositiveScale);
        const double k0 = k[0];
        // Example: k[0] = 0.8 and k[4] = 1.0 become 1.0 and 1.25. The step below then divides
        // everything by 1.25, giving 0.8 and 1.0 again.
        for (double& value : k) value /= k0;
        // A housing that reads X stronger than Y or Z leaves a diagonal element above 1, which
        // no matrix word holds (1.0 is 0x7FFF): the whole matrix and its offsets are scaled
        // down together, which leaves every heading as it was.
        const double largest = std::max({k[0], k[4], k[8]});
        if (largest > 1.0) {
            for (double& value : k) value /= largest;
        }
    }
    // Checked before anything is committed, so non-finite values never reach k_.
    if (!AllFinite(k) || !std::isfinite(maxError)) return Fail(kNotFinite);

    k_ = k;
    zScale_ = zScale;
    estimatedMaxError_ = maxError;
    // Only a successful Z-down run stores its extent and appends its series. Repeated Z-down runs
    // accumulate in stage0Series_.
    if (stage_ == CalibrationStage::kZDown) {
        stage0_ = extent;
        stage0Series_.x.insert(stage0Series_.x.end(), series.x.begin(), series.x.end());
        stage0Series_.y.insert(stage0Series_.y.end(), series.y.begin(), series.y.end());
        stage0Series_.z.insert(stage0Series_.z.end(), series.z.begin(), series.z.end());
    } else if (stage_ == CalibrationStage::kZUp) {
        stage1_ = extent;
    }
    lastError_.clear();
    return true;
}

bool CCompassCalib::ComputeSecondRotation(std::array<double, 12>& k, const Series& series) {
    // stage0Series_ is empty until a Z-down run on this object has succeeded.
    if (stage0Series_.x.empty()) return Fail(kNoFirstRotation);
    const RotationExtent& r0 = stage0_;
    const std::array<double, 3> max1 = {Max(series.x), Max(series.y), Max(series.z)};
    const std::array<double, 3> min1 = {Min(series.x), Min(series.y), Min(series.z)};
    // The Z axis reading changes sign between the two rotations; its difference measures
    // how much of the vertical field leaks into X and Y.
    const double zSpan = r0.maximum[2] - min1[2];
    const double y0Range = r0.maximum[1] - r0.minimum[1];
    const double y1Range = max1[1] - min1[1];
    if (zSpan == 0.0 || y0Range == 0.0 || y1Range == 0.0) return Fail(kZeroRange);
    // Half the shift of the X (and Y) midpoint sums between the rotations, per unit of zSpan,
    // negated. Example: sums 10 and 6 with zSpan 200 give k[2] = −0.5·4/200 = −0.01.
    k[2] = -0.5 * ((r0.maximum[0] + r0.minimum[0]) - (max1[0] + min1[0])) / zSpan;
    k[5] = -0.5 * ((r0.maximum[1] + r0.minimum[1]) - (max1[1] + min1[1])) / zSpan;
    // The mean ratio of X range to Y range over both rotations.
    const double f =
        0.5 * ((max1[0] - min1[0]) / y1Range + (r0.maximum[0] - r0.minimum[0]) / y0Range);
    k[4] = f;
    // Keeps the diagonal at most 1: f = 1.25 gives k[4] = 1 and k[0] = 0.8.
    if (f > 1.0) {
        k[4] = 1.0;
        k[0] = 1.0 / f;
    }
    // Horizontal components of both rotations through the new matrix rows.
    auto corrected = [&](const Series& s, std::size_t row) {
        std::vector<double> out(s.x.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = k[3 * row] * s.x[i] + k[3 * row + 1] * s.y[i] + k[3 * row + 2] * s.z[i];
        }
        return out;
    };
    // Each MidSum is twice a midpoint, so the sum of the two rotations' MidSums times 0.25 is
    // their average centre.
    k[9] = (MidSum(corrected(stage0Series_, 0)) + MidSum(corrected(series, 0))) * 0.25;
    k[10] = (MidSum(corrected(stage0Series_, 1)) + MidSum(corrected(series, 1))) * 0.25;
    k[11] = 0.0;
    return true;
}

std::nullopt_t CCompassCalib::Refuse(const char* reason) {
    lastError_ = reason;
    return std::nullopt;
}

// At least 1, so a zero estimate, as in every stage but compass, shows as 1.
double CCompassCalib::DisplayedMaxError() const { return std::max(estimatedMaxError_, 1.0); }

std::optional<CompassWords> CCompassCalib::SaveToHead(const CompassWords& present) {
    // Words that are not written keep present's values. Any word out of range refuses the whole
    // save.
    CompassWords words = present;
    // A compass run without an axis reset leaves the matrix words as they are.
    const bool writeMatrix = stage_ != CalibrationStage::kCompass || resetAxisScaling_;
    if (writeMatrix) {
        for (std::size_t i = 0; i < kMatrixWordCount; ++i) {
            const auto word = ToSignedWord(k_[i] * kMatrixWordScale);
            if (!word) return Refuse(kWordOutOfRange);
            words[i] = *word;
        }
    }
    if (stage_ == CalibrationStage::kCompass) {
        // The instrument's readings already carry the stored offsets, so the measured centre
        // is a residual, taken back through the matrix and subtracted from them.
        const auto residual = OffsetsThroughInverse({k_[9], k_[10], 0.0}, k_);
        if (!residual) return Refuse(kSingular);
        // Only the X and Y offsets change; Z keeps present's word. Example: a word of 200 with a
        // residual of 15.4 word units becomes 185.
        for (std::size_t j = 0; j < 2; ++j) {
            const auto word = ToSignedWord(present[kMatrixWordCount + j] -
                                           std::round((*residual)[j] * kOffsetWordScale));
            if (!word) return Refuse(kWordOutOfRange);
            words[kMatrixWordCount + j] = *word;
        }
        return words;
    }
    // Other stages write all three offsets, negated back the way LoadFromHead negated them.
    for (std::size_t j = kMatrixWordCount; j < k_.size(); ++j) {
        const auto word = ToSignedWord(-k_[j] * kOffsetWordScale);
        if (!word) return Refuse(kWordOutOfRange);
        words[j] = *word;
    }
    return words;
}

}  // namespace hydrel::calib
