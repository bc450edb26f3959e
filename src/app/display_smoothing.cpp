#include "app/display_smoothing.h"

#include <algorithm>
#include <cmath>

namespace hydrel::app {

SmoothingWeights SmoothingWeightsFor(double timeConst, int measurementInterval) {
    const double interval = std::max(measurementInterval, 1);
    // A time constant that is no number smooths nothing.
    const double ratio = std::isfinite(timeConst) ? std::trunc(timeConst / interval) : 0.0;
    if (ratio < 2.0) return {};
    const double previous = (ratio - 1.0) / ratio;
    return {previous, 1.0 - previous};
}

}  // namespace hydrel::app
