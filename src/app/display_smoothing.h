#pragma once
// The smoothing of displayed values: each new value is weighed against the value shown before,
// with weights from the `TimeConst` setting (seconds) and the plan's measurement interval, so
// that the display follows over about one time constant whatever the interval.

namespace hydrel::app {

struct SmoothingWeights {
    double previous = 0.0;  // weight of the value shown before
    double next = 1.0;      // weight of the new value
};

// With c = timeConst / max(interval, 1) truncated to a whole number, the previous value weighs
// (c - 1) / c when c is 2 or more, else nothing (each value shown as it comes); the new value
// weighs the rest.
SmoothingWeights SmoothingWeightsFor(double timeConst, int measurementInterval);

}  // namespace hydrel::app
