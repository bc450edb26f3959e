/*
 * Sets the FTDI latency timer of a serial port. It resolves the device path to its kernel name,
 * checks that name and the driver bound to it, and then writes the clamped value into that
 * device's sysfs file. Every outcome comes back as a LatencyResult. A port that is not named
 * ttyUSB<digits> or is not bound to ftdi_sio yields kNotFtdi with no write attempted. Other
 * failures are classified from errno by LatencyFailure.
 */
#include "platform/latency_timer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <system_error>

namespace hydrel::platform {
namespace {

constexpr std::string_view kUsbSerialPrefix = "ttyUSB";
constexpr std::string_view kFtdiDriver = "ftdi_sio";

// The driver bound to the kernel device `name`, from the device's driver link.
std::string DriverOf(const std::filesystem::path& sysfsRoot, const std::string& name) {
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink(sysfsRoot / "class/tty" / name / "device/driver", error);
    // A missing link (no driver bound, or no such device) gives an empty name, which never equals
    // kFtdiDriver.
    return error ? std::string() : target.filename().string();
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried. A zero return ends the loop as a failure, so it cannot
        // spin.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

bool IsUsbSerialName(std::string_view name) {
    // At least one character must follow the prefix, so "ttyUSB" fails. "ttyUSB0" and "ttyUSB12"
    // pass, and "ttyUSB1a" fails on the digit check.
    if (name.size() <= kUsbSerialPrefix.size() ||
        name.substr(0, kUsbSerialPrefix.size()) != kUsbSerialPrefix) {
        return false;
    }
    const std::string_view digits = name.substr(kUsbSerialPrefix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

LatencyResult LatencyFailure(int error) {
    // EACCES, EPERM and EROFS mean the write was not allowed. Any other errno, 0 included, is
    // kFailed.
    const bool refused = error == EACCES || error == EPERM || error == EROFS;
    return {refused ? LatencyOutcome::kRefused : LatencyOutcome::kFailed, error};
}

int ClampLatency(int latencyMs) {
    // For example 0 becomes 1, 16 stays 16 and 300 becomes 255.
    return std::clamp(latencyMs, kLatencyMinimumMs, kLatencyMaximumMs);
}

LatencyResult WriteLatencyTimer(const std::string& devicePath, int latencyMs,
                                const std::filesystem::path& sysfsRoot) {
    char resolved[PATH_MAX];
    // Links are resolved first, so a symlink to /dev/ttyUSB0 yields the kernel name ttyUSB0.
    if (::realpath(devicePath.c_str(), resolved) == nullptr) return LatencyFailure(errno);
    const std::string name = std::filesystem::path(resolved).filename().string();
    if (!IsUsbSerialName(name) || DriverOf(sysfsRoot, name) != kFtdiDriver) {
        return {LatencyOutcome::kNotFtdi, 0};
    }
    const auto file = sysfsRoot / "bus/usb-serial/devices" / name / "latency_timer";
    // O_NOFOLLOW refuses a link placed where the final sysfs file should be.
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return LatencyFailure(errno);
    const bool written = WriteAll(fd, std::to_string(ClampLatency(latencyMs)) + "\n");
    // errno is saved before close can overwrite it, so a failed write reports its own error. A
    // write failure also takes precedence over a close failure.
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return LatencyFailure(error);
    if (!closed) return LatencyFailure(errno);
    return {LatencyOutcome::kSet, 0};
}

}  // namespace hydrel::platform
