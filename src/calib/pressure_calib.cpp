/*
 * Works out, one reading at a time, how far the pressure sensor's zero must move, and returns an
 * action to the procedure instead of writing anything itself. For older heads the correction goes
 * into the unsigned head word A0, converted from dbar through 1000 mdbar and 4096 counts per
 * PressureScale. For extended heads it becomes a signed mdbar offset added to the instrument's
 * present offset and kept within -11000..-9000. PressureOffsetIteration steps the interactive run
 * and uses its flags to decide when to stop; ZeroPressureRun steps the run in air and keeps its
 * own copy of the head words, whose A0 follows each value it returns.
 */
#include "calib/pressure_calib.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "calib/calib_words.h"
#include "data/byte_order.h"
#include "math/rounding.h"

namespace hydrel::calib {

namespace {

constexpr std::size_t kA2 = config::head::kPressureCalibration + 2;  // 120
constexpr std::size_t kA1 = config::head::kPressureCalibration + 4;  // 122
constexpr std::size_t kA0 = config::head::kPressureCalibration + 6;  // 124

// A0 is in sensor counts: one dbar is 1000 mdbar, and the sensor gives 4096 counts per
// PressureScale of them.
constexpr double kCountsPerScale = 4096.0;
constexpr double kMilli = 1000.0;
constexpr double kTargetAboveZero = 0.001;  // dbar
// The factory's A0 for a sensor never calibrated: the first step in air starts from 0.
constexpr std::uint16_t kUncalibratedA0 = 13107;
// An extended-head error below this (in mdbar) is within the sensor's resolution.
constexpr long long kExtendedAcceptMilli = 100;
constexpr long long kSignedWordLimit = 0x7FFF;
constexpr double kUnsignedWordLimit = 0xFFFF;
// The zero-pressure run accepts what remains within this many metres.
constexpr double kZeroRunTolerance = 1.0;

constexpr const char* kA0OutOfRange = "The pressure calibration word would leave its range.";
constexpr const char* kOffsetTooLarge = "The pressure error is too large to correct.";
constexpr const char* kNoScale = "The head's pressure scale is 0.";
constexpr const char* kStillZero = "The pressure sensor still reads zero.";
constexpr const char* kDifferenceTooLarge = "The remaining difference is 1 m or more.";

bool ValidExtendedOffset(long long offset) {
    return offset >= kMinExtendedOffset && offset <= kMaxExtendedOffset;
}

}  // namespace

PressureWords ReadPressureWords(const config::HeadRecord& head) {
    return {ReadU16(head.data() + kA0), ReadU16(head.data() + kA1), ReadU16(head.data() + kA2)};
}

void WritePressureA0(config::HeadRecord& head, std::uint16_t a0) {
    WriteU16(head.data() + kA0, a0);
}

double PressureScale(const PressureWords& words) {
    // For example, A1 = 500 and A2 = 4 give 2000, while A2 = 0 gives 500; a scale of 0 comes only
    // from A1 = 0 and stops both runs.
    return words.a2 != 0 ? double(words.a1) * words.a2 : double(words.a1);
}

// For example, a target of 0 becomes 0.001 dbar, and a positive target is kept as it is.
double EffectiveTarget(double target) { return target <= 0.0 ? target + kTargetAboveZero : target; }

void PressureOffsetIteration::Reset() { *this = PressureOffsetIteration(); }

PressureAction PressureOffsetIteration::StepOlderHead(double pressure, double target,
                                                      const PressureWords& words) {
    // Once a correction from a positive reading has been returned, later samples return kNothing
    // until Reset.
    if (offsetOk_) return {};
    const double s = PressureScale(words);
    if (s <= 0.0) return {};
    double error = 1.0;  // no reading above zero yet: move the zero up by a metre
    if (pressure > 0.0) {
        error = EffectiveTarget(target) - pressure;
        offsetOk_ = true;
    }
    // For example, A0 = 20000, scale 2048, reading 4.5 and target 5.0 give error 0.5 and t = 20000
    // - 0.5 * 1000 * 4096 / 2048 = 19000; with no positive reading, the same scale lowers A0 by
    // 2000.
    double t = words.a0 - error * kMilli * kCountsPerScale / s;
    // A factory-fresh A0 on the first step without a positive reading is set to 0 instead.
    if (words.a0 == kUncalibratedA0 && iterations_ == 0 && pressure <= 0.0) t = 0.0;
    ++iterations_;
    // A value outside 0..65535 clears offsetOk_, so even after a positive reading the next sample
    // is stepped again; a negative t is clamped to 0 before conversion.
    if (!std::isfinite(t) || t > kUnsignedWordLimit || t < 0.0) offsetOk_ = false;
    t = std::max(t, 0.0);
    const auto a0 = ToUnsignedWord(t);
    if (!a0) {
        // A wrapped A0 would be a garbage calibration: nothing is written.
        failed_ = true;
        return {};
    }
    return {PressureAction::Kind::kWriteA0, *a0, 0};
}

PressureAction PressureOffsetIteration::StepExtendedHead(double pressure, double target,
                                                         int currentOffset) {
    if (offsetOk_) return {};
    // Checked wide, before the value is narrowed to the instrument's word.
    const long long d = math::RoundHalfAway((target - pressure) * kMilli);
    // The target is used as given, not through EffectiveTarget: target 5.0 and reading 4.6 give d
    // = 400, and a failure also sets offsetOk_ so later samples stop stepping.
    if (std::llabs(d) >= kSignedWordLimit) {
        failed_ = true;
        offsetOk_ = true;
        return {};
    }
    // A difference strictly below 100 mdbar is accepted and clears any earlier failure.
    if (std::llabs(d) < kExtendedAcceptMilli) {
        failed_ = false;
        offsetOk_ = true;
        return {};
    }
    // For example, d = 400 with a present offset of -10000 gives -9600, which is sent; offsetOk_
    // stays false, so the next sample is checked against the new offset the caller passes.
    const long long offset = d + currentOffset;
    if (!ValidExtendedOffset(offset)) {
        failed_ = true;
        offsetOk_ = true;
        return {};
    }
    ++iterations_;
    return {PressureAction::Kind::kSendOffset, 0, static_cast<std::int16_t>(offset)};
}

ZeroPressureRun::ZeroPressureRun(PressureWords words, bool extendedHead, int currentOffset)
    : words_(words), extended_(extendedHead), currentOffset_(currentOffset) {}

bool ZeroPressureRun::CanStart() const { return PressureScale(words_) > 0.0; }

ZeroPressureAction ZeroPressureRun::Fail(std::string reason) const {
    ZeroPressureAction action;
    action.kind = ZeroPressureAction::Kind::kFail;
    action.reason = std::move(reason);
    return action;
}

ZeroPressureAction ZeroPressureRun::OnNoReading() const { return Fail(kNoPressureData); }

ZeroPressureAction ZeroPressureRun::OnReading(double pressure) {
    const double s = PressureScale(words_);
    if (s <= 0.0) return Fail(kNoScale);
    if (pressure > 0.0) return Finish(pressure);
    // The sensor gives no negative values: raise its zero and read again.
    if (++iteration_ >= kMaxZeroPressureIterations) return Fail(kStillZero);
    // Each retry lowers A0 by one metre's worth; with a scale of 2048 that is 2000 counts.
    const auto a0 = ToUnsignedWord(words_.a0 - kMilli * kCountsPerScale / s);
    if (!a0) return Fail(kA0OutOfRange);
    words_.a0 = *a0;
    ZeroPressureAction action;
    action.kind = ZeroPressureAction::Kind::kRetryWithA0;
    action.a0 = *a0;
    return action;
}

ZeroPressureAction ZeroPressureRun::Finish(double pressure) {
    const double s = PressureScale(words_);
    const double target = EffectiveTarget(0.0);
    const double error = (target - pressure) * kMilli;
    ZeroPressureAction action;
    if (extended_) {
        const long long d = math::RoundHalfAway(error);
        if (std::llabs(d) >= kSignedWordLimit) return Fail(kOffsetTooLarge);
        // This is set before the acceptance test, so an accepted run also reports how far off it
        // was.
        action.differenceMetres = error / kMilli;
        // Unlike the interactive run, a difference of exactly 100 mdbar is still accepted here.
        if (std::llabs(d) <= kExtendedAcceptMilli) {
            action.kind = ZeroPressureAction::Kind::kAccept;
            return action;
        }
        const long long offset = d + currentOffset_;
        if (!ValidExtendedOffset(offset)) return Fail(kInvalidPressureOffset);
        action.kind = ZeroPressureAction::Kind::kSendOffset;
        action.offset = static_cast<std::int16_t>(offset);
        return action;
    }
    // The error is already in mdbar, so reading 0.5 with scale 2048 gives error -499 and exact =
    // A0 + 998.
    const double exact = words_.a0 - error * kCountsPerScale / s;
    const auto a0 = ToUnsignedWord(exact);
    if (!a0) return Fail(kA0OutOfRange);
    // What rounding A0 leaves of the correction, in metres.
    const double remaining = target - (pressure * kMilli * kCountsPerScale / s + *a0 - exact) /
                                          kMilli * s / kCountsPerScale;
    // The comparison is negated so that a non-finite value also fails.
    if (!(std::fabs(remaining) < kZeroRunTolerance)) return Fail(kDifferenceTooLarge);
    action.kind = ZeroPressureAction::Kind::kWriteA0;
    action.a0 = *a0;
    action.differenceMetres = remaining;
    words_.a0 = *a0;
    return action;
}

}  // namespace hydrel::calib
