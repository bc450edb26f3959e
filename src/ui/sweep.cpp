/*
 * Sizes and steps the ring of points that a time chart writes into. Configure bounds the span and
 * derives the point count from span times density, clamped to 1..kMaxSweepPoints, then resets the
 * write index. NextIndex hands out indexes that wrap to 0, and the caller calls Advanced after
 * each write.
 */
#include "ui/sweep.h"

#include <algorithm>
#include <cmath>

namespace hydrel::ui {

namespace {
constexpr double kSensorsOnlyPointsPerSecond = 16.0;
constexpr double kFourHzFactor = 4.0;
constexpr double kScalingIntervals = 4.0;
}  // namespace

unsigned BoundedTimeSpan(long long seconds) {
    return static_cast<unsigned>(std::clamp<long long>(seconds, kMinTimeSpan, kMaxTimeSpan));
}

double SweepPointsPerSecond(double measurementInterval, bool rawMagnetometer, bool fourHz,
                            unsigned measurementMode) {
    // Mode 0 ignores every other argument.
    if (measurementMode == 0) return kSensorsOnlyPointsPerSecond;
    // Example: an interval of 2 s gives 0.5 points a second, and 2 in 4 Hz mode.
    double perSecond = rawMagnetometer ? 1.0 : 1.0 / std::max(measurementInterval, 1.0);
    if (fourHz) perSecond *= kFourHzFactor;
    return perSecond;
}

unsigned ScalingTimeSpan(long long entered, double measurementInterval) {
    // Example: an interval of 2.5 s gives a minimum of 10, so an entry of 5 becomes 10.
    const double minimum = std::ceil(kScalingIntervals * std::max(measurementInterval, 0.0));
    return BoundedTimeSpan(std::max(entered, static_cast<long long>(minimum)));
}

void Sweep::Configure(unsigned timeSpan, double pointsPerSecond) {
    timeSpan_ = BoundedTimeSpan(timeSpan);
    // A density of zero, below zero or NaN falls back to 1, so XOf never divides by zero.
    pointsPerSecond_ = pointsPerSecond > 0.0 ? pointsPerSecond : 1.0;
    // Example: 30 s at 0.5 a second gives 15 points; 86400 s at 16 gives 1382400, clamped to
    // 1000000.
    const double points = std::floor(timeSpan_ * pointsPerSecond_);
    points_ = static_cast<unsigned>(std::clamp(points, 1.0, double{kMaxSweepPoints}));
    writeIndex_ = 0;
}

std::optional<unsigned> Sweep::NextIndex() {
    if (frozen || allFrozen) return std::nullopt;
    if (writeIndex_ >= points_) writeIndex_ = 0;
    return writeIndex_;
}

}  // namespace hydrel::ui
