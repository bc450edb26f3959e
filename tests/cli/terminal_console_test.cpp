// The terminal session's console pieces: the keys of the interactive session and the display
// written into a pipe.

#include "cli/terminal_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/terminal_keys.h"
#include "link/terminal_text.h"

namespace hydrel::cli {
namespace {

// Gives the byte vectors that TerminalKeys::Take and CTerminalText::Append take, one byte per
// character.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct KeyCase {
    std::string typed;
    std::vector<TerminalKey> keys;
};

class Keys : public ::testing::TestWithParam<KeyCase> {};

// Each case hands all its typed bytes to a fresh TerminalKeys in a single Take, so no state
// carries between cases.
TEST_P(Keys, BecomeActions) {
    TerminalKeys keys;
    EXPECT_EQ(keys.Take(Bytes(GetParam().typed)), GetParam().keys);
}

using A = TerminalKeyAction;
// The cases show plain bytes, Ctrl+C included, gathered into one kType key, and Ctrl+] ending at
// once. Ctrl+T (0x14) picks an action by the next byte (b, e, x, h, c, q), a doubled 0x14 types
// one 0x14, and an unknown pair such as 0x14 z yields no key.
INSTANTIATE_TEST_SUITE_P(
    Console, Keys,
    ::testing::Values(KeyCase{"II\r", {{A::kType, "II\r"}}},
                      // Ctrl+C goes to the line; Ctrl+] ends.
                      KeyCase{"\x03\x1D", {{A::kType, "\x03"}, {A::kExit, ""}}},
                      KeyCase{"a\x14"
                              "bc",
                              {{A::kType, "a"}, {A::kBreak, ""}, {A::kType, "c"}}},
                      KeyCase{"\x14\x14", {{A::kType, "\x14"}}},
                      KeyCase{"\x14z\x14q", {{A::kExit, ""}}},
                      KeyCase{"\x14"
                              "e\x14x\x14h\x14"
                              "c",
                              {{A::kToggleEcho, ""},
                               {A::kToggleBinary, ""},
                               {A::kToggleHex, ""},
                               {A::kCommandLine, ""}}}));

// A lone 0x14 yields nothing until the next Take supplies its second byte.
TEST(Keys, ACommandKeyAtTheEndOfOneReadIsCompletedByTheNext) {
    TerminalKeys keys;
    EXPECT_TRUE(keys.Take(Bytes("\x14")).empty());
    EXPECT_EQ(keys.Take(Bytes("b")), (std::vector<TerminalKey>{{A::kBreak, ""}}));
}

// Into a pipe, a partial line is held back until its end, so the backspace still edits it; Finish
// writes the unfinished "next".
TEST(ConsoleDisplay, IntoAPipeOnlyWholeLinesInTheirFinalForm) {
    std::ostringstream out;
    ConsoleDisplay display(out, false);
    link::CTerminalText text;
    const auto show = [&](std::string_view bytes) {
        display.Show(text.Append(Bytes(bytes)), link::kReceivedColour);
    };
    show("abc");
    EXPECT_EQ(out.str(), "");
    show(
        "\x08"
        "d\rnext");  // the backspace takes the c back
    EXPECT_EQ(out.str(), "abd\n");
    display.Finish();
    EXPECT_EQ(out.str(), "abd\nnext\n");
}

// Twenty bytes arrive in two reads of ten, yet only the first full 16-byte row is written, its hex
// bytes first and its characters after.
TEST(ConsoleDisplay, AHexDumpLineIsWrittenOnceWhenFull) {
    std::ostringstream out;
    ConsoleDisplay display(out, false);
    link::CTerminalText text;
    text.SetBinaryMode(true);
    const std::string twenty(20, 'A');
    display.Show(text.Append(Bytes(twenty.substr(0, 10))), link::kReceivedColour);
    display.Show(text.Append(Bytes(twenty.substr(10))), link::kReceivedColour);
    const std::string shown = out.str();
    // One full line of 16 bytes; the 4 left wait for more.
    EXPECT_EQ(shown.find(" 41 41 41 41 41 41 41 41  41"), 0u) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    EXPECT_NE(shown.find(std::string(16, 'A') + "\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace hydrel::cli
