#pragma once
// The link's pauses for runs against a simulated instrument, which settles at once.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace hydrel::link::test {

// Settling pauses of the link (up to a second each) are cut short; the pauses that shape what
// the instrument sees (the split "II", the soft-break gap) are kept.
inline void ShortSleep(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(ms, 120)));
}

}  // namespace hydrel::link::test
