/*
 * Dispatches hydrel-cli's command line to one entry of a fixed command table. Run first parses,
 * with a throwaway CLI11 app set as a prefix command, the instrument options and --version that
 * may stand before the command's name, so parsing stops at the first word that is not an option
 * and leaves the rest. It looks that word up in kCommands, rebuilds the arguments as the leading
 * options followed by everything after the name, and calls the command's function with them.
 * PrintUsage renders the same table for help and for usage errors, and Commands hands the table to
 * other code.
 */
#include <array>
#include <ostream>
#include <vector>

#include "cli/command.h"
#include "cli/command_line.h"
#include "cli/convert_command.h"
#include "cli/instrument_options.h"
#include "cli/plan_command.h"
#include "cli/plot_command.h"
#include "cli/version.h"

namespace hydrel::cli {

// The recorder and online commands.
int FilesCommand(std::span<const std::string> args, Streams& io);
int DownloadCommand(std::span<const std::string> args, Streams& io);
int DumpCommand(std::span<const std::string> args, Streams& io);
int EraseCommand(std::span<const std::string> args, Streams& io);
int OnlineCommand(std::span<const std::string> args, Streams& io);
// The deployment document's commands.
int DeployCommand(std::span<const std::string> args, Streams& io);
int StopCommand(std::span<const std::string> args, Streams& io);
int ConnectCommand(std::span<const std::string> args, Streams& io);
int HeadConfigCommand(std::span<const std::string> args, Streams& io);
// The service commands.
int FirmwareCommand(std::span<const std::string> args, Streams& io);
int PortsCommand(std::span<const std::string> args, Streams& io);
int ImmImpedanceCommand(std::span<const std::string> args, Streams& io);
int TerminalCommand(std::span<const std::string> args, Streams& io);
int CtSensorCommand(std::span<const std::string> args, Streams& io);
int CalibrateCommand(std::span<const std::string> args, Streams& io);

namespace {

// Printed by CommandLine::Parse when -h or --help is given; the exit statuses listed must match
// what VersionCommand returns.
void PrintVersionHelp(std::ostream& out) {
    out << "Usage: hydrel-cli version\n\nPrints the program's name and version.\n\n"
           "Exit status: 0 printed, 2 wrong usage.\n";
}

// Goes through CommandLine even though it takes no options, so --help, a stray argument and "--"
// behave as in every other command.
int VersionCommand(std::span<const std::string> args, Streams& io) {
    CommandLine line("version", PrintVersionHelp);
    if (const auto ended = line.Parse(args, io)) return *ended;
    io.out << kProductName << ' ' << kVersionText << '\n';
    return kExitOk;
}

// The order here is the order of the usage listing; Run takes the first entry whose name equals
// the typed word exactly, so names must stay unique.
constexpr std::array kCommands{
    Command{"version", "print the program version", VersionCommand},
    Command{"plan", "create, change and show deployment plans (.dep)", PlanCommand},
    Command{"convert", "convert recorded data files into text tables", ConvertCommand},
    Command{"info", "show what a recorded data file holds", InfoCommand},
    Command{"plot", "draw a quick-look page of a deployment into a PNG file", PlotCommand},
    Command{"repair", "copy a data file behind a complete configuration", RepairCommand},
    Command{"truncate", "copy a data file up to its first time discrepancy", TruncateCommand},
    Command{"merge", "join SD memory card logger files into one data file", MergeCommand},
    Command{"status", "connect and show the instrument's identity, battery, clock, recorder",
            StatusCommand},
    Command{"connect", "connect and show the instrument's wake-up banner", ConnectCommand},
    Command{"deploy", "start a recorder deployment with a plan (.dep)", DeployCommand},
    Command{"stop", "stop a recorder deployment", StopCommand},
    Command{"clock", "show the instrument clock, or set it and read it back", ClockCommand},
    Command{"files", "list the files on the instrument's recorder", FilesCommand},
    Command{"download", "download a recorder file to disk", DownloadCommand},
    Command{"dump", "read a raw range of recorder memory to a file", DumpCommand},
    Command{"erase", "erase the instrument's recorder", EraseCommand},
    Command{"online", "collect data online, print and record it", OnlineCommand},
    Command{"firmware", "upgrade the instrument's firmware from a .bin file", FirmwareCommand},
    Command{"head-config", "load a new sensor head configuration (.bin)", HeadConfigCommand},
    Command{"ports", "list the serial ports of this computer", PortsCommand},
    Command{"imm-impedance", "measure the inductive coupler's impedance", ImmImpedanceCommand},
    Command{"terminal", "a raw terminal on the instrument's port", TerminalCommand},
    Command{"ct-sensor", "set up a serial CT sensor and show its values", CtSensorCommand},
    Command{"calibrate", "compass, magnetometer and temperature calibration on deck",
            CalibrateCommand},
};

// Width of the command-name column of the usage text: the longest name plus a gap.
constexpr std::size_t kNameColumn = 16;

// Goes to stdout for help and to stderr, followed by exit 2, when Run rejects the command line.
void PrintUsage(std::ostream& out) {
    out << "Usage: hydrel-cli COMMAND [ARGS...]\n"
           "       hydrel-cli [INSTRUMENT OPTIONS] COMMAND [ARGS...]\n\n"
           "The command-line companion of the Hydrel deep-water current meter.\n\n"
           "Commands:\n";
    for (const Command& command : kCommands) {
        out << "  " << command.name;
        // Pads each name out to the column, so the summaries line up at column 18 (two blanks plus
        // 16): "version" has 7 characters and gets 9 blanks.
        for (std::size_t i = command.name.size(); i < kNameColumn; ++i) out << ' ';
        out << command.summary << '\n';
    }
    out << "\nThe instrument options (--port, --baud, --timeout, --no-search, --hard-break,\n"
           "--yes) may also stand before COMMAND. Every command takes --option value and\n"
           "--option=value, and -- before arguments that begin with a dash.\n"
           "Run 'hydrel-cli COMMAND --help' for the options of a command.\n\n"
           "Exit status: 0 done, 1 failed, 2 wrong usage.\n";
}

}  // namespace

// A view of the constexpr table, which lives for the whole program, so the span never dangles.
std::span<const Command> Commands() { return kCommands; }

int Run(std::span<const std::string> args, Streams& io) {
    // The instrument options may stand before the command's name; they are read here only to
    // find where the name is, and handed to the command as its first arguments.
    CLI::App before;
    // Values parsed here are thrown away; the command reads them again from the arguments it is
    // handed.
    InstrumentOptions ignored;
    before.set_help_flag("-h,--help");
    before.prefix_command();
    AddInstrumentOptions(before, ignored);
    bool version = false;
    // --version only matters when no command follows; before a command it stays among the leading
    // arguments and goes to that command.
    before.add_flag("--version", version);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        // CLI11's vector overload takes the arguments last first, hence the reversed copy.
        before.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        PrintUsage(io.out);
        return kExitOk;
    } catch (const CLI::ParseError& error) {
        // An error this early has no command to name, so the line says just "hydrel-cli:" and the
        // whole usage follows on stderr.
        io.err << "hydrel-cli: " << ErrorText(error) << '\n';
        PrintUsage(io.err);
        return kExitUsage;
    }
    const std::vector<std::string> rest = before.remaining();
    if (rest.empty() && version) return VersionCommand({}, io);
    if (rest.empty()) {
        PrintUsage(io.err);
        return kExitUsage;
    }
    // "help" is handled here and is not in the table, so it never appears in the listing and
    // cannot be shadowed by a command.
    if (rest[0] == "help") {
        PrintUsage(io.out);
        return kExitOk;
    }
    for (const Command& command : kCommands) {
        if (command.name != rest[0]) continue;
        // Keeps the leading options by count, which assumes rest is the untouched tail of args.
        // With "--port COM3 status --yes", rest is "status --yes" and the command gets "--port
        // COM3 --yes".
        std::vector<std::string> commandArgs(args.begin(), args.end() - rest.size());
        commandArgs.insert(commandArgs.end(), rest.begin() + 1, rest.end());
        return command.run(commandArgs, io);
    }
    // No entry matched the first leftover word, which is reported together with the full usage and
    // exit 2.
    io.err << "hydrel-cli: unknown command '" << rest[0] << "'\n";
    PrintUsage(io.err);
    return kExitUsage;
}

}  // namespace hydrel::cli
