#pragma once
// The pressure offset calibration: the sensor's zero point moved until the reading matches a
// known depth (or air). Older heads are adjusted through the calibration word A0 of the head;
// heads with an extended head record keep a separate offset in the instrument instead.
//
// These are the steps only; the procedure that measures, stops and writes drives them. A step
// never hands back a word that its field cannot hold: such a step fails and writes nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "config/config_records.h"

namespace hydrel::calib {

// Head words of the pressure calibration (unsigned): A2 at 120, A1 at 122, A0 at 124.
struct PressureWords {
    std::uint16_t a0 = 0;
    std::uint16_t a1 = 0;
    std::uint16_t a2 = 0;
};

PressureWords ReadPressureWords(const config::HeadRecord& head);
void WritePressureA0(config::HeadRecord& head, std::uint16_t a0);

// The sensor's counts per unit: A1 * A2, or A1 alone when A2 is 0.
double PressureScale(const PressureWords& words);
// The target the steps aim at: a target of 0 or below is taken 1 mm above it, because the
// sensor never reads below 0.
double EffectiveTarget(double target);

// The instrument's own offset (extended heads) is valid only in this range.
inline constexpr int kMinExtendedOffset = -11000;
inline constexpr int kMaxExtendedOffset = -9000;

// What one step asks the procedure to do next.
struct PressureAction {
    enum class Kind {
        kNothing,     // keep measuring
        kWriteA0,     // stop, write the head with `a0`, measure again
        kSendOffset,  // stop, send `offset` to the instrument, measure again
    } kind = Kind::kNothing;
    std::uint16_t a0 = 0;
    std::int16_t offset = 0;
};

// The interactive run against a known depth (one step per second sample).
class PressureOffsetIteration {
public:
    // Older heads: moves A0 so that P reaches the target.
    PressureAction StepOlderHead(double pressure, double target, const PressureWords& words);
    // Extended heads: the offset is corrected when the reading is 0.1 dbar or more away.
    PressureAction StepExtendedHead(double pressure, double target, int currentOffset);
    // A new run: the flags and the count cleared.
    void Reset();

    bool OffsetOk() const { return offsetOk_; }
    bool Failed() const { return failed_; }
    int Iterations() const { return iterations_; }

private:
    bool offsetOk_ = false;
    bool failed_ = false;
    int iterations_ = 0;
};

// The automatic run in air. Each reading gives the next action; the run ends with
// Succeeded() or Failed() set, and never runs longer than kMaxZeroPressureIterations.
inline constexpr int kMaxZeroPressureIterations = 30;

struct ZeroPressureAction {
    enum class Kind {
        kRetryWithA0,  // write the head with `a0` and measure again
        kWriteA0,      // write the head with `a0`; the run succeeded
        kSendOffset,   // send `offset`; the run succeeded
        kAccept,       // nothing to change; the run succeeded
        kFail,         // the run failed with `reason`
    } kind = Kind::kFail;
    std::uint16_t a0 = 0;
    std::int16_t offset = 0;
    double differenceMetres = 0.0;  // shown as "Difference: %.2f m."
    std::string reason;
};

class ZeroPressureRun {
public:
    ZeroPressureRun(PressureWords words, bool extendedHead, int currentOffset);
    // False when the head cannot be calibrated at all (a scale of 0).
    bool CanStart() const;
    ZeroPressureAction OnReading(double pressure);
    // The run could not read the sensor within its time-out.
    ZeroPressureAction OnNoReading() const;
    int Iteration() const { return iteration_; }

private:
    ZeroPressureAction Fail(std::string reason) const;
    ZeroPressureAction Finish(double pressure);
    PressureWords words_;
    bool extended_;
    int currentOffset_;
    int iteration_ = 0;
};

inline constexpr const char* kNoPressureData = "No pressure sensor data.";
inline constexpr const char* kInvalidPressureOffset = "Invalid pressure offset.";

}  // namespace hydrel::calib
