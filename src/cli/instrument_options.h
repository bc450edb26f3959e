#pragma once
// The options every instrument command of hydrel-cli shares (--port, --baud, --timeout,
// --no-search, --hard-break, --yes), and the link they set up: the same instrument link the
// desktop program uses, with the terminal as its boundary to people.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_user_interface.h"
#include "cli/command.h"
#include "link/ts_comm.h"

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

// Takes the instrument options out of `args` (anywhere among them); everything else is left,
// in order, in `rest`. False with a message for an unknown value or a missing argument.
// `--port` may be left out when the HYDREL_PORT environment variable names the port.
bool ParseInstrumentOptions(std::span<const std::string> args, InstrumentOptions& options,
                            std::vector<std::string>& rest, std::string& error);

// An instrument session of one command: the terminal's user interface and a link set up from
// the options, its port not yet open.
class InstrumentSession {
public:
    // False (with the reason in `error`) for a port setting that names no transport.
    bool Prepare(const InstrumentOptions& options, Streams& io, std::string& error);

    // Connects and brings the instrument into command mode. False after printing the link's
    // error text; the port is closed again then.
    bool Connect(Streams& io);
    // Prints the link's error text (as a failure of the command) and disconnects; returns
    // kExitFailure.
    int Fail(Streams& io);

    link::CTsComm& Link() { return *link_; }
    CliUserInterface& Ui() { return *ui_; }

private:
    std::unique_ptr<CliUserInterface> ui_;
    std::unique_ptr<link::CTsComm> link_;
    std::unique_ptr<InterruptAsCancel> interrupt_;
    std::uint32_t baud_ = 0;
};

// Texts of the instrument commands' reports.
std::string InstrumentTypeName(InstrumentType type);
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
