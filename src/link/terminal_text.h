#pragma once
// What the service terminal shows for the bytes that cross the line: a pure transformation of
// bytes into display text, kept apart from any window so that the desktop terminal and the
// command-line terminal show exactly the same thing.
//
// Text mode turns carriage returns into line breaks, drops line feeds, applies backspaces and
// shows the acknowledge and refusal bytes as "¶" and "§". Binary mode shows a hex dump of 16
// bytes a line; a line that is not full yet stays open and the next bytes continue it, so the
// display is told to take the open line back and show it again, longer.
//
// Display text is UTF-8; every byte stands for the Latin-1 character of its value.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace hydrel::link {

// Colours of the display: received bytes dark green, sent bytes blue.
struct TerminalColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const TerminalColour&) const = default;
};
inline constexpr TerminalColour kReceivedColour{0, 128, 0};
inline constexpr TerminalColour kSentColour{0, 0, 255};

// One change of the display, applied at its end: first remove the last `erase` characters
// (characters, not bytes), then add `text`.
struct TerminalUpdate {
    std::size_t erase = 0;
    std::string text;
    bool operator==(const TerminalUpdate&) const = default;
};

// The transformation with the little state it carries between calls: the open dump line.
class CTerminalText {
public:
    // Bytes of one dump line, and the width the hex part is padded to.
    static constexpr std::size_t kDumpBytesPerLine = 16;
    static constexpr std::size_t kDumpHexWidth = 51;

    bool BinaryMode() const { return binary_; }
    // Switching the mode starts afresh (the display is cleared with it).
    void SetBinaryMode(bool on);
    // Forgets the open dump line (the display has been cleared).
    void Clear();

    // The display change for `bytes` arriving (or leaving, when echoed).
    TerminalUpdate Append(std::span<const std::uint8_t> bytes);

private:
    TerminalUpdate AppendText(std::span<const std::uint8_t> bytes) const;
    TerminalUpdate AppendDump(std::span<const std::uint8_t> bytes);

    bool binary_ = false;
    std::string openLine_;  // bytes of the dump line not yet full
};

// The display form of one byte in text mode ("." for control characters that are not white
// space, "¶" and "§" for the acknowledge and refusal bytes, the Latin-1 character otherwise).
std::string TerminalCharacter(std::uint8_t byte);

// One dump line of up to 16 bytes: " %2.2x" per byte, a blank more after the eighth, the hex
// part padded to 51 characters, then the bytes as characters ("." for control characters).
// `complete` adds the line break.
std::string DumpLine(std::string_view bytes, bool complete);

// Number of characters (not bytes) of UTF-8 text.
std::size_t CharacterCount(std::string_view utf8);

// UTF-8 of the Latin-1 character `byte`.
void AppendLatin1(std::string& out, std::uint8_t byte);

}  // namespace hydrel::link
