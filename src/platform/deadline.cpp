/*
 * Turns a Deadline into the millisecond count poll() takes, with -1 meaning wait without limit.
 */
#include "platform/deadline.h"

#include <algorithm>
#include <limits>

namespace hydrel::platform {

int Deadline::PollTimeoutMs() const {
    if (never_) return -1;
    const auto left = when_ - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    // Rounded up so that 0.2 ms left gives 1, not 0, which poll() would treat as an immediate
    // return.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max()));
}

}  // namespace hydrel::platform
