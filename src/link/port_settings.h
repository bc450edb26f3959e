#pragma once
// The value rules of the two serial port forms, apart from their widgets: the "Communication"
// form of the instrument port and the "Port" page of an auxiliary device. Each form is opened
// from the settings it edits and the computer's ports, shows lists with a selected entry (or
// none), and on OK gives the settings back; a widget layer only displays these values.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"

namespace hydrel::link {

// Rates of the "Communication" form, in the order the lists show them. The first 10 are the
// standard rates; the next two need the high-rate USB serial adapter driver. 1250000 is in
// the table for the instrument's sake but never offered.
inline constexpr std::array<std::uint32_t, 13> kCommBaudRates{
    300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 600000, 1200000, 1250000};
inline constexpr std::size_t kStandardRateCount = 10;
inline constexpr std::size_t kHighRateCount = 12;

// Rates of an auxiliary device's "Port" page.
inline constexpr std::array<std::uint32_t, 10> kPortBaudRates{300,  600,   1200,  2400,  4800,
                                                              9600, 19200, 38400, 57600, 115200};

// Ranges of the form's numbers: the time-out in seconds, and the adapter's latency timer.
inline constexpr int kTimeoutMinimumS = 1;
inline constexpr int kTimeoutMaximumS = 3600;
inline constexpr int kLatencyMinimumMs = 1;
inline constexpr int kLatencyMaximumMs = 255;

// A drop-down list: its entries, the selected one (none: -1) and whether it can be changed.
struct ComboState {
    std::vector<std::string> items;
    int selected = -1;
    bool enabled = true;
};

// The instrument port settings the "Communication" form edits.
struct CommSettings {
    std::string portName;
    std::uint32_t baudRate = 9600;
    std::uint32_t upgradeBaudRate = 115200;  // recorder transfers and firmware upgrades
    int timeoutS = 1;
    int latencyMs = 16;
    bool baudSearch = true;
    bool hardBreak = false;  // on: wake-up by hardware break, off: soft break
    bool rts = false;
    bool sdCard = false;
};

// What the form depends on besides the settings.
struct CommFormEnvironment {
    std::vector<std::string> ports;  // the computer's serial ports, in list order
    bool highRateDriver = false;     // the USB serial adapter driver with high rates is there
    bool allRates = false;           // the program's "x" switch: high rates for the line too
    bool locked = false;             // a call is up or online collection runs
};

struct CommForm {
    ComboState port;
    ComboState baudRate;
    ComboState upgradeBaudRate;
    // The rates behind the entries of the two rate lists.
    std::vector<std::uint32_t> baudRates;
    std::vector<std::uint32_t> upgradeBaudRates;
    int timeoutS = 1;
    int latencyMs = 16;
    bool baudSearch = true;
    bool hardBreak = false;
    bool rts = false;
    bool sdCard = false;
    bool latencyVisible = false;
    bool rtsVisible = false;     // always hidden
    bool sdCardVisible = false;  // always hidden
};

// The rate lists: the upgrade list offers the high rates when the driver is there, the line
// list only with the "x" switch as well.
std::vector<std::uint32_t> CommBaudRates(const CommFormEnvironment& environment);
std::vector<std::uint32_t> CommUpgradeBaudRates(const CommFormEnvironment& environment);

CommForm OpenCommForm(const CommSettings& settings, const CommFormEnvironment& environment);

// Takes the form's values into `settings`. A list without a selection keeps the setting it
// had. A number out of its range refuses the form with the range message, leaving `settings`
// as they were.
bool AcceptCommForm(const CommForm& form, CommSettings& settings, std::string* message);

// "Please enter an integer between %d and %d."
std::string RangeMessage(int lowest, int highest);

// --- "Port" page of an auxiliary device -------------------------------------------------------

inline constexpr std::size_t kPortNameMaxLength = 19;
inline constexpr int kLowestDataBits = 5;

// The port settings record of an auxiliary device. Parity, stop bits and flow control hold
// the codes of the port's line settings (platform::kParity..., kStopBits..., kFlow...).
struct PortSettingsRecord {
    std::string portName;
    std::uint32_t baudRate = 9600;
    std::uint8_t dataBits = 8;
    std::uint8_t parity = platform::kParityNone;
    std::uint8_t stopBits = platform::kStopBitsOne;
    std::uint8_t flowControl = platform::kFlowNone;
    bool operator==(const PortSettingsRecord&) const = default;
};

struct PortPage {
    ComboState port;
    ComboState baudRate;
    ComboState dataBits;
    ComboState parity;  // "None", "Even", "Odd", "Mark", "Space"
    ComboState stopBits;
    ComboState flowControl;
};

// The parity list shows None, Even, Odd, Mark, Space; the port's codes run none, odd, even,
// mark, space. These map a list position to the code and back (-1 / none for unknown ones).
std::optional<std::uint8_t> ParityCodeAt(int position);
int ParityPosition(std::uint8_t code);

PortPage OpenPortPage(const PortSettingsRecord& record, const std::vector<std::string>& ports);
// Takes the page's values into `record`; a list without a selection keeps its value.
void AcceptPortPage(const PortPage& page, PortSettingsRecord& record);

// --- Discovery --------------------------------------------------------------------------------

// The computer's serial ports in list order (empty when none can be found).
std::vector<std::string> GetSerialPortList(const std::filesystem::path& sysfsRoot = "/sys");

}  // namespace hydrel::link
