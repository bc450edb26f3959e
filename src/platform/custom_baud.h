#pragma once
// Rates without a termios speed constant (600000, 1200000 and 1250000 Bd of the USB serial
// adapters) are set through the kernel's termios2 interface with a free baud value.

#include <cstdint>

namespace hydrel::platform {

// Sets input and output rate of the open serial port `fd` to `baudRate`, leaving every other
// setting as it is. False with errno set when the port refuses.
bool SetCustomBaudRate(int fd, std::uint32_t baudRate);

}  // namespace hydrel::platform
