// hydrel-cli erase: erases the recorder after a confirmation.

#include <ostream>
#include <string>

#include "cli/instrument_options.h"
#include "link/recorder.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli erase: ";
constexpr std::string_view kQuestion =
    "Erase the recorder?\rEvery file on it is lost.\r\rAre you sure you want to continue?";

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli erase [INSTRUMENT OPTIONS]\n\n"
           "Erases the instrument's recorder. Asks for confirmation unless --yes is given.\n"
           "An instrument clock more than two minutes off is set to this computer's clock.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 erased, 1 failed or not confirmed, 2 wrong usage.\n";
}

}  // namespace

int EraseCommand(std::span<const std::string> args, Streams& io) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        PrintHelp(io.out);
        return kExitOk;
    }
    InstrumentOptions options;
    std::vector<std::string> rest;
    std::string error;
    if (ParseInstrumentOptions(args, options, rest, error) && !rest.empty())
        error = "unexpected argument '" + rest[0] + "'";
    if (!error.empty()) {
        io.err << kTool << error << "\nTry 'hydrel-cli erase --help'.\n";
        return kExitUsage;
    }
    InstrumentSession session;
    if (!session.Prepare(options, io, error)) {
        io.err << kTool << error << '\n';
        return kExitUsage;
    }
    if (!session.Connect(io)) return kExitFailure;
    link::CTsComm& link = session.Link();
    if (session.Ui().MessageBox(kQuestion, link::MessageButtons::kYesNo) !=
        link::MessageAnswer::kYes) {
        io.err << kTool << "not erased\n";
        link.Disconnect();
        return kExitFailure;
    }
    if (!link.Recorder().Format(true)) return session.Fail(io);
    io.out << "Recorder erased.\n";
    link.Disconnect();
    return kExitOk;
}

}  // namespace hydrel::cli
