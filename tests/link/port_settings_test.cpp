// The value rules of the serial port forms: rate lists by driver and switch, the locked form,
// OK without a selection, ranges, and the parity list against the port's parity codes.

#include "link/port_settings.h"

#include <gtest/gtest.h>

namespace hydrel::link {
namespace {

// Matches the rate text exactly against the combo's item strings.
bool Offers(const ComboState& combo, std::string_view rate) {
    return std::find(combo.items.begin(), combo.items.end(), rate) != combo.items.end();
}

// The 9600 and 115200 rates are in the offered lists, so the matching test can find them. The port
// name is chosen so that a lowercase variant fails to match.
CommSettings Settings() {
    CommSettings s;
    s.portName = "/dev/ttyUSB0";
    s.baudRate = 9600;
    s.upgradeBaudRate = 115200;
    return s;
}

// Each row gives the driver switch and the all-rates switch, then the expected results. Both rates
// of 600000 and 1200000 appear for the upgrade rate whenever the driver is there, but for the line
// rate only when both switches are on. 1250000 is never offered for upgrades. Latency is shown
// exactly when the driver is there, and the RTS and SD card controls stay hidden in every row.
TEST(CommForm, HighRatesOnlyWithTheDriverAndOnTheLineOnlyWithTheSwitch) {
    const struct {
        bool driver;
        bool allRates;
        bool lineHigh;
        bool upgradeHigh;
        bool latency;
    } cases[] = {
        {false, false, false, false, false},
        {false, true, false, false, false},
        {true, false, false, true, true},
        {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        CommFormEnvironment environment;
        environment.highRateDriver = c.driver;
        environment.allRates = c.allRates;
        const CommForm form = OpenCommForm(Settings(), environment);
        EXPECT_EQ(Offers(form.baudRate, "600000"), c.lineHigh);
        EXPECT_EQ(Offers(form.baudRate, "1200000"), c.lineHigh);
        EXPECT_EQ(Offers(form.upgradeBaudRate, "600000"), c.upgradeHigh);
        EXPECT_EQ(Offers(form.upgradeBaudRate, "1200000"), c.upgradeHigh);
        EXPECT_FALSE(Offers(form.upgradeBaudRate, "1250000"));
        EXPECT_EQ(form.latencyVisible, c.latency);
        EXPECT_FALSE(form.rtsVisible);
        EXPECT_FALSE(form.sdCardVisible);
    }
}

TEST(CommForm, SelectsTheCurrentValuesByExactMatch) {
    CommFormEnvironment environment;
    environment.ports = {"/dev/ttyS0", "/dev/ttyUSB0"};
    const CommForm form = OpenCommForm(Settings(), environment);
    // Index 1 is the second listed port.
    EXPECT_EQ(form.port.selected, 1);
    EXPECT_EQ(form.baudRate.selected, 5);  // 9600
    // Index 9 of the upgrade-rate list is 115200.
    EXPECT_EQ(form.upgradeBaudRate.selected, 9);
    CommSettings other = Settings();
    // The port comparison is case-sensitive, so "ttyusb0" does not match "ttyUSB0". The rate 14400
    // is not in the list, so both selections come out as -1.
    other.portName = "/dev/ttyusb0";
    other.baudRate = 14400;
    const CommForm unmatched = OpenCommForm(other, environment);
    EXPECT_EQ(unmatched.port.selected, -1);
    EXPECT_EQ(unmatched.baudRate.selected, -1);
}

TEST(CommForm, LockedWhileACallOrCollectionRunsTheLineCannotChange) {
    CommFormEnvironment environment;
    environment.locked = true;
    const CommForm form = OpenCommForm(Settings(), environment);
    // A locked form disables the port and both rate controls, so the line settings cannot be
    // changed while it is locked.
    EXPECT_FALSE(form.port.enabled);
    EXPECT_FALSE(form.baudRate.enabled);
    EXPECT_FALSE(form.upgradeBaudRate.enabled);
}

TEST(CommForm, OkWithoutASelectionKeepsTheValueItHad) {
    CommFormEnvironment environment;
    environment.ports = {"/dev/ttyS0"};
    CommSettings settings = Settings();
    settings.baudRate = 14400;  // not offered
    CommForm form = OpenCommForm(settings, environment);
    // -1 means nothing is selected. Here the port is not among the offered ports and 14400 is not
    // an offered rate.
    ASSERT_EQ(form.baudRate.selected, -1);
    ASSERT_EQ(form.port.selected, -1);
    form.upgradeBaudRate.selected = 6;
    form.timeoutS = 5;
    // On OK, a selection of -1 leaves the setting's old value in place, even though the port list
    // offered something else. Upgrade index 6 maps to 19200, and the timeout is copied as entered.
    // A null message pointer is accepted.
    ASSERT_TRUE(AcceptCommForm(form, settings, nullptr));
    EXPECT_EQ(settings.baudRate, 14400u);
    EXPECT_EQ(settings.portName, "/dev/ttyUSB0");
    EXPECT_EQ(settings.upgradeBaudRate, 19200u);
    EXPECT_EQ(settings.timeoutS, 5);
}

TEST(CommForm, NumbersOutsideTheirRangesAreRefused) {
    const CommSettings before = Settings();
    CommSettings settings = before;
    // A default-constructed environment is enough to open the form here.
    CommForm form = OpenCommForm(settings, {});
    std::string message;
    form.latencyMs = 256;  // the adapter takes 1 to 255
    // A refused form writes nothing back and puts the range text into the message. Latency accepts
    // 1 to 255, and the timeout accepts 1 to 3600.
    EXPECT_FALSE(AcceptCommForm(form, settings, &message));
    EXPECT_EQ(message, "Please enter an integer between 1 and 255.");
    form.latencyMs = 255;
    form.timeoutS = 0;
    EXPECT_FALSE(AcceptCommForm(form, settings, &message));
    EXPECT_EQ(message, "Please enter an integer between 1 and 3600.");
    EXPECT_EQ(settings.latencyMs, before.latencyMs);
    form.timeoutS = 3600;
    // With both values at their upper limits (255 and 3600) the form is accepted, and only then
    // does the latency reach the settings.
    EXPECT_TRUE(AcceptCommForm(form, settings, &message));
    EXPECT_EQ(settings.latencyMs, 255);
}

TEST(PortPage, ParityPositionsMapToThePortsCodes) {
    // The list runs None, Even, Odd, Mark, Space; the port's codes none, odd, even, mark, space.
    EXPECT_EQ(ParityCodeAt(0), platform::kParityNone);
    EXPECT_EQ(ParityCodeAt(1), platform::kParityEven);
    EXPECT_EQ(ParityCodeAt(2), platform::kParityOdd);
    EXPECT_EQ(ParityCodeAt(3), platform::kParityMark);
    EXPECT_EQ(ParityCodeAt(4), platform::kParitySpace);
    // A position outside the list yields an empty optional rather than a code.
    EXPECT_FALSE(ParityCodeAt(-1).has_value());
    for (int position = 0; position < 5; ++position)
        EXPECT_EQ(ParityPosition(*ParityCodeAt(position)), position);
}

TEST(PortPage, RoundTripOfARecordWithEvenParity) {
    PortSettingsRecord record;
    record.portName = "/dev/ttyS1";
    record.baudRate = 4800;
    record.dataBits = 7;
    record.parity = platform::kParityEven;
    record.stopBits = platform::kStopBitsTwo;
    record.flowControl = platform::kFlowHardware;
    // Opening the page and accepting it into an empty record must rebuild the same record, field
    // for field.
    const PortPage page = OpenPortPage(record, {"/dev/ttyS0", "/dev/ttyS1"});
    // `selected` is an int and is cast for indexing. That is valid only because every value of
    // this record is found in its list.
    EXPECT_EQ(page.parity.items[static_cast<std::size_t>(page.parity.selected)], "Even");
    EXPECT_EQ(page.dataBits.items[static_cast<std::size_t>(page.dataBits.selected)], "7");
    EXPECT_EQ(page.stopBits.items[static_cast<std::size_t>(page.stopBits.selected)], "2");
    EXPECT_EQ(page.flowControl.items[static_cast<std::size_t>(page.flowControl.selected)],
              "Hardware");
    PortSettingsRecord back;
    AcceptPortPage(page, back);
    EXPECT_EQ(back, record);
    // Even sits at list position 1 but is stored as the port's code 2, because the port's order
    // puts odd before even.
    EXPECT_EQ(back.parity, 2);
}

TEST(PortPage, LongPortNamesAreCutAndUnselectedListsKeepTheirValue) {
    PortSettingsRecord record;
    record.baudRate = 14400;
    // 14400 is not an offered rate, so the baud list has nothing selected.
    PortPage page = OpenPortPage(record, {"/dev/serial/by-id/usb-0403"});
    EXPECT_EQ(page.baudRate.selected, -1);
    page.port.selected = 0;
    AcceptPortPage(page, record);
    // The port name is cut to kPortNameMaxLength characters. "/dev/serial/by-id/usb-0403" keeps
    // its first 19 characters, "/dev/serial/by-id/u".
    EXPECT_EQ(record.portName, "/dev/serial/by-id/u");
    EXPECT_EQ(record.portName.size(), kPortNameMaxLength);
    EXPECT_EQ(record.baudRate, 14400u);
}

}  // namespace
}  // namespace hydrel::link
