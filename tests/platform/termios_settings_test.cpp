/*
 * Checks that MakeRawTermios turns a cooked terminal setup into a raw 8-bit binary line. It also
 * checks that the parity, character size, stop-bit and flow-control codes of LineSettings land on
 * the expected termios flags, and that codes it cannot express make it return false. StandardSpeed
 * is checked to give no value for rates that have no standard speed constant.
 */
#include "platform/termios_settings.h"

#include <gtest/gtest.h>

namespace hydrel::platform {
namespace {

// Starts from a cooked terminal so the tests can show that MakeRawTermios clears these flags
// rather than merely leaving them unset. A false result fails the calling test.
termios Built(const LineSettings& settings) {
    termios tio{};
    tio.c_lflag = ICANON | ECHO;  // as a terminal comes, cooked
    tio.c_iflag = ICRNL | IXON;
    tio.c_oflag = OPOST;
    EXPECT_TRUE(MakeRawTermios(&tio, settings));
    return tio;
}

TEST(MakeRawTermios, ParityCodesMapToTheirFlags) {
    const struct {
        std::uint8_t code;
        tcflag_t flags;
    } cases[] = {{kParityNone, 0},
                 {kParityOdd, PARENB | PARODD},
                 {kParityEven, PARENB},
                 {kParityMark, PARENB | CMSPAR | PARODD},
                 {kParitySpace, PARENB | CMSPAR}};
    for (const auto& c : cases) {
        LineSettings settings;
        settings.parity = c.code;
        // Only the three parity bits are masked, so size, CLOCAL and other c_cflag bits do not
        // affect the comparison. The streamed code names the failing case.
        EXPECT_EQ(Built(settings).c_cflag & (PARENB | PARODD | CMSPAR), c.flags) << int(c.code);
    }
}

TEST(MakeRawTermios, RawBinaryLine) {
    const termios tio = Built(LineSettings{});
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | INPCK | ISTRIP), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
    EXPECT_NE(tio.c_cflag & CREAD, 0u);
    // VMIN and VTIME of zero make a read return at once with whatever bytes are waiting, even
    // none.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    // A default LineSettings is expected to give 9600 baud.
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
}

TEST(MakeRawTermios, CharacterSizeAndStopBits) {
    LineSettings settings;
    settings.byteSize = 7;
    settings.stopBits = kStopBitsTwo;
    const termios tio = Built(settings);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);
}

TEST(MakeRawTermios, FlowControlModes) {
    LineSettings settings;
    settings.flowControl = kFlowXonXoff;
    termios tio = Built(settings);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(tio.c_cc[VSTART], 0x11);
    EXPECT_EQ(tio.c_cc[VSTOP], 0x13);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);

    settings.flowControl = kFlowHardware;
    tio = Built(settings);
    EXPECT_NE(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);

    settings.flowControl = 7;  // unknown codes mean no flow control
    tio = Built(settings);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
}

TEST(MakeRawTermios, RefusesCodesItCannotSet) {
    // Each aggregate lists the fields in LineSettings' declaration order, and each entry carries
    // one value the function must reject.
    const LineSettings bad[] = {{9600, 9, 0, 0, 2}, {9600, 8, 5, 0, 2}, {9600, 8, 0, 1, 2}};
    for (const LineSettings& settings : bad) {
        termios tio{};
        EXPECT_FALSE(MakeRawTermios(&tio, settings));
    }
}

TEST(StandardSpeed, HighAdapterRatesNeedACustomRate) {
    EXPECT_EQ(StandardSpeed(115200), std::optional<speed_t>(B115200));
    EXPECT_EQ(StandardSpeed(921600), std::optional<speed_t>(B921600));
    // None of these four rates has a speed_t constant, so each needs a custom rate instead.
    for (std::uint32_t rate : {600000u, 1200000u, 1250000u, 12345u}) {
        EXPECT_FALSE(StandardSpeed(rate).has_value()) << rate;
    }
}

}  // namespace
}  // namespace hydrel::platform
