#pragma once
// Reading a command's options, the same way for every command of hydrel-cli (with CLI11):
// "--opt=value" as well as "--opt value", "--" ends the options, -h or --help anywhere prints
// the command's help, and every usage error is one line that names the command, a hint to its
// help, and exit status 2.

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace hydrel::cli {

class CommandLine {
public:
    using HelpPrinter = void (*)(std::ostream& out);

    // `name` as typed after hydrel-cli ("plan new" for a verb of a command).
    CommandLine(std::string_view name, HelpPrinter help);

    // Where the command declares its options and arguments.
    CLI::App& App() { return app_; }

    // Parses the arguments after the command's name. Returns the exit code when the command
    // ends here (kExitOk after the help, kExitUsage after a usage error), else none.
    std::optional<int> Parse(std::span<const std::string> args, Streams& io);

    // A usage error found after parsing (values that exclude each other, a missing one),
    // printed in the same form; returns kExitUsage.
    int UsageError(std::string_view error, Streams& io) const;

private:
    std::string name_;
    HelpPrinter help_;
    CLI::App app_;
};

// A check of an option's value: `problem` returns "" for a good value, else what is wrong
// with it (shown after the option's name).
CLI::Validator ValueCheck(std::function<std::string(const std::string& value)> problem);

// CLI11's text of a usage error in the words the commands have always used
// ("--port needs a value", "--baud 14400: not a line speed of the instrument").
std::string ErrorText(const CLI::ParseError& error);

// "hydrel-cli NAME: ERROR" and the hint to the command's help; returns kExitUsage.
int UsageError(std::string_view name, std::string_view error, Streams& io);

}  // namespace hydrel::cli
