#pragma once
// The sweep of a time chart: how many points the time span holds, where the next value goes,
// and the wrap back to the left edge. Time spans are bounded so that no setting can make the
// preallocated point arrays explode.

#include <optional>

namespace hydrel::ui {

inline constexpr unsigned kMinTimeSpan = 1;      // s
inline constexpr unsigned kMaxTimeSpan = 86400;  // s, one day
inline constexpr unsigned kMaxSweepPoints = 1000000;
inline constexpr unsigned kDefaultTimeSpan = 30;

// A time span from the settings or a dialog, held within 1 s to one day.
unsigned BoundedTimeSpan(long long seconds);

// Points per second of the sweep for the plan: one per measurement interval (at least 1 s),
// one a second with raw magnetometer output, four times as many in 4 Hz mode, and 16 in
// sensors-only mode (measurement-mode word 0).
double SweepPointsPerSecond(double measurementInterval, bool rawMagnetometer, bool fourHz,
                            unsigned measurementMode);

// The time span that a Scaling entry gives: at least four measurement intervals.
unsigned ScalingTimeSpan(long long entered, double measurementInterval);

class Sweep {
public:
    // Sets the span and density; the write index goes back to 0.
    void Configure(unsigned timeSpan, double pointsPerSecond);
    unsigned TimeSpan() const { return timeSpan_; }
    double PointsPerSecond() const { return pointsPerSecond_; }
    unsigned Points() const { return points_; }
    unsigned WriteIndex() const { return writeIndex_; }

    // The index the next value goes to, wrapping to 0 after the last point; nothing while
    // frozen. Call Advanced after writing it.
    std::optional<unsigned> NextIndex();
    void Advanced() { ++writeIndex_; }
    double XOf(unsigned index) const { return index / pointsPerSecond_; }
    void Restart() { writeIndex_ = 0; }

    bool frozen = false;
    bool allFrozen = false;

private:
    unsigned timeSpan_ = 60;
    double pointsPerSecond_ = 1.0;
    unsigned points_ = 60;
    unsigned writeIndex_ = 0;
};

}  // namespace hydrel::ui
