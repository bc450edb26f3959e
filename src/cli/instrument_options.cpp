#include "cli/instrument_options.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <ostream>

#include "link/link_errors.h"
#include "platform/tcp_address.h"
#include "platform/transport_factory.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli: ";
constexpr const char* kPortVariable = "HYDREL_PORT";
constexpr std::uint32_t kDefaultBaud = 9600;
// Only the rates the instrument has a code of its own for: another rate would leave the port
// at a speed the instrument does not use.
constexpr std::array<std::uint32_t, 12> kBaudRates{300,   600,   1200,  2400,   4800,   9600,
                                                   19200, 38400, 57600, 115200, 600000, 1200000};
constexpr std::uint32_t kMinTimeoutSeconds = 1;
constexpr std::uint32_t kMaxTimeoutSeconds = 600;
constexpr std::uint32_t kMsPerSecond = 1000;
// Asked before command mode ends a measurement the connect has interrupted.
constexpr std::string_view kMeasuringQuestion =
    "The instrument is measuring.\rStop the measurement and enter command mode?";

bool ParseNumber(std::string_view text, std::uint32_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const std::string_view kInstrumentOptionsHelp =
    "Instrument options:\n"
    "  --port DEVICE         the instrument's port: a device path (/dev/ttyUSB0) or\n"
    "                        tcp:ADDRESS:PORT of a serial device server (numeric address);\n"
    "                        default: the HYDREL_PORT environment variable\n"
    "  --baud N              line speed to connect at: 300 600 1200 2400 4800 9600 19200\n"
    "                        38400 57600 115200 600000 1200000 (default 9600); an instrument\n"
    "                        found at another speed is switched to this one\n"
    "  --timeout SECONDS     command time-out, 1 to 600 (default 1)\n"
    "  --no-search           do not search the line speed when the instrument does not answer\n"
    "  --hard-break          wake the instrument with a hardware break (serial lines only)\n"
    "  --yes                 answer yes to every question\n"
    "Over TCP the line speed is the device server's: no search, soft breaks only.\n";

bool ParseInstrumentOptions(std::span<const std::string> args, InstrumentOptions& options,
                            std::vector<std::string>& rest, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--port") {
            if (!value(options.port)) return false;
        } else if (arg == "--baud") {
            if (!value(text)) return false;
            std::uint32_t baud = 0;
            if (!ParseNumber(text, baud) ||
                std::find(kBaudRates.begin(), kBaudRates.end(), baud) == kBaudRates.end()) {
                error = "--baud " + text + ": not a line speed of the instrument";
                return false;
            }
            options.baud = baud;
        } else if (arg == "--timeout") {
            if (!value(text)) return false;
            std::uint32_t seconds = 0;
            if (!ParseNumber(text, seconds) || seconds < kMinTimeoutSeconds ||
                seconds > kMaxTimeoutSeconds) {
                error = "--timeout " + text + ": give whole seconds from 1 to 600";
                return false;
            }
            options.timeout = seconds;
        } else if (arg == "--no-search") {
            options.noSearch = true;
        } else if (arg == "--hard-break") {
            options.hardBreak = true;
        } else if (arg == "--yes" || arg == "-y") {
            options.yes = true;
        } else {
            rest.push_back(arg);
        }
    }
    if (options.port.empty()) {
        if (const char* port = std::getenv(kPortVariable)) options.port = port;
    }
    if (options.port.empty()) {
        error = "no port given (--port DEVICE or tcp:ADDRESS:PORT)";
        return false;
    }
    return true;
}

bool InstrumentSession::Prepare(const InstrumentOptions& options, Streams& io, std::string& error) {
    const auto spec = platform::ParseTransport(options.port);
    if (!spec) {
        error = "--port " + options.port +
                ": not a device path or tcp:ADDRESS:PORT with a numeric address";
        return false;
    }
    // Only the real terminal can show a progress bar in place and answer questions.
    const bool onTerminal = &io.err == &std::cerr;
    ui_ = std::make_unique<CliUserInterface>(
        io.err, onTerminal && ::isatty(STDIN_FILENO) ? &std::cin : nullptr, options.yes,
        onTerminal && ::isatty(STDERR_FILENO));
    link_ = std::make_unique<link::CTsComm>(platform::MakeTransport(*spec));
    link::CTsComm& link = *link_;
    link.SetPortName(spec->openName);
    link.SetUserInterface(ui_.get());
    // The commands print the error text themselves, once, when they fail.
    link.SetShowErrors(false);
    if (options.timeout) link.SetCommTimeout(*options.timeout * kMsPerSecond);
    const bool tcp = spec->kind == platform::TransportKind::kTcpClient;
    link.SetBaudSearch(!options.noSearch && !tcp);
    link.SetWakeupMethod(options.hardBreak && !tcp ? link::kWakeupHardBreak
                                                   : link::kWakeupSoftBreak);
    baud_ = options.baud.value_or(kDefaultBaud);
    if (tcp && !platform::ParseTcpAddress(spec->openName)->loopback) {
        // Whoever answers at that address is taken for the instrument.
        io.err << kTool << "warning: " << spec->openName
               << " is not on this computer; the line is neither encrypted nor "
                  "authenticated\n";
    }
    interrupt_ = std::make_unique<InterruptAsCancel>();
    return true;
}

bool InstrumentSession::Connect(Streams& io) {
    link::CTsComm& link = *link_;
    // The line speed can only be set on an open port; Connect keeps a port that is open.
    platform::ByteStream& port = *link.Port();
    if (!port.IsOpen()) {
        if (!port.Open(link.PortName())) {
            link.SetError(link::kErrOpenPort, link::ErrorReason(link::kErrOpenPort));
            Fail(io);
            return false;
        }
        const platform::LineSettings line = port.GetLineSettings();
        port.Configure(baud_, line.byteSize, line.parity, line.stopBits, line.flowControl,
                       port.GetReadTimeouts().constant, port.GetWriteTimeouts().constant);
    }
    if (!link.Connect(false)) {
        Fail(io);
        return false;
    }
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

int InstrumentSession::Fail(Streams& io) {
    link::CTsComm& link = *link_;
    ui_->CloseProgress();
    if (link.Cancelled())
        io.err << kTool << "cancelled\n";
    else
        PrintLinkError(io.err, link.ErrorText().empty() ? "Command failed!" : link.ErrorText());
    link.Disconnect();
    return kExitFailure;
}

void PrintLinkError(std::ostream& err, std::string_view text) {
    const std::string shown = link::DisplayText(text);
    std::size_t start = 0;
    while (start <= shown.size()) {
        const std::size_t end = shown.find('\n', start);
        const std::string_view line =
            std::string_view(shown).substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty()) err << kTool << line << '\n';
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace hydrel::cli
