#include "cli/command_line.h"

#include <algorithm>
#include <vector>

namespace hydrel::cli {

std::string ErrorText(const CLI::ParseError& error) {
    const std::string text = error.what();
    const std::size_t colon = text.find(':');
    if (error.get_name() == "ArgumentMismatch" && colon != std::string::npos) {
        const std::string option = text.substr(0, colon);
        if (text.find(" missing") != std::string::npos) return option + " needs a value";
        if (text.find("At Most") != std::string::npos) return option + " is given more than once";
    }
    // A value refused by its check: "--baud 14400: not a line speed of the instrument".
    if (error.get_name() == "ValidationError" && colon != std::string::npos)
        return text.substr(0, colon) + text.substr(colon + 1);
    return text;
}

namespace {

// CLI11 gives an option its value whatever it looks like: in "--port --model si" the port
// would be "--model". An option's name is never meant as a value; returns the option that took
// one, or "".
std::string OptionTakenAsValue(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
        if (!option->nonpositional()) continue;
        for (const std::string& value : option->results()) {
            if (value.rfind("-", 0) == 0 && app.get_option_no_throw(value) != nullptr)
                return option->get_name();
        }
    }
    return {};
}

}  // namespace

CommandLine::CommandLine(std::string_view name, HelpPrinter help)
    : name_(name), help_(help), app_("", "hydrel-cli " + std::string(name)) {
    app_.set_help_flag("-h,--help");
    // Arguments left over are reported by Parse, by name.
    app_.allow_extras();
}

std::optional<int> CommandLine::Parse(std::span<const std::string> args, Streams& io) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        help_(io.out);
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        return UsageError(ErrorText(error), io);
    }
    if (const std::string taken = OptionTakenAsValue(app_); !taken.empty())
        return UsageError(taken + " needs a value", io);
    for (const std::string& extra : app_.remaining()) {
        // CLI11 keeps the "--" that ended the options among the arguments it left.
        if (extra != "--") return UsageError("unexpected argument '" + extra + "'", io);
    }
    return std::nullopt;
}

int CommandLine::UsageError(std::string_view error, Streams& io) const {
    return cli::UsageError(name_, error, io);
}

CLI::Validator ValueCheck(std::function<std::string(const std::string& value)> problem) {
    return CLI::Validator(
        [problem](std::string& value) {
            const std::string what = problem(value);
            return what.empty() ? what : value + ": " + what;
        },
        "");
}

int UsageError(std::string_view name, std::string_view error, Streams& io) {
    io.err << "hydrel-cli " << name << ": " << error << "\nTry 'hydrel-cli " << name
           << " --help'.\n";
    return kExitUsage;
}

}  // namespace hydrel::cli
