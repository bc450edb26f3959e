#pragma once
// What the service terminal sends for a command line and for typed characters.
//
// A command line goes out as typed, in upper case and without a line end, or, with hex
// commands on, as the bytes its hexadecimal digits spell: blanks and line ends are skipped,
// the digits are read two at a time and an odd last digit is a byte by itself
// ("a5 0F 3" sends 0xA5 0x0F 0x03). A hex line with any other character is a typing error,
// and none of it goes out: half a command sequence could make the instrument do something else.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace hydrel::link {

using TerminalBytes = std::vector<std::uint8_t>;

// The bytes of a hex command line; nullopt when it holds anything but hex digits and blanks.
std::optional<TerminalBytes> HexCommandBytes(std::string_view text);

// The bytes of a text command line: upper case (ASCII letters), as typed.
TerminalBytes TextCommandBytes(std::string_view text);

// The bytes of a command line in either mode; nullopt for a hex line that is refused.
std::optional<TerminalBytes> CommandBytes(std::string_view text, bool hexCommands);

// UTF-8 text as the line's single-byte characters: code points below 256 become their Latin-1
// byte, other characters are left out. Bytes that are no valid UTF-8 go through unchanged, so
// text typed in a Latin-1 terminal reaches the line as typed.
TerminalBytes Latin1FromUtf8(std::string_view text);

}  // namespace hydrel::link
