#pragma once
// One instrument command's session, and the steps every instrument command of hydrel-cli
// shares: its --help, the shared instrument options and its own arguments with one usage
// error form, the link set up from the options, the connect into command mode, the error text
// of a failure and the disconnect at the end.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_user_interface.h"
#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/instrument_options.h"
#include "link/ts_comm.h"

namespace hydrel::cli {

// An instrument session of one command: the terminal's user interface and a link set up from
// the options, its port not yet open.
class InstrumentSession {
public:
    // False (with the reason in `error`) for a port setting that names no transport.
    bool Prepare(const InstrumentOptions& options, Streams& io, std::string& error);

    // Opens the port (when closed) at the line speed of the options. False after printing
    // "Unable to open port.".
    bool OpenPort(Streams& io);
    // Whether the port took the line settings when it was opened.
    bool PortConfigured() const { return configured_; }
    // Connects and brings the instrument into command mode. False after printing the link's
    // error text; the port is closed again then. An instrument that waits in its boot loader
    // is reported as such and left there.
    bool Connect(Streams& io);
    // Connects as a firmware upgrade does: an instrument in its boot loader stays there (the
    // upgrade resumes), any other is brought into command mode.
    bool ConnectForUpgrade(Streams& io);
    // Prints the link's error text (as a failure of the command) and disconnects; returns
    // kExitFailure.
    int Fail(Streams& io);

    link::CTsComm& Link() { return *link_; }
    CliUserInterface& Ui() { return *ui_; }

private:
    // Opens the port and connects (the instrument's mode found, nothing changed).
    bool ConnectLink(Streams& io);
    // From the mode the connect found into command mode, asking before a measurement ends.
    bool EnterCommandMode(Streams& io);

    std::unique_ptr<CliUserInterface> ui_;
    std::unique_ptr<link::CTsComm> link_;
    std::unique_ptr<InterruptAsCancel> interrupt_;
    std::uint32_t baud_ = 0;
    bool configured_ = false;
};

// Why `port` did not open, from the error of the byte stream: "PORT: REASON" (missing, not a
// terminal, busy with another program, no permission).
std::string PortOpenFailure(const std::string& port, std::uint32_t error);

// The terminal's user interface for `options`: questions answered by --yes, or read from the
// terminal when this is the process's own terminal.
std::unique_ptr<CliUserInterface> MakeUserInterface(const InstrumentOptions& options, Streams& io);

// True while the link's port is open and its line is there (a vanished USB adapter, device
// server or simulated instrument is not).
bool LineThere(platform::ByteStream* port);

// What makes one instrument command: its name and help, how it reads its own arguments, and
// its work on the connected instrument.
struct InstrumentCommand {
    using HelpPrinter = void (*)(std::ostream& out);
    InstrumentCommand(std::string_view commandName, HelpPrinter help)
        : name(commandName), printHelp(help) {}

    std::string_view name;  // as typed after hydrel-cli
    HelpPrinter printHelp;
    // The command's own options and arguments, declared beside the shared ones. Without it the
    // command takes none.
    std::function<void(CLI::App& app)> declareArguments;
    // Checks what they say together once they are read; returns "" or the usage error.
    std::function<std::string()> checkArguments;
    // Runs once the session is prepared, before it connects (questions, message sinks); false
    // ends the command with kExitFailure.
    std::function<bool(InstrumentSession& session)> beforeConnect;
    // The work on the connected instrument; returns the exit code. The link is disconnected
    // after it whatever it returns.
    std::function<int(InstrumentSession& session)> work;
    // How the session reaches the instrument before the work.
    enum class Reach {
        kCommandMode,  // connected and in command mode
        kUpgrade,      // connected in command mode, or left in its boot loader
        kPortOnly,     // a raw port (the terminal): only opened
    };
    Reach reach = Reach::kCommandMode;
};

// The first steps of every instrument command: --help, the shared options and the command's
// own (declared by `declare`, checked together by `check`; either may be null). Returns the
// exit code when the command ends here (help printed, or a usage error), else none.
std::optional<int> ReadCommandLine(std::string_view name, void (*printHelp)(std::ostream&),
                                   std::span<const std::string> args, Streams& io,
                                   InstrumentOptions& options,
                                   const std::function<void(CLI::App& app)>& declare,
                                   const std::function<std::string()>& check);

// Runs `command` with the arguments after its name. Exit codes: kExitOk for --help, kExitUsage
// for wrong arguments (before any port is opened), kExitFailure when the instrument could not
// be reached, else what the work returns.
int RunInstrumentCommand(const InstrumentCommand& command, std::span<const std::string> args,
                         Streams& io);

}  // namespace hydrel::cli
