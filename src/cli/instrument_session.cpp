/*
 * Turns the shared instrument options into a prepared link and takes each instrument command
 * through a fixed order: read the command line, prepare the session, reach the instrument as the
 * command's Reach says, run the work, then disconnect. Prepare must come before every other
 * session method, since they all dereference the link and user interface it creates. Connect and
 * ConnectForUpgrade both start with ConnectLink. They differ only in what they do with an
 * instrument found in its boot loader. Link failures are reported through Fail, which prints one
 * error text and disconnects.
 */
#include "cli/instrument_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/link_pauses.h"
#include "link/firmware_upgrade.h"
#include "link/link_errors.h"
#include "platform/tcp_address.h"
#include "platform/transport_factory.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli: ";
constexpr std::uint32_t kDefaultBaud = 9600;
constexpr std::uint32_t kMsPerSecond = 1000;
constexpr int kDefaultLatencyMs = 8;
// Asked before command mode ends a measurement the connect has interrupted.
constexpr std::string_view kMeasuringQuestion =
    "The instrument is measuring.\rStop the measurement and enter command mode?";

}  // namespace

// Common errno values get a hint, any other value from 1 to 4095 gets strerror's text, and
// anything else becomes "error N". For example, "/dev/ttyUSB0" with EBUSY gives "/dev/ttyUSB0:
// busy: another program uses the port".
std::string PortOpenFailure(const std::string& port, std::uint32_t error) {
    std::string reason;
    switch (error) {
        case ENOENT:
            reason = "there is no such port";
            break;
        case ENOTTY:
            reason = "not a serial port (not a terminal)";
            break;
        case EBUSY:
            reason = "busy: another program uses the port";
            break;
        case EACCES:
        case EPERM:
            reason = "permission denied (is the user in the dialout group?)";
            break;
        default:
            reason = error > 0 && error < 4096 ? std::strerror(static_cast<int>(error))
                                               : "error " + std::to_string(error);
    }
    return port + ": " + reason;
}

bool InstrumentSession::Prepare(const InstrumentOptions& options, Streams& io, std::string& error) {
    // An empty result means the string is neither a device path nor a tcp address; nothing is
    // created then, so a usage error touches no port.
    const auto transport = platform::ParseTransport(options.port);
    if (!transport) {
        error = "--port " + options.port +
                ": not a device path or tcp:ADDRESS:PORT with a numeric address";
        return false;
    }
    // ui_ is declared before link_, so the link, which is handed ui_.get() below, is destroyed
    // first.
    ui_ = MakeUserInterface(options, io);
    link_ = std::make_unique<link::CTsComm>(platform::MakeTransport(*transport));
    link::CTsComm& link = *link_;
    link.SetPortName(transport->openName);
    // The program's default port options, applied when the port opens: a short latency on a
    // USB adapter for the question-and-answer traffic, RTS low.
    link.Port()->SetLatencyTimer(kDefaultLatencyMs);
    link.Port()->SetRtsControl(false);
    link.SetUserInterface(ui_.get());
    link.SetSleeper(LinkSleeper());
    // The commands print the error text themselves, once, when they fail.
    link.SetShowErrors(false);
    // Seconds to milliseconds: --timeout 3 gives 3000; without --timeout the link keeps its own
    // time-out.
    if (options.timeout) link.SetCommTimeout(*options.timeout * kMsPerSecond);
    const bool tcp = transport->kind == platform::TransportKind::kTcpClient;
    // For a tcp: port the baud search and the hardware break are off whatever --no-search and
    // --hard-break say.
    link.SetBaudSearch(!options.noSearch && !tcp);
    link.SetWakeupMethod(options.hardBreak && !tcp ? link::kWakeupHardBreak
                                                   : link::kWakeupSoftBreak);
    // Only stored here; OpenPort applies it, since the speed can be set only on an open port.
    baud_ = options.baud.value_or(kDefaultBaud);
    // Only a warning: the connection goes ahead to a non-loopback address as well.
    if (tcp && !platform::ParseTcpAddress(transport->openName)->loopback) {
        // Whoever answers at that address is taken for the instrument.
        io.err << kTool << "warning: " << transport->openName
               << " is not on this computer; the line is neither encrypted nor "
                  "authenticated\n";
    }
    interrupt_ = std::make_unique<InterruptAsCancel>();
    return true;
}

bool InstrumentSession::OpenPort(Streams& io) {
    link::CTsComm& link = *link_;
    // The line speed can only be set on an open port; Connect keeps a port that is open.
    platform::ByteStream& port = *link.Port();
    // An open port keeps the speed it already has; a second call configures nothing.
    if (port.IsOpen()) return true;
    if (!port.Open(link.PortName())) {
        // The "\r" puts the port's own reason on a line after the link's reason when Fail prints
        // it.
        link.SetError(link::kErrOpenPort, link::ErrorReason(link::kErrOpenPort) + "\r" +
                                              PortOpenFailure(link.PortName(), port.LastError()));
        Fail(io);
        return false;
    }
    const platform::LineSettings line = port.GetLineSettings();
    // Only the speed changes: byte size, parity, stop bits, flow control and time-outs are read
    // back from the port and passed unchanged. A failed Configure does not stop the open; it is
    // only recorded for PortConfigured.
    configured_ = port.Configure(baud_, line.byteSize, line.parity, line.stopBits, line.flowControl,
                                 port.GetReadTimeouts().constant, port.GetWriteTimeouts().constant);
    return true;
}

bool InstrumentSession::Connect(Streams& io) {
    link::CTsComm& link = *link_;
    if (!ConnectLink(io)) return false;
    if (link.Mode() == link::kModeFirmwareUpgrade) {
        // Command mode cannot be reached from the boot loader: only an upgrade leaves it.
        PrintLinkError(io.err, link::kTextUpgradeNotCompleted);
        io.err << kTool << "(hydrel-cli firmware FILE.bin completes the upgrade)\n";
        // Printed directly rather than through Fail, so the link's error text is not added.
        link.Disconnect();
        return false;
    }
    return EnterCommandMode(io);
}

bool InstrumentSession::ConnectForUpgrade(Streams& io) {
    link::CTsComm& link = *link_;
    if (!ConnectLink(io)) return false;
    // Here the boot loader is what the upgrade needs: true without entering command mode, and the
    // link stays connected.
    if (link.Mode() == link::kModeFirmwareUpgrade) {
        io.err << kTool
               << "the instrument waits in its boot loader: this upgrade completes the one "
                  "that did not finish\n";
        return true;
    }
    return EnterCommandMode(io);
}

bool InstrumentSession::ConnectLink(Streams& io) {
    if (!OpenPort(io)) return false;
    if (!link_->Connect(false)) {
        Fail(io);
        return false;
    }
    return true;
}

bool InstrumentSession::EnterCommandMode(Streams& io) {
    link::CTsComm& link = *link_;
    // Only a measurement interrupted by the connect asks; any answer but kYes sends the continue
    // and ends the command with failure.
    if (link.Mode() == link::kModeConfirmation &&
        ui_->MessageBox(kMeasuringQuestion, link::MessageButtons::kYesNo) !=
            link::MessageAnswer::kYes) {
        // Left as it was found: the interrupted measurement goes on.
        link.SendContinue();
        io.err << kTool << "the instrument goes on measuring\n";
        link.Disconnect();
        return false;
    }
    if (!link.SetCommandMode()) {
        Fail(io);
        return false;
    }
    return true;
}

// Exactly one text is printed: "cancelled", a generic text when the link has none, or the link's
// text unless a message box already showed that same text.
int InstrumentSession::Fail(Streams& io) {
    link::CTsComm& link = *link_;
    ui_->CloseProgress();
    if (link.Cancelled())
        io.err << kTool << "cancelled\n";
    else if (link.ErrorText().empty())
        PrintLinkError(io.err, "Command failed!");
    else if (link.ErrorText() != ui_->LastMessage())  // a message box may have shown it already
        PrintLinkError(io.err, link.ErrorText());
    link.Disconnect();
    return kExitFailure;
}

std::unique_ptr<CliUserInterface> MakeUserInterface(const InstrumentOptions& options, Streams& io) {
    // Only the real terminal can show a progress bar in place and answer questions.
    const bool onTerminal = &io.err == &std::cerr;
    return std::make_unique<CliUserInterface>(
        io.err, onTerminal && ::isatty(STDIN_FILENO) ? &std::cin : nullptr, options.yes,
        onTerminal && ::isatty(STDERR_FILENO));
}

// The success of BytesQueued serves as the liveness test; the count itself is unused, and a null
// port is false without a call.
bool LineThere(platform::ByteStream* port) {
    std::size_t queued = 0;
    return port && port->BytesQueued(&queued);
}

namespace {

// Reaches the instrument as the command needs it, runs the work and disconnects.
int RunPrepared(const InstrumentCommand& command, InstrumentSession& session, Streams& io) {
    // Runs before any port is opened, so a false here leaves the port untouched.
    if (command.beforeConnect && !command.beforeConnect(session)) return kExitFailure;
    bool reached = false;
    // There is no default case: a Reach value not listed keeps reached false and ends with
    // failure.
    switch (command.reach) {
        case InstrumentCommand::Reach::kCommandMode:
            reached = session.Connect(io);
            break;
        case InstrumentCommand::Reach::kUpgrade:
            reached = session.ConnectForUpgrade(io);
            break;
        case InstrumentCommand::Reach::kPortOnly:
            reached = session.OpenPort(io);
            break;
    }
    // No disconnect here: each failing reach path has already disconnected or closed nothing.
    if (!reached) return kExitFailure;
    const int code = command.work(session);
    // Disconnects after the work whatever code it returned.
    session.Link().Disconnect();
    return code;
}

}  // namespace

// Shared options are declared before the command's own. check runs only after a successful parse,
// and the options are completed only when check found nothing, so only the first error is
// reported.
std::optional<int> ReadCommandLine(std::string_view name, void (*printHelp)(std::ostream&),
                                   std::span<const std::string> args, Streams& io,
                                   InstrumentOptions& options,
                                   const std::function<void(CLI::App& app)>& declare,
                                   const std::function<std::string()>& check) {
    CommandLine line(name, printHelp);
    AddInstrumentOptions(line.App(), options);
    if (declare) declare(line.App());
    if (const auto ended = line.Parse(args, io)) return ended;
    std::string error;
    if (check) error = check();
    // Its bool result is not needed: the outcome is in `error`.
    if (error.empty()) CompleteInstrumentOptions(options, error);
    if (!error.empty()) return line.UsageError(error, io);
    return std::nullopt;
}

int RunInstrumentCommand(const InstrumentCommand& command, std::span<const std::string> args,
                         Streams& io) {
    InstrumentOptions options;
    if (const auto ended = ReadCommandLine(command.name, command.printHelp, args, io, options,
                                           command.declareArguments, command.checkArguments))
        return *ended;
    std::string error;
    InstrumentSession session;
    if (!session.Prepare(options, io, error)) {
        // Printed with the command's name directly, not through the usage-error form, and returned
        // as kExitUsage before any port opens.
        io.err << "hydrel-cli " << command.name << ": " << error << '\n';
        return kExitUsage;
    }
    const int code = RunPrepared(command, session, io);
    // Ended by SIGTERM or SIGHUP: the instrument has been left in a known state, and whoever
    // asked the program to end sees it end by that signal.
    InterruptAsCancel::EndIfAsked();
    return code;
}

}  // namespace hydrel::cli
