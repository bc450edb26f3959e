/*
 * Checks setting the latency timer of USB serial adapters through sysfs. A device path is resolved
 * to its final kernel name, only a ttyUSB port whose driver is ftdi_sio gets its latency_timer
 * file written, and the value written is clamped to 1..255. Each test builds a fake sysfs in a
 * TempTree and passes its sys folder as the root. Results tell apart a write done, a port without
 * a timer, missing rights, and other failures, each failure carrying its errno; CSerialPort
 * reaches the same write through the name of its last Open.
 */
#include "platform/latency_timer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/serial_port.h"
#include "temp_tree.h"

namespace hydrel::platform::testing {
namespace {

// A fake sysfs with one USB serial port `name` bound to `driver`, its latency file at 16 ms,
// and a stand-in device node under dev/.
struct FakeAdapter {
    // The relative link targets are written so that, counted from their own folders, they reach
    // sys/devices/usb1/<name> and the driver folder under sys/bus, as the kernel's links do.
    FakeAdapter(const std::string& name, const std::string& driver) {
        tree.Folder("sys/bus/usb-serial/drivers/" + driver);
        tree.Folder("sys/devices/usb1/" + name);
        tree.Link("sys/class/tty/" + name + "/device", "../../../devices/usb1/" + name);
        tree.Link("sys/devices/usb1/" + name + "/driver",
                  "../../../bus/usb-serial/drivers/" + driver);
        // The timer starts at "16\n" so that tests can see whether an untouched port kept its
        // value.
        tree.File("sys/bus/usb-serial/devices/" + name + "/latency_timer", "16\n");
        // device is the absolute path of an empty regular file, not a terminal.
        device = tree.File("dev/" + name).string();
    }
    // The sys folder, which is what WriteLatencyTimer takes as its root.
    std::filesystem::path Sysfs() const { return tree.Root() / "sys"; }
    std::string Latency(const std::string& name) const {
        return tree.Read("sys/bus/usb-serial/devices/" + name + "/latency_timer");
    }

    TempTree tree;
    std::string device;
};

// Only ttyUSB followed by digits is accepted; a missing number, other prefixes, lower case,
// trailing letters, path parts such as .. and the empty name are all rejected.
TEST(IsUsbSerialName, OnlyTheKernelForm) {
    EXPECT_TRUE(IsUsbSerialName("ttyUSB0"));
    EXPECT_TRUE(IsUsbSerialName("ttyUSB12"));
    for (const char* name :
         {"ttyUSB", "ttyS0", "ttyUSB0/..", "../ttyUSB0", "ttyUSB1a", "xttyUSB1", "ttyusb1", ""}) {
        EXPECT_FALSE(IsUsbSerialName(name)) << name;
    }
}

// Zero and negative values rise to 1, and values above 255 fall to 255.
TEST(ClampLatency, ToTheAdaptersRange) {
    EXPECT_EQ(ClampLatency(0), 1);
    EXPECT_EQ(ClampLatency(-5), 1);
    EXPECT_EQ(ClampLatency(2), 2);
    EXPECT_EQ(ClampLatency(255), 255);
    EXPECT_EQ(ClampLatency(3600), 255);
}

TEST(WriteLatencyTimer, WritesTheClampedValueForAnFtdiPort) {
    FakeAdapter adapter("ttyUSB0", "ftdi_sio");
    const LatencyResult result = WriteLatencyTimer(adapter.device, 4, adapter.Sysfs());
    EXPECT_EQ(result.outcome, LatencyOutcome::kSet);
    EXPECT_EQ(adapter.Latency("ttyUSB0"), "4\n");
    // Asking for 1000 ms still reports kSet, and the file then holds the clamped 255.
    EXPECT_EQ(WriteLatencyTimer(adapter.device, 1000, adapter.Sysfs()).outcome,
              LatencyOutcome::kSet);
    EXPECT_EQ(adapter.Latency("ttyUSB0"), "255\n");
}

TEST(WriteLatencyTimer, ResolvesTheDevicePathFirst) {
    FakeAdapter adapter("ttyUSB3", "ftdi_sio");
    // A by-id style link and a path with ".." both lead to the same device.
    adapter.tree.Link("dev/serial/by-id/usb-FTDI_adapter", "../../ttyUSB3");
    // The link target ../../ttyUSB3, counted from dev/serial/by-id, resolves to dev/ttyUSB3, so
    // the timer of ttyUSB3 is written.
    const std::string viaLink = (adapter.tree.Root() / "dev/serial/by-id/usb-FTDI_adapter");
    EXPECT_EQ(WriteLatencyTimer(viaLink, 2, adapter.Sysfs()).outcome, LatencyOutcome::kSet);
    EXPECT_EQ(adapter.Latency("ttyUSB3"), "2\n");
    // dev/serial exists because of the link made above, so dev/serial/../ttyUSB3 also resolves to
    // dev/ttyUSB3.
    const std::string viaDots = (adapter.tree.Root() / "dev/serial/../ttyUSB3");
    EXPECT_EQ(WriteLatencyTimer(viaDots, 3, adapter.Sysfs()).outcome, LatencyOutcome::kSet);
    EXPECT_EQ(adapter.Latency("ttyUSB3"), "3\n");
}

TEST(WriteLatencyTimer, NamesThatDoNotResolveToAUsbPortWriteNothing) {
    FakeAdapter adapter("ttyUSB0", "ftdi_sio");
    // A link named like a port that leads elsewhere is judged by where it leads.
    adapter.tree.File("dev/evil");
    // dev/ttyUSB9 resolves to dev/evil, whose name is no USB port, so the result is kNotFtdi even
    // though the link itself carries a port name.
    adapter.tree.Link("dev/ttyUSB9", "evil");
    EXPECT_EQ(WriteLatencyTimer((adapter.tree.Root() / "dev/ttyUSB9").string(), 4, adapter.Sysfs())
                  .outcome,
              LatencyOutcome::kNotFtdi);
    // ttyS0 exists, but it is not a ttyUSB name.
    adapter.tree.File("dev/ttyS0");
    EXPECT_EQ(
        WriteLatencyTimer((adapter.tree.Root() / "dev/ttyS0").string(), 4, adapter.Sysfs()).outcome,
        LatencyOutcome::kNotFtdi);
    // The timer of the real port is untouched by both calls.
    EXPECT_EQ(adapter.Latency("ttyUSB0"), "16\n");
}

TEST(WriteLatencyTimer, OtherDriversHaveNoTimer) {
    // A port bound to pl2303 is reported as kNotFtdi, and its file keeps 16.
    FakeAdapter adapter("ttyUSB1", "pl2303");
    EXPECT_EQ(WriteLatencyTimer(adapter.device, 4, adapter.Sysfs()).outcome,
              LatencyOutcome::kNotFtdi);
    EXPECT_EQ(adapter.Latency("ttyUSB1"), "16\n");
}

TEST(WriteLatencyTimer, MissingDeviceFails) {
    FakeAdapter adapter("ttyUSB0", "ftdi_sio");
    // dev/ttyUSB5 does not exist, so the path cannot be resolved; this is a failure with ENOENT,
    // not a refusal.
    const LatencyResult result =
        WriteLatencyTimer((adapter.tree.Root() / "dev/ttyUSB5").string(), 4, adapter.Sysfs());
    EXPECT_EQ(result.outcome, LatencyOutcome::kFailed);
    EXPECT_EQ(result.error, ENOENT);
}

TEST(WriteLatencyTimer, DoesNotFollowALinkInPlaceOfTheTimerFile) {
    FakeAdapter adapter("ttyUSB0", "ftdi_sio");
    adapter.tree.File("elsewhere", "keep");
    const auto timer = adapter.Sysfs() / "bus/usb-serial/devices/ttyUSB0/latency_timer";
    // The timer file is replaced by a symlink to a file outside sysfs; the write fails with ELOOP
    // instead of following it, and the target keeps its text.
    std::filesystem::remove(timer);
    std::filesystem::create_symlink(adapter.tree.Root() / "elsewhere", timer);
    const LatencyResult result = WriteLatencyTimer(adapter.device, 4, adapter.Sysfs());
    EXPECT_EQ(result.outcome, LatencyOutcome::kFailed);
    EXPECT_EQ(result.error, ELOOP);
    EXPECT_EQ(adapter.tree.Read("elsewhere"), "keep");
}

TEST(WriteLatencyTimer, NoRightToWriteIsReportedAsRefused) {
    // File modes do not bind root, so the write would succeed and the refusal could not be seen.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    FakeAdapter adapter("ttyUSB0", "ftdi_sio");
    // Leaving only the owner's read bit makes opening for writing fail with EACCES, which is
    // reported as kRefused.
    std::filesystem::permissions(adapter.Sysfs() / "bus/usb-serial/devices/ttyUSB0/latency_timer",
                                 std::filesystem::perms::owner_read);
    const LatencyResult result = WriteLatencyTimer(adapter.device, 4, adapter.Sysfs());
    EXPECT_EQ(result.outcome, LatencyOutcome::kRefused);
    EXPECT_EQ(result.error, EACCES);
}

TEST(LatencyFailure, MissingRightsAreARefusalTheRestAFailure) {
    // EACCES, EPERM and EROFS count as a refusal, ENOENT, EIO and ELOOP as a failure, and the
    // errno is carried unchanged.
    for (int error : {EACCES, EPERM, EROFS}) {
        EXPECT_EQ(LatencyFailure(error).outcome, LatencyOutcome::kRefused) << error;
    }
    for (int error : {ENOENT, EIO, ELOOP}) {
        EXPECT_EQ(LatencyFailure(error).outcome, LatencyOutcome::kFailed) << error;
    }
    EXPECT_EQ(LatencyFailure(EACCES).error, EACCES);
}

TEST(SerialPortLatency, UsesThePortNameAndReportsTheOutcome) {
    FakeAdapter adapter("ttyUSB0", "ftdi_sio");
    CSerialPort port;
    port.SetSysfsRoot(adapter.Sysfs());
    // The port is not open (the fake node is no terminal); the name of the last Open counts.
    EXPECT_FALSE(port.Open(adapter.device));
    EXPECT_EQ(port.LastError(), static_cast<std::uint32_t>(ENOTTY));
    // A successful write returns true and clears LastError back to 0.
    EXPECT_TRUE(port.SetLatencyTimer(5));
    EXPECT_EQ(port.LastError(), 0u);
    EXPECT_EQ(adapter.Latency("ttyUSB0"), "5\n");
}

}  // namespace
}  // namespace hydrel::platform::testing
