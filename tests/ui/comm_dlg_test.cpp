/*
 * Tests the communication dialog built from stored CommDialogValues and a CommFormEnvironment
 * listing two serial ports. Each test reads the widgets the dialog shows, and some let Accept
 * write the person's choice into a copy of the values. The last test checks how
 * SimulatedInstrument hands out its one simulated line as byte streams.
 */
#include "ui/comm_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include "platform/byte_stream.h"
#include "ui/simulated_instrument.h"

namespace hydrel::ui {
namespace {

// highRates marks a high-rate adapter driver, which changes the rate lists and shows the latency
// box. locked stands for a collection in progress, which disables the choices.
link::CommFormEnvironment Ports(bool highRates = false, bool locked = false) {
    link::CommFormEnvironment environment;
    environment.ports = {"/dev/ttyS0", "/dev/ttyUSB0"};
    environment.highRateDriver = highRates;
    environment.locked = locked;
    return environment;
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

TEST(CommDialog, OffersTheSimulatedInstrumentBesideThePorts) {
    CommDialogValues values;
    values.serial.portName = "/dev/ttyUSB0";
    CCommDlg dialog(values, Ports());
    // The simulated instrument always comes after the real ports, so with two ports it sits at
    // index 2, the index chosen below.
    EXPECT_EQ(Items(dialog.PortBox()),
              QStringList({"/dev/ttyS0", "/dev/ttyUSB0", "Simulated instrument"}));
    EXPECT_EQ(dialog.PortBox()->currentText(), "/dev/ttyUSB0");
    EXPECT_EQ(dialog.windowTitle(), "Communication");

    dialog.PortBox()->setCurrentIndex(2);
    CommDialogValues result = values;
    std::string message;
    ASSERT_TRUE(dialog.Accept(result, &message));
    // Picking the simulated instrument is still a serial connection; only the port name changes.
    EXPECT_EQ(result.serial.portName, "Simulated instrument");
    EXPECT_EQ(result.type, CommType::kSerial);
}

TEST(CommDialog, RatesFollowTheAdapterDriver) {
    CommDialogValues values;
    CCommDlg plain(values, Ports(false));
    // The high-rate driver adds rates to the upgrade list only. The normal baud list never offers
    // them, and not every high rate appears: 1200000 is listed, 1250000 is not.
    EXPECT_FALSE(Items(plain.UpgradeBaudBox()).contains("600000"));
    EXPECT_TRUE(plain.LatencyBox()->isHidden());
    CCommDlg ftdi(values, Ports(true));
    EXPECT_TRUE(Items(ftdi.UpgradeBaudBox()).contains("1200000"));
    EXPECT_FALSE(Items(ftdi.BaudBox()).contains("600000"));
    EXPECT_FALSE(Items(ftdi.UpgradeBaudBox()).contains("1250000"));
    EXPECT_FALSE(ftdi.LatencyBox()->isHidden());
}

TEST(CommDialog, ADeviceServerAddress) {
    CommDialogValues values;
    values.serial.portName = "/dev/ttyS0";
    CCommDlg dialog(values, Ports());
    dialog.NetworkChoice()->setChecked(true);
    CommDialogValues result = values;
    std::string message;
    ASSERT_TRUE(dialog.Accept(result, &message));
    EXPECT_EQ(result.type, CommType::kNetwork);
    EXPECT_EQ(result.ipAddress, "127.0.0.1");
    EXPECT_EQ(result.serial.portName, "/dev/ttyS0");
}

TEST(CommDialog, LockedWhileCollecting) {
    CommDialogValues values;
    values.serial.portName = "/dev/ttyS0";
    CCommDlg dialog(values, Ports(false, true));
    EXPECT_FALSE(dialog.PortBox()->isEnabled());
    EXPECT_FALSE(dialog.BaudBox()->isEnabled());
    EXPECT_FALSE(dialog.UpgradeBaudBox()->isEnabled());
    EXPECT_FALSE(dialog.NetworkChoice()->isEnabled());
}

TEST(CommDialog, APortThatIsGoneKeepsTheSetting) {
    CommDialogValues values;
    values.serial.portName = "/dev/ttyUSB7";
    CCommDlg dialog(values, Ports());
    // A stored port that is not among the offered ports leaves no entry selected, and Accept keeps
    // the stored name instead of replacing it.
    EXPECT_EQ(dialog.PortBox()->currentIndex(), -1);
    CommDialogValues result = values;
    std::string message;
    ASSERT_TRUE(dialog.Accept(result, &message));
    EXPECT_EQ(result.serial.portName, "/dev/ttyUSB7");
}

TEST(SimulatedInstrument, HandsOutOneLineToTheInstrument) {
    SimulatedInstrument instrument;
    EXPECT_TRUE(IsSimulatedPort("Simulated instrument"));
    EXPECT_FALSE(IsSimulatedPort("/dev/ttyS0"));
    std::unique_ptr<platform::ByteStream> port = instrument.TakePort();
    ASSERT_NE(port, nullptr);
    // Each connection takes a new handle on the same line, so the instrument stays the same.
    std::unique_ptr<platform::ByteStream> again = instrument.TakePort();
    ASSERT_NE(again, nullptr);
    // Opening the line through one handle shows as open through the other, and dropping the first
    // handle does not close the line for the second.
    ASSERT_TRUE(port->Open("Simulated instrument"));
    EXPECT_TRUE(again->IsOpen());
    port.reset();
    EXPECT_TRUE(again->IsOpen());
}

}  // namespace
}  // namespace hydrel::ui
