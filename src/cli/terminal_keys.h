#pragma once
// The keys of hydrel-cli terminal on an interactive console. Every key goes to the line as
// typed, except two: Ctrl+] ends the session, and Ctrl+T starts a terminal command taken from
// the next key (b break, c a command line, e echo, x hex display, h hex commands, q end, ? the
// key list; Ctrl+T again sends Ctrl+T itself). Enter sends CR, as the instrument expects.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hydrel::cli {

enum class TerminalKeyAction {
    kType,          // the bytes go to the line
    kExit,          // end the session
    kBreak,         // break into the instrument
    kCommandLine,   // read a command line and send it
    kToggleEcho,    // show what is sent, or stop showing it
    kToggleBinary,  // hex dump display on or off
    kToggleHex,     // command lines as hexadecimal bytes on or off
    kHelp,          // show the key list
};

struct TerminalKey {
    TerminalKeyAction action = TerminalKeyAction::kType;
    std::string bytes;  // kType: what to send
    bool operator==(const TerminalKey&) const = default;
};

inline constexpr std::uint8_t kExitKey = 0x1D;     // Ctrl+]
inline constexpr std::uint8_t kCommandKey = 0x14;  // Ctrl+T

// The key list the session shows on request and at its start.
extern const std::string_view kTerminalKeysHelp;

// Turns the bytes read from the console into actions, in order; a Ctrl+T at the end of one
// read is completed by the next.
class TerminalKeys {
public:
    std::vector<TerminalKey> Take(std::span<const std::uint8_t> bytes);

private:
    bool commandPending_ = false;
};

}  // namespace hydrel::cli
