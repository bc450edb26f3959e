/*
 * Builds the two serial-port forms as plain list states and reads them back into settings. An Open
 * function turns stored settings and the computer's port list into ComboState lists, each with a
 * selected position or -1. The matching Accept function copies selections and numbers back, and a
 * list without a valid selection leaves its setting as it was. Rate lists keep their rate vectors
 * beside the display strings, so a selected position maps back to a number. Parity goes through a
 * position-to-code table, while stop bits and flow control use the position itself as the code.
 */
#include "link/port_settings.h"

#include <algorithm>
#include <cstdio>

#include "platform/port_discovery.h"

namespace hydrel::link {
namespace {

// The parity list's positions: None, Even, Odd, Mark, Space.
constexpr std::array<std::uint8_t, 5> kParityCodeByPosition{
    platform::kParityNone, platform::kParityEven, platform::kParityOdd, platform::kParityMark,
    platform::kParitySpace};
// Indexed in step with kParityCodeByPosition: position 1 shows "Even" and stands for
// platform::kParityEven.
constexpr std::array<std::string_view, 5> kParityNames{"None", "Even", "Odd", "Mark", "Space"};
// Position is data bits minus kLowestDataBits: 8 bits is position 3, "8".
constexpr std::array<std::string_view, 4> kDataBitNames{"5", "6", "7", "8"};
// Stop-bit and flow-control lists: the position is the port's code.
constexpr std::array<std::string_view, 3> kStopBitNames{"1", "1.5", "2"};
constexpr std::array<std::string_view, 3> kFlowControlNames{"Xon/Xoff", "Hardware", "None"};

template <typename Range, typename Value>
int PositionOf(const Range& range, const Value& value) {
    // Linear search that returns the first match's index, or -1 when absent. With {300, 600, 1200}
    // and 600 it returns 1; a duplicate value resolves to its first position.
    const auto it = std::find(std::begin(range), std::end(range), value);
    return it == std::end(range) ? -1 : static_cast<int>(it - std::begin(range));
}

// Entries are the decimal text of each rate. A current rate the list does not offer gives -1:
// 1250000 sits in kCommBaudRates but lies past both counts, so it never matches.
ComboState RateCombo(const std::vector<std::uint32_t>& rates, std::uint32_t current) {
    ComboState combo;
    for (const std::uint32_t rate : rates) combo.items.push_back(std::to_string(rate));
    combo.selected = PositionOf(rates, current);
    return combo;
}

template <std::size_t N>
ComboState NameCombo(const std::array<std::string_view, N>& names, int selected) {
    ComboState combo;
    for (const std::string_view name : names) combo.items.emplace_back(name);
    combo.selected = selected >= 0 && selected < static_cast<int>(N) ? selected : -1;
    return combo;
}

// The items are a copy of the port list, so the selected index also indexes `ports`.
ComboState PortCombo(const std::vector<std::string>& ports, const std::string& current) {
    ComboState combo;
    combo.items = ports;
    // Exact match, case and all: a port that has gone leaves the list without a selection.
    combo.selected = PositionOf(ports, current);
    return combo;
}

// The caller passes the count of the table the selection will index (for example form.baudRates),
// which may differ from the displayed items.
bool Selected(const ComboState& combo, std::size_t count) {
    return combo.selected >= 0 && static_cast<std::size_t>(combo.selected) < count;
}

}  // namespace

// The longest result (two 11-character negatives) is 60 characters plus the terminator, within the
// 64-byte buffer.
std::string RangeMessage(int lowest, int highest) {
    char text[64];
    std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", lowest, highest);
    return text;
}

// Gives the first 12 rates (up to 1200000) with the high-rate driver, else the first 10 (300 to
// 115200).
std::vector<std::uint32_t> CommUpgradeBaudRates(const CommFormEnvironment& environment) {
    const std::size_t count = environment.highRateDriver ? kHighRateCount : kStandardRateCount;
    return {kCommBaudRates.begin(), kCommBaudRates.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<std::uint32_t> CommBaudRates(const CommFormEnvironment& environment) {
    // The line list gets the high rates only when both allRates and the driver are present; with
    // the driver alone it stays at the 10 standard rates.
    if (environment.allRates) return CommUpgradeBaudRates(environment);
    return {kCommBaudRates.begin(),
            kCommBaudRates.begin() + static_cast<std::ptrdiff_t>(kStandardRateCount)};
}

CommForm OpenCommForm(const CommSettings& settings, const CommFormEnvironment& environment) {
    CommForm form;
    form.port = PortCombo(environment.ports, settings.portName);
    // The rate vectors are filled before the rate combos, because RateCombo reads form.baudRates
    // and form.upgradeBaudRates.
    form.baudRates = CommBaudRates(environment);
    form.upgradeBaudRates = CommUpgradeBaudRates(environment);
    form.baudRate = RateCombo(form.baudRates, settings.baudRate);
    form.upgradeBaudRate = RateCombo(form.upgradeBaudRates, settings.upgradeBaudRate);
    form.timeoutS = settings.timeoutS;
    form.latencyMs = settings.latencyMs;
    form.baudSearch = settings.baudSearch;
    form.hardBreak = settings.hardBreak;
    form.rts = settings.rts;
    form.sdCard = settings.sdCard;
    // The latency timer belongs to the adapters of that driver.
    form.latencyVisible = environment.highRateDriver;
    // Only the three lists are disabled; numbers and check boxes stay editable, and AcceptCommForm
    // does not look at `enabled`.
    if (environment.locked) {
        form.port.enabled = false;
        form.baudRate.enabled = false;
        form.upgradeBaudRate.enabled = false;
    }
    return form;
}

// `message` may be null. Both ranges are checked before any field is written. A time-out of 0 sets
// "Please enter an integer between 1 and 3600." and returns false with `settings` unchanged.
bool AcceptCommForm(const CommForm& form, CommSettings& settings, std::string* message) {
    if (form.timeoutS < kTimeoutMinimumS || form.timeoutS > kTimeoutMaximumS) {
        if (message) *message = RangeMessage(kTimeoutMinimumS, kTimeoutMaximumS);
        return false;
    }
    // The adapter takes 1 to 255 ms; a larger value would be written into it as garbage.
    if (form.latencyMs < kLatencyMinimumMs || form.latencyMs > kLatencyMaximumMs) {
        if (message) *message = RangeMessage(kLatencyMinimumMs, kLatencyMaximumMs);
        return false;
    }
    if (Selected(form.port, form.port.items.size()))
        settings.portName = form.port.items[static_cast<std::size_t>(form.port.selected)];
    // A list without a selection (the current rate is not offered) keeps the rate.
    if (Selected(form.baudRate, form.baudRates.size()))
        settings.baudRate = form.baudRates[static_cast<std::size_t>(form.baudRate.selected)];
    if (Selected(form.upgradeBaudRate, form.upgradeBaudRates.size())) {
        settings.upgradeBaudRate =
            form.upgradeBaudRates[static_cast<std::size_t>(form.upgradeBaudRate.selected)];
    }
    // Numbers and switches are copied unconditionally once both ranges have passed.
    settings.timeoutS = form.timeoutS;
    settings.latencyMs = form.latencyMs;
    settings.baudSearch = form.baudSearch;
    settings.hardBreak = form.hardBreak;
    settings.rts = form.rts;
    settings.sdCard = form.sdCard;
    return true;
}

// Position -1 (no selection) and positions past Space give no code, so AcceptPortPage keeps the
// stored parity.
std::optional<std::uint8_t> ParityCodeAt(int position) {
    if (position < 0 || position >= static_cast<int>(kParityCodeByPosition.size()))
        return std::nullopt;
    return kParityCodeByPosition[static_cast<std::size_t>(position)];
}

// A code missing from the table yields -1, which shows the parity list without a selection.
int ParityPosition(std::uint8_t code) { return PositionOf(kParityCodeByPosition, code); }

PortPage OpenPortPage(const PortSettingsRecord& record, const std::vector<std::string>& ports) {
    PortPage page;
    page.port = PortCombo(ports, record.portName);
    page.baudRate = RateCombo({kPortBaudRates.begin(), kPortBaudRates.end()}, record.baudRate);
    page.dataBits = NameCombo(kDataBitNames, static_cast<int>(record.dataBits) - kLowestDataBits);
    page.parity = NameCombo(kParityNames, ParityPosition(record.parity));
    // The stop-bit code is used as the position: code 2 shows "2", and a code of 3 or more shows
    // no selection.
    page.stopBits = NameCombo(kStopBitNames, record.stopBits);
    page.flowControl = NameCombo(kFlowControlNames, record.flowControl);
    return page;
}

void AcceptPortPage(const PortPage& page, PortSettingsRecord& record) {
    if (Selected(page.port, page.port.items.size())) {
        // Names longer than kPortNameMaxLength (19) characters are stored cut to their first 19.
        record.portName = page.port.items[static_cast<std::size_t>(page.port.selected)].substr(
            0, kPortNameMaxLength);
    }
    if (Selected(page.baudRate, kPortBaudRates.size()))
        record.baudRate = kPortBaudRates[static_cast<std::size_t>(page.baudRate.selected)];
    if (Selected(page.dataBits, kDataBitNames.size()))
        record.dataBits = static_cast<std::uint8_t>(page.dataBits.selected + kLowestDataBits);
    if (const auto parity = ParityCodeAt(page.parity.selected)) record.parity = *parity;
    if (Selected(page.stopBits, kStopBitNames.size()))
        record.stopBits = static_cast<std::uint8_t>(page.stopBits.selected);
    if (Selected(page.flowControl, kFlowControlNames.size()))
        record.flowControl = static_cast<std::uint8_t>(page.flowControl.selected);
}

// Passing a root other than "/sys" reads port entries from another directory tree.
std::vector<std::string> GetSerialPortList(const std::filesystem::path& sysfsRoot) {
    return platform::ListSerialPorts(sysfsRoot);
}

}  // namespace hydrel::link
