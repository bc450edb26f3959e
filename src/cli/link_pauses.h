#pragma once
// How the instrument links of hydrel-cli's commands wait out their settling pauses (the
// instrument's time to wake, to leave a measurement, to take a new line speed). The program
// sleeps them whole; a program that runs the commands against an instrument that settles at
// once (the simulated one) may cut them short.

#include <cstdint>
#include <functional>

namespace hydrel::cli {

using Sleeper = std::function<void(std::uint32_t milliseconds)>;

// The sleeper every instrument command's link gets from now on; empty: whole pauses.
void SetLinkSleeper(Sleeper sleeper);
const Sleeper& LinkSleeper();

}  // namespace hydrel::cli
