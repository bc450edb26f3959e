#pragma once
// The latency timer of FTDI USB serial adapters: how long the adapter holds received bytes
// before passing a short packet to the computer. A short timer speeds up the instrument's
// question-and-answer traffic. The kernel's ftdi_sio driver offers it as a sysfs file that
// normally only root may write.

#include <filesystem>
#include <string>
#include <string_view>

namespace hydrel::platform {

// The range the adapter accepts, in milliseconds.
inline constexpr int kLatencyMinimumMs = 1;
inline constexpr int kLatencyMaximumMs = 255;

enum class LatencyOutcome {
    kSet,      // written
    kNotFtdi,  // the port is no FTDI adapter: there is no timer to set
    kRefused,  // no right to write it (a udev rule can grant that); the port works all the same
    kFailed,   // the device or the sysfs file could not be used
};

struct LatencyResult {
    LatencyOutcome outcome = LatencyOutcome::kFailed;
    int error = 0;  // errno of kRefused and kFailed
};

// True for kernel names of USB serial ports: "ttyUSB" followed by decimal digits only.
bool IsUsbSerialName(std::string_view name);

int ClampLatency(int latencyMs);

// The outcome of a failure with `error`: no right to write is kRefused, the rest kFailed.
LatencyResult LatencyFailure(int error);

// Writes the latency (clamped to the adapter's range) for the port at `devicePath`. The path
// is resolved first and only its kernel name is used to reach the fixed sysfs file of that
// device, so no name can steer the write anywhere else.
LatencyResult WriteLatencyTimer(const std::string& devicePath, int latencyMs,
                                const std::filesystem::path& sysfsRoot = "/sys");

}  // namespace hydrel::platform
