#include "cli/command_line.h"

#include <algorithm>
#include <vector>

namespace hydrel::cli {
namespace {

// CLI11's texts of the usual mistakes, in the words the commands have always used.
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
    const std::vector<std::string> extra = app_.remaining();
    if (!extra.empty()) return UsageError("unexpected argument '" + extra.front() + "'", io);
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
