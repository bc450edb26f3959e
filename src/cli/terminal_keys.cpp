/*
 * Turns console bytes into TerminalKey actions in TerminalKeys::Take. Only commandPending_ is kept
 * between calls, so a Ctrl+T at the end of one read applies to the first byte of the next.
 * Ordinary bytes in a row are merged into one kType entry, so a read of "ab" yields one key with
 * the bytes "ab". CommandOf looks up the byte after Ctrl+T in kCommandKeys, ignoring case.
 */
#include "cli/terminal_keys.h"

#include <array>
#include <cctype>

namespace hydrel::cli {
namespace {

void Type(std::vector<TerminalKey>& keys, std::uint8_t byte) {
    // A command or exit key between typed bytes starts a new kType entry, which keeps the actions
    // in their typed order.
    if (keys.empty() || keys.back().action != TerminalKeyAction::kType)
        keys.push_back({TerminalKeyAction::kType, {}});
    keys.back().bytes += static_cast<char>(byte);
}

struct CommandKey {
    char key;
    TerminalKeyAction action;
};

// The keys after Ctrl+T (either case).
constexpr std::array kCommandKeys{
    CommandKey{'b', TerminalKeyAction::kBreak},
    CommandKey{'c', TerminalKeyAction::kCommandLine},
    CommandKey{'e', TerminalKeyAction::kToggleEcho},
    CommandKey{'x', TerminalKeyAction::kToggleBinary},
    CommandKey{'h', TerminalKeyAction::kToggleHex},
    CommandKey{'q', TerminalKeyAction::kExit},
    CommandKey{'?', TerminalKeyAction::kHelp},
};

// The action of the key after Ctrl+T; unknown keys do nothing.
bool CommandOf(std::uint8_t key, TerminalKeyAction& action) {
    // tolower maps 'B' to 'b', so both cases match; '?' is left unchanged.
    const char lower = static_cast<char>(std::tolower(key));
    for (const CommandKey& command : kCommandKeys) {
        if (command.key != lower) continue;
        action = command.action;
        return true;
    }
    return false;
}

}  // namespace

const std::string_view kTerminalKeysHelp =
    "Keys: Ctrl+] ends the session. Ctrl+T then: b break, c a command line (upper case,\n"
    "or hex bytes with hex commands on), e echo on/off, x hex display on/off, h hex\n"
    "commands on/off, q end, ? these keys, Ctrl+T sends Ctrl+T.\n";

std::vector<TerminalKey> TerminalKeys::Take(std::span<const std::uint8_t> bytes) {
    std::vector<TerminalKey> keys;
    for (const std::uint8_t byte : bytes) {
        if (commandPending_) {
            commandPending_ = false;
            TerminalKeyAction action{};
            // Ctrl+T twice sends a single Ctrl+T; an unknown key after Ctrl+T is dropped together
            // with the Ctrl+T.
            if (byte == kCommandKey)
                Type(keys, byte);
            else if (CommandOf(byte, action))
                keys.push_back({action, {}});
        } else if (byte == kCommandKey) {
            commandPending_ = true;
        } else if (byte == kExitKey) {
            keys.push_back({TerminalKeyAction::kExit, {}});
        } else {
            Type(keys, byte);
        }
    }
    return keys;
}

}  // namespace hydrel::cli
