/*
 * Declares the instrument options the commands share, checks them, and prints link errors to
 * stderr. AddInstrumentOptions binds the options to an InstrumentOptions structure: the baud and
 * timeout texts are checked against the allowed rates or range, and only then are they stored.
 * CompleteInstrumentOptions runs after parsing; it takes the port from HYDREL_PORT when none was
 * given and fails when there is still none. IsInstrumentBaudRate uses the same list of rates that
 * firmware --rate is checked against.
 */
#include "cli/instrument_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <ostream>

#include "cli/command_line.h"
#include "link/link_errors.h"
#include "link/user_interface.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli: ";
// Read only when --port was not given.
constexpr const char* kPortVariable = "HYDREL_PORT";
// Only the rates the instrument has a code of its own for: another rate would leave the port
// at a speed the instrument does not use.
constexpr std::array<std::uint32_t, 12> kBaudRates{300,   600,   1200,  2400,   4800,   9600,
                                                   19200, 38400, 57600, 115200, 600000, 1200000};
// Timeouts are whole seconds from 1 to 600, the same range the help text and the check message
// give.
constexpr std::uint32_t kMinTimeoutSeconds = 1;
constexpr std::uint32_t kMaxTimeoutSeconds = 600;

// Succeeds only when the whole text is decimal digits that fit in 32 bits; "+5", " 5", "5s" and
// 4294967296 all fail.
bool ParseNumber(std::string_view text, std::uint32_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool IsInstrumentBaudRate(std::uint32_t baud) {
    return std::find(kBaudRates.begin(), kBaudRates.end(), baud) != kBaudRates.end();
}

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

void AddInstrumentOptions(CLI::App& app, InstrumentOptions& options) {
    // With take_last, a repeated option keeps the value given last.
    app.add_option("--port", options.port)->take_last();
    app.add_option_function<std::string>("--baud",
                                         [&options](const std::string& text) {
                                             std::uint32_t baud = 0;
                                             // The check below has already accepted the text, so
                                             // this parse has a valid number to store.
                                             ParseNumber(text, baud);
                                             options.baud = baud;
                                         })
        ->check(ValueCheck([](const std::string& text) -> std::string {
            std::uint32_t baud = 0;
            if (ParseNumber(text, baud) && IsInstrumentBaudRate(baud)) return {};
            return "not a line speed of the instrument";
        }))
        ->take_last();
    app.add_option_function<std::string>("--timeout",
                                         [&options](const std::string& text) {
                                             std::uint32_t seconds = 0;
                                             // As with --baud, the text reaching this callback has
                                             // passed the range check.
                                             ParseNumber(text, seconds);
                                             options.timeout = seconds;
                                         })
        ->check(ValueCheck([](const std::string& text) -> std::string {
            std::uint32_t seconds = 0;
            if (ParseNumber(text, seconds) && seconds >= kMinTimeoutSeconds &&
                seconds <= kMaxTimeoutSeconds)
                return {};
            return "give whole seconds from 1 to 600";
        }))
        ->take_last();
    app.add_flag("--no-search", options.noSearch);
    app.add_flag("--hard-break", options.hardBreak);
    // --yes also has the short form -y.
    app.add_flag("-y,--yes", options.yes);
}

// A HYDREL_PORT that is set but empty leaves the port empty, which gives the same error as having
// no port at all.
bool CompleteInstrumentOptions(InstrumentOptions& options, std::string& error) {
    if (options.port.empty()) {
        if (const char* port = std::getenv(kPortVariable)) options.port = port;
    }
    if (options.port.empty()) {
        error = "no port given (--port DEVICE or tcp:ADDRESS:PORT)";
        return false;
    }
    return true;
}

// Splits the displayed text at each '\n' and writes every non-empty line with the tool prefix, so
// "A\n\nB" gives two lines.
void PrintLinkError(std::ostream& err, std::string_view text) {
    const std::string shown = link::DisplayText(text);
    std::size_t start = 0;
    // Testing with <= lets the text after the last '\n' be printed; when the text ends in '\n',
    // the final piece is empty and is skipped.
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
