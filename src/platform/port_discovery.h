#pragma once
// The serial ports of this computer, as the port lists offer them: the tty devices that are
// backed by hardware (built-in UARTs, USB serial adapters, USB modems), named by their device
// path and sorted by kind and number (/dev/ttyS2 before /dev/ttyS10).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hydrel::platform {

// Device paths of the serial ports found under `sysfsRoot`/class/tty.
std::vector<std::string> ListSerialPorts(const std::filesystem::path& sysfsRoot = "/sys");

// True when the kernel's FTDI USB serial driver is there: such adapters offer the high
// rates 600000 and 1200000 Bd and the latency timer.
bool FtdiDriverPresent(const std::filesystem::path& sysfsRoot = "/sys");

// Natural order of device names: by the text before the trailing number, then by that number.
bool NaturalLess(std::string_view left, std::string_view right);

}  // namespace hydrel::platform
