// hydrel-cli terminal: a raw terminal on the instrument's port for service work. Keys go to the
// line as typed, what arrives is shown as the desktop terminal shows it, and command lines and
// command files go out as text or hexadecimal bytes. From a pipe or a file it takes command
// lines, so that a session can be scripted.

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/instrument_session.h"
#include "cli/raw_console.h"
#include "cli/terminal_console.h"
#include "cli/terminal_keys.h"
#include "link/terminal.h"

namespace hydrel::cli {
namespace {

using namespace std::chrono_literals;

// This prefix starts the command's messages on the error stream.
constexpr std::string_view kTool = "hydrel-cli terminal: ";
// How long the loop waits for a key before it looks at the line and the clock again.
constexpr int kInputPollMs = 100;
// At most this many bytes are taken from standard input in one poll round.
constexpr std::size_t kInputChunk = 256;
// After scripted input ends, the session goes on until the line has been quiet this long.
constexpr std::uint32_t kDefaultQuietMs = 1000;
// This is the upper limit for --wait (600000 ms, ten minutes), enforced by the check in
// DeclareArguments.
constexpr std::uint32_t kMostQuietMs = 600000;

// DeclareArguments binds these fields to the parser, and a field keeps its default when its option
// is absent.
struct TerminalArguments {
    bool echo = false;
    bool binary = false;
    bool hexCommands = false;
    bool rawInput = false;
    bool sendBreak = false;
    std::string logPath;
    bool appendLog = false;
    std::vector<std::string> commandFiles;
    std::uint32_t quietMs = kDefaultQuietMs;
};

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli terminal [--echo] [--binary] [--hex] [--log FILE [--append]]\n"
           "                          [--command-file FILE]... [--break] [--raw-input]\n"
           "                          [--wait MS] [INSTRUMENT OPTIONS]\n\n"
           "A raw terminal on the instrument's port, past the instrument protocol: what is typed\n"
           "goes to the line key by key, what arrives is shown (carriage returns as line\n"
           "breaks, acknowledge and refusal bytes as \xC2\xB6 and \xC2\xA7, other control "
           "bytes as \".\").\n\n"
           "On a console: Ctrl+] ends the session. Ctrl+T then b sends a break, c reads a\n"
           "command line, e, x and h switch echo, hex display and hex commands, ? lists the\n"
           "keys, Ctrl+T sends Ctrl+T itself. Every other key, Ctrl+C included, goes to the\n"
           "line. The console's settings come back at the end.\n"
           "From a pipe or a file: each line is a command line (upper case, no line end\n"
           "added); once the input ends, the session ends when the line has been quiet for\n"
           "--wait milliseconds. Ctrl+C ends it too.\n\n"
           "  --echo               show what is sent, in blue (received text is green)\n"
           "  --binary             show what arrives as a hex dump, 16 bytes a line\n"
           "  --hex                command lines hold hexadecimal bytes (\"a5 0F\" sends A5 0F)\n"
           "  --log FILE           write every byte received, unchanged, to FILE (an existing\n"
           "                       FILE is replaced only when you agree, or with --yes)\n"
           "  --append             add to the end of an existing log FILE instead\n"
           "  --command-file FILE  send FILE first: a .txt file line by line, each line with\n"
           "                       CR LF and a pause of 250 ms; another file whole with\n"
           "                       --binary, else its first line; may be repeated\n"
           "  --break              send a break first (the soft break; a line break with\n"
           "                       --hard-break)\n"
           "  --raw-input          send piped input byte for byte, as typed\n"
           "  --wait MS            quiet time that ends a scripted session (default 1000)\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 done, 1 the port could not be opened, a file could not be read or\n"
           "written, or the line was lost, 2 wrong usage.\n";
}

void DeclareArguments(CLI::App& app, TerminalArguments& out) {
    app.add_flag("--echo", out.echo);
    app.add_flag("--binary", out.binary);
    app.add_flag("--hex", out.hexCommands);
    app.add_flag("--raw-input", out.rawInput);
    app.add_flag("--break", out.sendBreak);
    app.add_option("--log", out.logPath);
    app.add_flag("--append", out.appendLog);
    // With extra arguments disallowed, each --command-file takes exactly one file, so several
    // files need the option repeated.
    app.add_option("--command-file", out.commandFiles)->allow_extra_args(false);
    // from_chars must consume the whole text and fit a uint32, so "12ms", "-5" and "" are refused;
    // "600001" parses but fails the range test.
    app.add_option("--wait", out.quietMs)
        ->check(ValueCheck([](const std::string& text) -> std::string {
            std::uint32_t ms = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
            if (ec == std::errc() && end == text.data() + text.size() && ms <= kMostQuietMs)
                return {};
            return "give milliseconds from 0 to 600000";
        }));
}

// Currently this is the only rule that spans options: --append alone has no file to add to.
std::string CheckArguments(const TerminalArguments& arguments) {
    if (arguments.appendLog && arguments.logPath.empty()) return "--append needs --log FILE";
    return {};
}

// Asks before an existing log file is replaced; false when it is to be kept.
bool MayReplaceLog(InstrumentSession& session, const TerminalArguments& arguments, Streams& io) {
    // The error_code overload keeps exists from throwing; a path that cannot be examined counts as
    // absent, and the log goes ahead.
    std::error_code error;
    // Short-circuiting means the question is asked only when a log is wanted, appending is off and
    // the file exists.
    if (arguments.logPath.empty() || arguments.appendLog ||
        !std::filesystem::exists(arguments.logPath, error) ||
        session.Ui().MessageBox(arguments.logPath + " already exists.\rDo you want to replace it?",
                                link::MessageButtons::kYesNo) == link::MessageAnswer::kYes) {
        return true;
    }
    io.err << kTool << "not replaced: " << arguments.logPath << " (--append adds to it)\n";
    return false;
}

// Reads what is there on `fd` within the poll time: the bytes, empty when nothing came;
// `ended` when the input is at its end (or unreadable).
std::string ReadInput(int fd, bool& ended) {
    // A timeout or a poll error returns empty and leaves ended untouched, so the caller simply
    // goes round again.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kInputPollMs) <= 0) return {};
    std::array<char, kInputChunk> buffer{};
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) {
        // A read of 0 bytes is the end of input; an interrupted or would-block read is not, but
        // any other read error is treated as the end.
        ended = !(got < 0 && (errno == EINTR || errno == EAGAIN));
        return {};
    }
    return std::string(buffer.data(), static_cast<std::size_t>(got));
}

// A line typed on the console in its own mode (Ctrl+T c).
std::string ReadCommandLine(RawConsole& console, Streams& io) {
    // Raw mode is suspended while the prompt and line are read, then resumed; a newline, end of
    // input or a read error ends the line, and the newline is not kept.
    console.Suspend();
    io.err << "Command: " << std::flush;
    std::string line;
    char c = 0;
    while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
    console.Resume();
    return line;
}

// Switches one setting of the terminal and says how it stands now.
void Toggle(link::CTerminal& terminal, bool (link::CTerminal::*get)() const,
            void (link::CTerminal::*set)(bool), std::string_view what, Streams& io) {
    (terminal.*set)(!(terminal.*get)());
    // The setting is read back after it is set, so the message shows what the terminal now holds.
    io.err << '[' << what << ((terminal.*get)() ? " on]" : " off]") << '\n';
}

// The interactive session on a console; the exit code.
int Interactive(link::CTerminal& terminal, platform::ByteStream* port, Streams& io) {
    // The console object is built first, so its destructor runs on every return from this
    // function.
    RawConsole console(STDIN_FILENO);
    io.err << kTerminalKeysHelp;
    TerminalKeys keys;
    while (true) {
        // The line is checked every round, at most kInputPollMs apart while no keys arrive.
        if (!LineThere(port)) {
            io.err << kTool << "the line was lost\n";
            return kExitFailure;
        }
        bool ended = false;
        const std::string input = ReadInput(STDIN_FILENO, ended);
        // The end of standard input ends the session with success.
        if (ended) return kExitOk;
        // Keys are handled in the order typed; a Ctrl+T split across two reads is carried inside
        // keys.
        for (const TerminalKey& key :
             keys.Take({reinterpret_cast<const std::uint8_t*>(input.data()), input.size()})) {
            switch (key.action) {
                case TerminalKeyAction::kType:
                    terminal.TypedText(key.bytes);
                    break;
                case TerminalKeyAction::kExit:
                    // Returning here drops any keys that followed the exit key in the same read.
                    return kExitOk;
                case TerminalKeyAction::kBreak:
                    terminal.SendBreak();
                    break;
                case TerminalKeyAction::kCommandLine:
                    // ReadCommandLine blocks, so nothing else in this loop runs while the line is
                    // typed.
                    terminal.SendTerminalCommand(ReadCommandLine(console, io));
                    break;
                case TerminalKeyAction::kToggleEcho:
                    Toggle(terminal, &link::CTerminal::Echo, &link::CTerminal::SetEcho, "echo", io);
                    break;
                case TerminalKeyAction::kToggleBinary:
                    Toggle(terminal, &link::CTerminal::BinaryMode, &link::CTerminal::SetBinaryMode,
                           "hex display", io);
                    break;
                case TerminalKeyAction::kToggleHex:
                    Toggle(terminal, &link::CTerminal::HexCommands,
                           &link::CTerminal::SetHexCommands, "hex commands", io);
                    break;
                case TerminalKeyAction::kHelp:
                    io.err << kTerminalKeysHelp;
                    break;
            }
        }
    }
}

// Sends what came from the pipe: whole lines as command lines (or every byte as typed).
void SendInput(link::CTerminal& terminal, const TerminalArguments& arguments, std::string& pending,
               bool ended) {
    // In raw input every byte, newlines included, goes out as typed and nothing is held back.
    if (arguments.rawInput) {
        for (const char c : pending) terminal.TypedCharacter(static_cast<std::uint8_t>(c));
        pending.clear();
        return;
    }
    std::size_t lineEnd = 0;
    // Only complete lines are sent, and a part without a newline waits for the next read; for
    // example, "AB\r\nC" sends "AB" and keeps "C".
    while ((lineEnd = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, lineEnd);
        pending.erase(0, lineEnd + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        terminal.SendTerminalCommand(line);
    }
    // At the end of input, the last line without a newline is sent as it is.
    if (ended && !pending.empty()) {
        terminal.SendTerminalCommand(pending);
        pending.clear();
    }
}

// The scripted session from a pipe or a file; the exit code.
int Scripted(link::CTerminal& terminal, platform::ByteStream* port, const ConsoleDisplay& display,
             const TerminalArguments& arguments, Streams& io) {
    std::string pending;
    bool ended = false;
    // This value is only compared once ended is true, and it is reset at that moment.
    auto endedAt = std::chrono::steady_clock::now();
    const auto quiet = std::chrono::milliseconds(arguments.quietMs);
    // An interrupt request stops the loop; on this path the request is taken after the loop.
    while (!InterruptAsCancel::Requested()) {
        if (!LineThere(port)) {
            io.err << kTool << "the line was lost\n";
            return kExitFailure;
        }
        if (!ended) {
            pending += ReadInput(STDIN_FILENO, ended);
            SendInput(terminal, arguments, pending, ended);
            if (ended) endedAt = std::chrono::steady_clock::now();
            // While input lasts, the poll inside ReadInput sets the pace, so no sleep is needed.
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        // Both quiet periods must have passed; with --wait 1000 and a reply 800 ms after the input
        // ended, the session ends about 1800 ms after the end of input.
        if (now - endedAt >= quiet && now - display.LastReceived() >= quiet) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kInputPollMs));
    }
    InterruptAsCancel::TakeRequest();
    return kExitOk;
}

// Log, break and command files before the session proper; false after a failure.
bool SendFirst(link::CTerminal& terminal, const TerminalArguments& arguments) {
    // The log is started before anything is sent, so the replies to the break and the command
    // files can reach it.
    if (!arguments.logPath.empty() && !terminal.StartLog(arguments.logPath, arguments.appendLog))
        return false;
    if (arguments.sendBreak && !terminal.SendBreak()) return false;
    // Files go out in the order given, and the first failure stops the rest.
    for (const std::string& file : arguments.commandFiles) {
        if (!terminal.SendCommandFile(file)) return false;
    }
    return true;
}

int RunTerminal(InstrumentSession& session, const TerminalArguments& arguments, Streams& io) {
    link::CTsComm& link = session.Link();
    // An unconfigured port is reported, but the session still goes on.
    if (!session.PortConfigured()) io.err << "hydrel-cli: Unable to configure port.\n";
    // Whether standard input is a terminal decides between the interactive and the scripted
    // session.
    const bool console = ::isatty(STDIN_FILENO) != 0;
    // Colour and in-place redrawing are used only when output goes to the real standard output and
    // that is a terminal.
    ConsoleDisplay display(io.out, &io.out == &std::cout && ::isatty(STDOUT_FILENO));
    link::CTerminal terminal(link, display);
    terminal.SetEcho(arguments.echo);
    terminal.SetHexCommands(arguments.hexCommands);
    if (arguments.binary) terminal.SetBinaryMode(true);
    if (!terminal.Start()) {
        io.err << kTool << "the port cannot be read\n";
        return kExitFailure;
    }
    io.err << kTool << "on " << link.PortName() << " at " << link.BaudRate() << " Bd\n";
    // The code stays failure when SendFirst fails, so a failed log, break or command file gives
    // exit 1.
    int code = kExitFailure;
    if (SendFirst(terminal, arguments)) {
        code = console ? Interactive(terminal, link.Port(), io)
                       : Scripted(terminal, link.Port(), display, arguments, io);
    }
    // Stop is retried until it succeeds, and only then are the log closed and the open line
    // written.
    while (!terminal.Stop()) {
    }
    terminal.StopLog();
    // In a pipe, this is what writes a last line that has no line break.
    display.Finish();
    return code;
}

}  // namespace

int TerminalCommand(std::span<const std::string> args, Streams& io) {
    TerminalArguments arguments;
    InstrumentCommand command{"terminal", PrintHelp};
    // Only the port is reached, which leaves the line free for raw traffic.
    command.reach = InstrumentCommand::Reach::kPortOnly;
    command.declareArguments = [&arguments](CLI::App& app) { DeclareArguments(app, arguments); };
    command.checkArguments = [&arguments] { return CheckArguments(arguments); };
    // A false answer from MayReplaceLog reaches RunInstrumentCommand before the connection is
    // made.
    command.beforeConnect = [&](InstrumentSession& session) {
        return MayReplaceLog(session, arguments, io);
    };
    command.work = [&](InstrumentSession& session) { return RunTerminal(session, arguments, io); };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
