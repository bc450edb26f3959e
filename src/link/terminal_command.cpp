#include "link/terminal_command.h"

namespace hydrel::link {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Separators a hex command line may hold between its digits (a command file's lines end in
// CR LF).
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Length of the valid UTF-8 sequence at `at`, with its code point in `value` and whether that
// lies beyond Latin-1; 0 when the bytes there are no valid sequence.
std::size_t Latin1Sequence(std::string_view text, std::size_t at, std::uint32_t* value,
                           bool* outsideLatin1) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    *outsideLatin1 = false;
    std::size_t length = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms are no valid UTF-8.
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length]) return 0;
    *outsideLatin1 = code > 0xFF;
    *value = code;
    return length;
}

}  // namespace

std::optional<TerminalBytes> HexCommandBytes(std::string_view text) {
    TerminalBytes bytes;
    int high = -1;
    for (const char c : text) {
        const int digit = HexValue(c);
        if (digit < 0) {
            if (IsBlank(c)) continue;
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
        high = -1;
    }
    if (high >= 0) bytes.push_back(static_cast<std::uint8_t>(high));
    return bytes;
}

TerminalBytes TextCommandBytes(std::string_view text) {
    TerminalBytes bytes = Latin1FromUtf8(text);
    for (std::uint8_t& b : bytes) {
        if (b >= 'a' && b <= 'z') b = static_cast<std::uint8_t>(b - 'a' + 'A');
    }
    return bytes;
}

std::optional<TerminalBytes> CommandBytes(std::string_view text, bool hexCommands) {
    if (hexCommands) return HexCommandBytes(text);
    return TextCommandBytes(text);
}

TerminalBytes Latin1FromUtf8(std::string_view text) {
    TerminalBytes bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x80) {
            bytes.push_back(byte);
            ++i;
            continue;
        }
        std::uint32_t code = 0;
        bool outside = false;
        const std::size_t length = Latin1Sequence(text, i, &code, &outside);
        if (length == 0) {
            bytes.push_back(byte);  // not UTF-8: the byte as it is
            ++i;
            continue;
        }
        if (!outside) bytes.push_back(static_cast<std::uint8_t>(code));
        i += length;
    }
    return bytes;
}

}  // namespace hydrel::link
