#pragma once
// The line settings of a serial port expressed as termios flags for a raw, binary line.

#include <termios.h>

#include <cstdint>
#include <optional>

#include "platform/byte_stream.h"

namespace hydrel::platform {

// The termios speed constant of a standard rate; none for rates that need a custom divisor
// (600000, 1200000 and 1250000 Bd among them).
std::optional<speed_t> StandardSpeed(std::uint32_t baudRate);

// Turns `tio` (as read from the port) into a raw binary line with the given settings: no
// echo, no line editing, no character translation, parity not checked, reads that return at
// once. A rate without a speed constant is left for the caller to set as a custom rate.
// Returns false (errno EINVAL) for a code it does not know.
bool MakeRawTermios(termios* tio, const LineSettings& settings);

}  // namespace hydrel::platform
