/*
 * Builds the port list by scanning sysfs class/tty. It keeps names made of a known serial prefix
 * followed by a number that also have a device link. It sorts them naturally and turns each into a
 * /dev path. NaturalLess splits a name at its trailing digits, compares the text part first and
 * then the number by value. It falls back to plain string order so the sort stays strict when
 * values tie, as for ttyS01 and ttyS1.
 */
#include "platform/port_discovery.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace hydrel::platform {
namespace {

// Kernel names of serial ports: built-in UARTs, USB serial adapters, USB modems (CDC ACM).
constexpr std::array<std::string_view, 3> kSerialPrefixes = {"ttyS", "ttyUSB", "ttyACM"};
constexpr std::string_view kDeviceFolder = "/dev/";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits "ttyUSB12" into "ttyUSB" and "12".
std::pair<std::string_view, std::string_view> SplitNumber(std::string_view name) {
    // Walks back over trailing digits. "ttyUSB12" splits at 6, a name without trailing digits
    // gives an empty number, and "12" gives an empty prefix.
    std::size_t start = name.size();
    while (start > 0 && IsDigit(name[start - 1])) --start;
    return {name.substr(0, start), name.substr(start)};
}

// Compares two digit strings by value, whatever their length.
int CompareNumbers(std::string_view left, std::string_view right) {
    // Leading zeros are dropped so that length decides magnitude. "010" becomes "10", and "000"
    // becomes empty, which compares as the smallest value.
    const auto trim = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    left = trim(left);
    right = trim(right);
    if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

bool IsSerialName(std::string_view name) {
    const auto [prefix, number] = SplitNumber(name);
    // A number is required. "ttyS" alone and "ttyS1x" (whose trailing part is not digits) both
    // give an empty number and are rejected.
    return !number.empty() && std::find(kSerialPrefixes.begin(), kSerialPrefixes.end(), prefix) !=
                                  kSerialPrefixes.end();
}

// Virtual terminals and pseudo-terminals have no device link; hardware ports do.
bool HasDeviceLink(const std::filesystem::path& ttyEntry) {
    std::error_code error;
    // symlink_status does not follow the link, so a dangling device link still counts as present.
    const auto status = std::filesystem::symlink_status(ttyEntry / "device", error);
    return !error && std::filesystem::exists(status);
}

}  // namespace

bool NaturalLess(std::string_view left, std::string_view right) {
    const auto [leftText, leftNumber] = SplitNumber(left);
    const auto [rightText, rightNumber] = SplitNumber(right);
    if (const int text = leftText.compare(rightText); text != 0) return text < 0;
    if (const int number = CompareNumbers(leftNumber, rightNumber); number != 0) {
        return number < 0;
    }
    return left < right;
}

std::vector<std::string> ListSerialPorts(const std::filesystem::path& sysfsRoot) {
    std::vector<std::string> names;
    std::error_code error;
    // Stepped with error codes: a folder that vanishes while it is read ends the list.
    for (std::filesystem::directory_iterator it(sysfsRoot / "class/tty", error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (IsSerialName(name) && HasDeviceLink(it->path())) names.push_back(name);
    }
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(std::string(kDeviceFolder) + name);
    return paths;
}

bool FtdiDriverPresent(const std::filesystem::path& sysfsRoot) {
    std::error_code error;
    // Any error, such as a missing sysfs tree, reads as the driver being absent.
    return std::filesystem::is_directory(sysfsRoot / "bus/usb-serial/drivers/ftdi_sio", error);
}

}  // namespace hydrel::platform
