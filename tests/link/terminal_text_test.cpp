// The terminal's pure parts: what a command line sends, and what the display shows for the
// bytes that cross the line.

#include "link/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/terminal_command.h"

namespace hydrel::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Text as its raw bytes, for building expected values.
Bytes B(std::string_view text) { return {text.begin(), text.end()}; }

TEST(TerminalCommand, HexDigitsTwoAtATimeWithAnOddLastDigitAlone) {
    const struct {
        std::string_view text;
        Bytes bytes;
    } cases[] = {
        {"a5 0F 3", {0xA5, 0x0F, 0x03}},
        {"A50f", {0xA5, 0x0F}},
        {"4949", {0x49, 0x49}},
        {"1 2 3", {0x12, 0x03}},       // blanks do not separate bytes
        {"a5\t0F\r\n", {0xA5, 0x0F}},  // a command file's line
        {"", {}},
    };
    // Digits pair up in order and blanks are skipped. A digit left over at the end becomes one
    // byte, so "1 2 3" gives 0x12 and then 0x03.
    for (const auto& c : cases) EXPECT_EQ(HexCommandBytes(c.text), c.bytes) << c.text;
}

TEST(TerminalCommand, AHexLineWithAnythingButDigitsAndBlanksIsRefusedWhole) {
    for (const std::string_view text : {"zz 1g", "a5 0F z3", "xyz", "0x49", "49,44", "4 9-"}) {
        // Any character other than a hex digit or blank refuses the whole line with nullopt,
        // including a 0x prefix, a comma or a dash.
        EXPECT_EQ(HexCommandBytes(text), std::nullopt) << text;
    }
}

TEST(TerminalCommand, TextGoesOutInUpperCaseWithoutALineEnd) {
    // Text is only upper-cased, and any line end it already has stays as given. In hex mode, text
    // that is not hex gives nullopt.
    EXPECT_EQ(CommandBytes("ii", false), B("II"));
    EXPECT_EQ(CommandBytes("Mc\r\n", false), B("MC\r\n"));
    EXPECT_EQ(CommandBytes("ii", true), std::nullopt);  // no hex line
}

TEST(TerminalCommand, TypedTextBecomesLatin1AndDropsWhatLatin1CannotHold) {
    EXPECT_EQ(Latin1FromUtf8("a\xC3\xA9z"), (Bytes{'a', 0xE9, 'z'}));  // e acute
    EXPECT_EQ(Latin1FromUtf8("\xE2\x82\xAC!"), B("!"));                // the euro sign
    EXPECT_EQ(Latin1FromUtf8("\xE9"), Bytes{0xE9});                    // already Latin-1
    EXPECT_EQ(Latin1FromUtf8("\xC0\x80"), (Bytes{0xC0, 0x80}));        // overlong: as is
}

TEST(TerminalText, AcknowledgeAndRefusalShowAsPilcrowAndSection) {
    CTerminalText text;
    // Each acknowledge byte becomes a two-byte UTF-8 sign, so two bytes in give four bytes of
    // text.
    EXPECT_EQ(text.Append(Bytes{0x06, 0x06}).text, "\xC2\xB6\xC2\xB6");
    EXPECT_EQ(text.Append(Bytes{0x15}).text, "\xC2\xA7");
}

TEST(TerminalText, LineEndsControlCharactersAndLatin1) {
    CTerminalText text;
    // The CR LF pair becomes one line end and the tab stays. The byte 0xE9 becomes the UTF-8 pair
    // C3 A9, and the remaining control bytes leave only the two dots shown.
    const TerminalUpdate update = text.Append(B("ab\r\ncd\n\x01\t\x7F\xE9"));
    EXPECT_EQ(update.erase, 0u);
    EXPECT_EQ(update.text, "ab\ncd.\t.\xC3\xA9");
}

TEST(TerminalText, BackspaceTakesTheCharacterBeforeItOrOneAlreadyShown) {
    CTerminalText text;
    // erase counts characters already on screen that must go before the new text is added. A
    // backspace inside the same chunk removes from the chunk itself, leaving erase at 0.
    EXPECT_EQ(text.Append(B("abc\b")), (TerminalUpdate{0, "ab"}));
    // Right after new text: the last shown character goes.
    EXPECT_EQ(text.Append(B("\b")), (TerminalUpdate{1, ""}));
    EXPECT_EQ(text.Append(B("\b\bX")), (TerminalUpdate{2, "X"}));
    // The first backspace takes the new x and the second takes one shown character, so erase is 1.
    EXPECT_EQ(text.Append(B("x\b\by")), (TerminalUpdate{1, "y"}));
}

TEST(TerminalText, DumpLinesOfSixteenBytesAndAnOpenLineContinuedByTheNextBytes) {
    CTerminalText text;
    text.SetBinaryMode(true);
    Bytes twenty;
    for (int i = 0; i < 20; ++i) twenty.push_back(static_cast<std::uint8_t>('A' + i));
    const TerminalUpdate first = text.Append(twenty);
    const std::string full =
        " 41 42 43 44 45 46 47 48  49 4a 4b 4c 4d 4e 4f 50  ABCDEFGHIJKLMNOP\n";
    // Sixteen hex columns with the middle gap fill 51 characters before the text column. Four
    // bytes take 12, so 39 blanks pad out the rest.
    const std::string open = " 51 52 53 54" + std::string(51 - 12, ' ') + "QRST";
    EXPECT_EQ(first.erase, 0u);
    EXPECT_EQ(first.text, full + open);

    // The next bytes take the open line back and show it again, longer.
    const TerminalUpdate second = text.Append(Bytes{0x06, 0x0D});
    // The whole open line is erased by its character count and redrawn with the two new bytes,
    // which show as dots in the text column.
    EXPECT_EQ(second.erase, open.size());
    EXPECT_EQ(second.text, " 51 52 53 54 06 0d" + std::string(51 - 18, ' ') + "QRST..");
}

TEST(TerminalText, DumpShowsControlCharactersAsDotsAndCountsCharactersNotBytes) {
    const std::string line = DumpLine(std::string("\x00\xE9\x80", 3), false);
    EXPECT_EQ(line, " 00 e9 80" + std::string(51 - 9, ' ') + ".\xC3\xA9.");
    // The count is of characters: é is two UTF-8 bytes but one character, so the total is 51 plus
    // 3.
    EXPECT_EQ(CharacterCount(line), 51u + 3u);
}

TEST(TerminalText, SwitchingModesForgetsTheOpenLine) {
    CTerminalText text;
    text.SetBinaryMode(true);
    text.Append(B("abc"));
    // Setting the same mode again still drops the open line, so the next append erases nothing.
    text.SetBinaryMode(true);
    EXPECT_EQ(text.Append(B("d")).erase, 0u);
}

}  // namespace
}  // namespace hydrel::link
