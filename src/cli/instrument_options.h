#pragma once
// The options every instrument command of hydrel-cli shares (--port, --baud, --timeout,
// --no-search, --hard-break, --yes), and the texts of the instrument commands' reports.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "config/instrument_type.h"

namespace CLI {
class App;
}

namespace hydrel::cli {

struct InstrumentOptions {
    std::string port;                      // device path, or tcp:HOST:PORT
    std::optional<std::uint32_t> baud;     // line speed to connect at (default 9600)
    std::optional<std::uint32_t> timeout;  // command time-out in seconds (default 1)
    bool noSearch = false;                 // do not search the line speed
    bool hardBreak = false;                // wake the instrument with a hardware break
    bool yes = false;                      // answer every question with yes
};

// The help lines of these options, for each command's --help.
extern const std::string_view kInstrumentOptionsHelp;

// Declares the instrument options on a command's parser, each value checked as it is read.
// Given twice (before the command's name and after it), the last one counts.
void AddInstrumentOptions(CLI::App& app, InstrumentOptions& options);

// After parsing: `--port` may be left out when the HYDREL_PORT environment variable names the
// port. False with the usage error when no port is named.
bool CompleteInstrumentOptions(InstrumentOptions& options, std::string& error);

// True for a line speed the instrument has a code for.
bool IsInstrumentBaudRate(std::uint32_t baud);

// Texts of the instrument commands' reports.
// An instrument time (OLE date) as "YYYY-MM-DD hh:mm:ss"; "invalid" for 0.0.
std::string ClockText(double oleDate);
// The clock difference of the last reading, in seconds with its sign.
std::string OffsetText(double seconds);

// The instrument commands.
int StatusCommand(std::span<const std::string> args, Streams& io);
int ClockCommand(std::span<const std::string> args, Streams& io);

// The link's error text for a terminal: "\r" breaks as lines, each after "hydrel-cli: ".
void PrintLinkError(std::ostream& err, std::string_view text);

}  // namespace hydrel::cli
