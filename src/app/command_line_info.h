#pragma once
// The program's start-up switches (a switch is the text after "/" or "-"; any other argument
// is the file to open) and the schedule of the automatic start they can ask for.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace hydrel::app {

// Record selection of the ".pcf" file of the "c" switch.
inline constexpr unsigned kPcfHardware = 1;
inline constexpr unsigned kPcfHead = 2;
inline constexpr unsigned kPcfUser = 4;

class CCmdLineInfo {
public:
    // Takes every argument after the program name.
    void Parse(std::span<const std::string> args);
    // One switch, without its "/" or "-".
    void ParseSwitch(std::string_view text);

    // An exact option flag given (lower case: "prod", "nip", "fs", "so", "da", ...).
    bool Has(std::string_view flag) const { return flags_.count(std::string(flag)) != 0; }

    std::string fileName;
    bool noVersionCheck = false;  // "x...": version differences only warn
    bool testOption = false;      // "test:a,b,c"
    int testValues[3] = {1000, 1, 1000};
    bool acousticModemLink = false;   // "am[n]"
    bool tmOption = false;            // "tm[n]"
    int amValue = 30;                 // shared by "am" and "tm"
    std::string planningOptionA;      // "a..."
    bool hOption = false;             // "h...": the planning page's "4 Hz" box
    std::string planningOptionH;      // "h..."
    bool listenOnly = false;          // "l..."
    unsigned pcfRecords = 0;          // "c[phu]": records of the ".pcf" file, 0 none
    int autoStartMinutes = 0;         // "s[n]" / "r[n]": 1-59, 0 without automatic start
    bool setClockAtStart = false;     // "t..."
    bool startWithRecorder = false;   // "d..."
    bool startDiskRecording = false;  // "f..."
    bool pcOption = false;            // "pc[n]"
    int pcValue = 0;
    bool pOption = false;                     // "p<name>"
    std::string pName;                        // the name up to its first "."
    std::uint32_t receiveBufferBytes = 8192;  // "b[n]"
    bool wsOption = false;                    // "ws[n]"
    int wsValue = 0;

private:
    std::set<std::string> flags_;
};

// Seconds from a wall-clock time (minute and second of the hour) until the automatic start
// first fires: 5 seconds before the next whole multiple of `everyMinutes` of the hour, or 55
// seconds after that moment when it is less than 5 seconds away.
int AutoStartDelaySeconds(int everyMinutes, int minute, int second);

}  // namespace hydrel::app
