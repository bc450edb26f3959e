#pragma once
// The command table of hydrel-cli: each sub-command is a function over the same core the
// desktop program uses.

#include <charconv>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

namespace hydrel::cli {

struct Streams {
    std::ostream& out;
    std::ostream& err;
};

// Arguments after the sub-command name. Returns the process exit code.
using CommandFunction = int (*)(std::span<const std::string> args, Streams& io);

struct Command {
    std::string_view name;
    std::string_view summary;
    CommandFunction run;
};

// Every sub-command, in the order --help lists them.
std::span<const Command> Commands();

// Runs hydrel-cli with the arguments after the program name.
int Run(std::span<const std::string> args, Streams& io);

// A whole number of the command line, all of `text`, from `lowest` to `highest`.
inline bool ParseWhole(std::string_view text, long lowest, long highest, long& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= lowest &&
           value <= highest;
}

// Exit codes shared by all sub-commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace hydrel::cli
