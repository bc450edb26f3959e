#include "platform/port_discovery.h"

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace hydrel::platform::testing {
namespace {

// A tty entry as the kernel lays it out; hardware ports carry a device link.
void AddTty(const TempTree& sysfs, const std::string& name, bool hardware) {
    sysfs.Folder("class/tty/" + name);
    if (hardware) sysfs.Link("class/tty/" + name + "/device", "../../../devices/" + name);
}

TEST(ListSerialPorts, HardwarePortsInNaturalOrder) {
    TempTree sysfs;
    for (const char* name : {"ttyS10", "ttyUSB1", "ttyS2", "ttyACM0", "ttyUSB0", "ttyS0"}) {
        AddTty(sysfs, name, true);
    }
    const std::vector<std::string> expected = {"/dev/ttyACM0", "/dev/ttyS0",   "/dev/ttyS2",
                                               "/dev/ttyS10",  "/dev/ttyUSB0", "/dev/ttyUSB1"};
    EXPECT_EQ(ListSerialPorts(sysfs.Root()), expected);
}

TEST(ListSerialPorts, SkipsTerminalsWithoutHardwareAndOtherNames) {
    TempTree sysfs;
    AddTty(sysfs, "ttyS3", false);    // a UART slot with no device behind it
    AddTty(sysfs, "tty1", true);      // a virtual console
    AddTty(sysfs, "console", true);   // not a port name at all
    AddTty(sysfs, "ttyUSB", true);    // no number
    AddTty(sysfs, "ttyUSBx1", true);  // not the kernel's form
    AddTty(sysfs, "ttyUSB7", true);
    EXPECT_EQ(ListSerialPorts(sysfs.Root()), std::vector<std::string>{"/dev/ttyUSB7"});
}

TEST(ListSerialPorts, MissingTreeGivesAnEmptyList) {
    TempTree sysfs;
    EXPECT_TRUE(ListSerialPorts(sysfs.Root() / "nothing").empty());
}

TEST(NaturalLess, PrefixThenNumber) {
    EXPECT_TRUE(NaturalLess("ttyS2", "ttyS10"));
    EXPECT_FALSE(NaturalLess("ttyS10", "ttyS2"));
    EXPECT_TRUE(NaturalLess("ttyACM9", "ttyS0"));
    EXPECT_TRUE(NaturalLess("ttyS99999999999999999999", "ttyS100000000000000000000"));
    EXPECT_FALSE(NaturalLess("ttyS1", "ttyS1"));
}

TEST(FtdiDriverPresent, FollowsTheDriverFolder) {
    TempTree sysfs;
    EXPECT_FALSE(FtdiDriverPresent(sysfs.Root()));
    sysfs.Folder("bus/usb-serial/drivers/pl2303");
    EXPECT_FALSE(FtdiDriverPresent(sysfs.Root()));
    sysfs.Folder("bus/usb-serial/drivers/ftdi_sio");
    EXPECT_TRUE(FtdiDriverPresent(sysfs.Root()));
}

}  // namespace
}  // namespace hydrel::platform::testing
