/*
 * Parse sends each argument beginning with "/" or "-" to ParseSwitch without that sign, and keeps
 * the first other argument as fileName, ignoring later ones. ParseSwitch lowercases the switch and
 * tries its tests in a fixed order, so longer prefixes and exact flags must stay ahead of the
 * single letters they start with ("am" before "a", "da" before "d", "pc" before "p"). The first
 * match sets fields or flags_, and a switch that matches nothing is ignored. AutoStartDelaySeconds
 * turns the "s"/"r" interval into a first wait.
 */
#include "app/command_line_info.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace hydrel::app {
namespace {

constexpr std::uint32_t kDefaultBufferBytes = 8192;
constexpr std::uint32_t kLargeBufferBytes = 65536;
// A "b" value below 65 (kB) gives 64 KiB instead of that size.
constexpr int kSmallestBufferKb = 65;
constexpr int kLongestScheduleMinutes = 59;
constexpr int kSmallestWsValue = 64;
constexpr int kLeadSeconds = 5;

// Exact switches that are only option flags here.
constexpr std::array<std::string_view, 20> kExactFlags = {
    "aw", "imu", "prod", "nip", "diag", "beta", "dvl", "qw208", "dist", "ss",
    "rs", "fs",  "so",   "da",  "do",   "dh",   "b4",  "wl",    "mag",  "wp"};

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The unsigned char parameter keeps negative char values away from std::tolower.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The leading whole number of `text`, if any.
bool LeadingNumber(std::string_view text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // False when no digit starts the text or the number overflows int; a leading minus is read, so
    // "am-3" yields -3.
    return ec == std::errc() && end != text.data();
}

}  // namespace

void CCmdLineInfo::Parse(std::span<const std::string> args) {
    for (const std::string& arg : args) {
        if (!arg.empty() && (arg.front() == '/' || arg.front() == '-'))
            ParseSwitch(std::string_view(arg).substr(1));
        else if (fileName.empty())
            fileName = arg;
    }
}

void CCmdLineInfo::ParseSwitch(std::string_view text) {
    const std::string s = Lower(text);
    int n = 0;
    if (StartsWith(s, "x")) {
        noVersionCheck = true;
    } else if (StartsWith(s, "test:")) {
        int a = 0, b = 0, c = 0;
        // Needs all three numbers: "test:5,6" leaves testOption and the defaults untouched.
        if (std::sscanf(s.c_str() + 5, "%d,%d,%d", &a, &b, &c) == 3) {
            testOption = true;
            testValues[0] = a;
            testValues[1] = b;
            testValues[2] = c;
        }
    } else if (s == "aw") {
        flags_.insert(s);
    } else if (StartsWith(s, "am")) {
        acousticModemLink = true;
        // "am" alone keeps amValue at 30; "am0" and "am1" give 1, and "am45" gives 45.
        if (LeadingNumber(std::string_view(s).substr(2), n)) amValue = n < 2 ? 1 : n;
    } else if (StartsWith(s, "a")) {
        planningOptionA = std::string(text.substr(1));
    } else if (StartsWith(s, "z")) {
        // ignored
    } else if (std::find(kExactFlags.begin(), kExactFlags.end(), s) != kExactFlags.end()) {
        flags_.insert(s);
    } else if (StartsWith(s, "tm")) {
        tmOption = true;
        if (LeadingNumber(std::string_view(s).substr(2), n)) amValue = n < 2 ? 1 : n;
    } else if (StartsWith(s, "h")) {
        hOption = true;
        planningOptionH = std::string(text.substr(1));
    } else if (StartsWith(s, "l")) {
        listenOnly = true;
    } else if (StartsWith(s, "c") && s.find_first_not_of("phu", 1) == std::string::npos) {
        unsigned records = 0;
        for (const char c : std::string_view(s).substr(1))
            records |= c == 'p' ? kPcfHardware : c == 'h' ? kPcfHead : kPcfUser;
        // "cph" gives 1|2 = 3, and a bare "c" selects all three records. "cx" fails the letter
        // test and matches nothing later, so it is ignored.
        pcfRecords = records ? records : kPcfHardware | kPcfHead | kPcfUser;
    } else if (StartsWith(s, "s") || StartsWith(s, "r")) {
        n = 0;
        LeadingNumber(std::string_view(s).substr(1), n);
        // "s" gives 1, "s15" gives 15, and "s90" is held at 59.
        autoStartMinutes = n < 2 ? 1 : std::min(n, kLongestScheduleMinutes);
    } else if (StartsWith(s, "t")) {
        setClockAtStart = true;
    } else if (StartsWith(s, "d")) {
        startWithRecorder = true;
    } else if (StartsWith(s, "f")) {
        startDiskRecording = true;
    } else if (StartsWith(s, "pc")) {
        pcOption = true;
        n = 0;
        LeadingNumber(std::string_view(s).substr(2), n);
        pcValue = n < 1 ? 0 : n;
    } else if (StartsWith(s, "p")) {
        pOption = true;
        const std::string_view name = text.substr(1);
        pName = std::string(name.substr(0, name.find('.')));
    } else if (StartsWith(s, "b")) {
        if (LeadingNumber(std::string_view(s).substr(1), n))
            receiveBufferBytes =
                n < kSmallestBufferKb ? kLargeBufferBytes : static_cast<std::uint32_t>(n) * 1024u;
        else
            receiveBufferBytes = kDefaultBufferBytes;
    } else if (s == "eb") {
        flags_.insert(s);
    } else if (StartsWith(s, "ws")) {
        // A bare "ws" sets the option and leaves wsValue as it is; "ws10" is below 64 and changes
        // nothing.
        if (s.size() == 2) {
            wsOption = true;
        } else if (LeadingNumber(std::string_view(s).substr(2), n) && n >= kSmallestWsValue) {
            wsOption = true;
            wsValue = n;
        }
    }
}

int AutoStartDelaySeconds(int everyMinutes, int minute, int second) {
    const int n = std::clamp(everyMinutes, 1, kLongestScheduleMinutes);
    // Every 15 minutes at 10:07:30: toBoundary = (15 - 7) * 60 - 30 = 450, so the delay is 445. At
    // 10:14:57 toBoundary is 3 and the delay is -2, so 58 is returned. On a boundary itself,
    // minute % n is 0 and the next boundary is taken.
    const int toBoundary = (n - minute % n) * 60 - second;
    const int delay = toBoundary - kLeadSeconds;
    return delay < 0 ? toBoundary + 55 : delay;
}

}  // namespace hydrel::app
