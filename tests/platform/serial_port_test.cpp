// What only a real serial device shows: exclusive use, refusal of files that are no terminal,
// and the custom rates of the USB adapters. A pseudo-terminal stands in for the device.

#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "temp_tree.h"

namespace hydrel::platform::testing {
namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            name_ = ::ptsname(master_);
        }
    }
    ~PseudoTerminal() {
        if (master_ >= 0) ::close(master_);
    }
    const std::string& Name() const { return name_; }

private:
    int master_ = -1;
    std::string name_;
};

TEST(SerialPort, SecondPortOnTheSameDeviceIsRefusedAsBusy) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.Name().empty());
    CSerialPort first;
    ASSERT_TRUE(first.Open(pty.Name()));
    CSerialPort second;
    EXPECT_FALSE(second.Open(pty.Name()));
    EXPECT_EQ(second.LastError(), static_cast<std::uint32_t>(EBUSY));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(first.IsOpen());
    // Once the first lets go, the device is free again.
    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.Open(pty.Name()));
}

TEST(SerialPort, OpensOnlyTerminals) {
    TempTree tree;
    const std::string file = tree.File("settings.ini", "not a port").string();
    CSerialPort port;
    EXPECT_FALSE(port.Open(file));
    EXPECT_EQ(port.LastError(), static_cast<std::uint32_t>(ENOTTY));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(tree.Read("settings.ini"), "not a port");
    EXPECT_FALSE(port.Open((tree.Root() / "ttyUSB42").string()));
    EXPECT_EQ(port.LastError(), static_cast<std::uint32_t>(ENOENT));
}

TEST(SerialPort, StartsWithTheDefaultSettings) {
    CSerialPort port;
    const LineSettings line = port.GetLineSettings();
    EXPECT_EQ(line.baudRate, 9600u);
    EXPECT_EQ(line.byteSize, 8);
    EXPECT_EQ(line.parity, kParityNone);
    EXPECT_EQ(line.stopBits, kStopBitsOne);
    EXPECT_EQ(line.flowControl, kFlowNone);
    EXPECT_EQ(port.GetReadTimeouts().interval, 0u);
    EXPECT_EQ(port.GetReadTimeouts().multiplier, 2u);
    EXPECT_EQ(port.GetReadTimeouts().constant, 1000u);
    EXPECT_EQ(port.GetWriteTimeouts().multiplier, 2u);
    EXPECT_EQ(port.GetWriteTimeouts().constant, 1000u);
    EXPECT_EQ(port.LastError(), 0u);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.SupportsBreak());
}

TEST(SerialPort, EveryParityAndTheHighRatesConfigure) {
    PseudoTerminal pty;
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.Name()));
    for (std::uint8_t parity = kParityNone; parity <= kParitySpace; ++parity) {
        EXPECT_TRUE(port.Configure(19200, 8, parity, kStopBitsOne, kFlowNone, 1000, 1000))
            << int(parity);
    }
    // A pseudo-terminal takes any rate; a real adapter may refuse one it cannot make, which
    // must then be a clean failure with the port still usable.
    for (std::uint32_t rate : {600000u, 1200000u, 1250000u, 115200u}) {
        if (port.Configure(rate, 8, 0, 0, kFlowNone, 1000, 1000)) {
            EXPECT_EQ(port.GetLineSettings().baudRate, rate);
        } else {
            EXPECT_NE(port.LastError(), 0u) << rate;
        }
    }
    EXPECT_TRUE(port.IsOpen());
}

TEST(SerialPort, BreakWithADuration) {
    PseudoTerminal pty;
    CSerialPort port;
    ASSERT_TRUE(port.Open(pty.Name()));
    // A pseudo-terminal accepts the break and carries nothing; the call must hold its time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port.SendBreak(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

}  // namespace
}  // namespace hydrel::platform::testing
