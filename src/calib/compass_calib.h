#pragma once
// The compass calibration: new values for the head's 3 x 3 magnetometer matrix and its three
// hard-iron offsets, from the magnetometer triples recorded while the instrument is rotated
// about its Z axis. One rotation (stage 10) finds the hard-iron offsets and the expected
// heading error; two rotations, Z axis down (stage 0) and then up (stage 1), find the X-Z and
// Y-Z coupling and the X/Y scale as well.
//
// Every failure of a computation (too few samples, a zero range that would be divided by, a
// singular matrix, a result that is not finite) leaves the previous results in place and says
// why in LastError(); SaveToHead refuses values that the head's words cannot hold.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/config_records.h"

namespace hydrel::calib {

enum class CalibrationStage : int {
    kZDown = 0,  // first rotation of the magnetometer calibration
    kZUp = 1,    // second rotation
    kYAxis = 2,  // further axes, collected but not offered to the user
    kXAxis = 3,
    kCompass = 10  // one rotation: hard-iron offsets
};

// The head's compass words: the matrix row by row (32767 = 1.0), then the hard-iron x, y, z.
using CompassWords = std::array<std::int16_t, 12>;

inline constexpr std::size_t kMatrixWordCount = 9;
inline constexpr double kMatrixWordScale = 32767.0;
// The hard-iron words are counts; the computation works in counts / 100.
inline constexpr double kOffsetWordScale = 100.0;
// Samples are averaged in groups of this many; at least kMinimumGroups groups are needed.
inline constexpr std::size_t kSamplesPerGroup = 8;
inline constexpr std::size_t kMinimumGroups = 5;

CompassWords ReadCompassWords(const config::HeadRecord& head);
void WriteCompassWords(config::HeadRecord& head, const CompassWords& words);
// The words a run that must see uncorrected values writes first: identity matrix, no offsets.
CompassWords ResetCompassWords();

// Extremes and centre of one averaged rotation (counts / 100).
struct RotationExtent {
    std::array<double, 3> centre{};
    std::array<double, 3> maximum{};
    std::array<double, 3> minimum{};
};

class CCompassCalib {
public:
    // Starts a run of `stage` with the head's present words: samples cleared, Z scale 1.
    void StartRun(CalibrationStage stage, bool resetAxisScaling, const CompassWords& head);
    void LoadFromHead(const CompassWords& words);
    // One triple in counts; `zDown`: the samples were taken with the Z axis pointing down and
    // their Y and Z negated.
    void AddSample(std::int16_t x, std::int16_t y, std::int16_t z, bool zDown);
    // New K values from the samples of the run; false (results unchanged) on failure.
    bool Compute();
    // The words to write into the head, starting from its present words; nullopt with the
    // reason in LastError() when a value does not fit its word.
    std::optional<CompassWords> SaveToHead(const CompassWords& present);

    CalibrationStage Stage() const { return stage_; }
    const std::array<double, 12>& K() const { return k_; }
    std::size_t SampleCount() const { return x_.size(); }
    int BadSampleCount() const { return badSamples_; }
    double EstimatedMaxError() const { return estimatedMaxError_; }
    // The error as the dialog shows it: never below one degree.
    double DisplayedMaxError() const;
    double ZScale() const { return zScale_; }
    const std::string& LastError() const { return lastError_; }

private:
    struct Series {
        std::vector<double> x, y, z;
    };
    Series AveragedSeries() const;
    bool Fail(const char* reason);
    std::nullopt_t Refuse(const char* reason);
    // inverse(K[0..8]) * v; nullopt on a singular matrix.
    std::optional<std::array<double, 3>> OffsetsThroughInverse(const std::array<double, 3>& v,
                                                               const std::array<double, 12>& k);
    bool ComputeStage(std::array<double, 12>& k, Series& series, RotationExtent extent);
    bool ComputeSecondRotation(std::array<double, 12>& k, const Series& series);

    CalibrationStage stage_ = CalibrationStage::kCompass;
    bool resetAxisScaling_ = false;
    bool invert_ = false;
    std::vector<std::int16_t> x_, y_, z_;
    int badSamples_ = 0;
    double zScale_ = 1.0;
    RotationExtent stage0_;
    RotationExtent stage1_;
    Series stage0Series_;
    std::array<double, 12> k_{};
    double estimatedMaxError_ = 0.0;
    std::string lastError_;
};

}  // namespace hydrel::calib
