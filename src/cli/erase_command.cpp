// hydrel-cli erase: erases the recorder after a confirmation.

#include <ostream>
#include <string>

#include "cli/instrument_session.h"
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
    InstrumentCommand command{"erase", PrintHelp};
    command.work = [&io](InstrumentSession& session) {
        // Any answer other than Yes leaves the recorder untouched and exits with 1.
        if (session.Ui().MessageBox(kQuestion, link::MessageButtons::kYesNo) !=
            link::MessageAnswer::kYes) {
            io.err << kTool << "not erased\n";
            return kExitFailure;
        }
        // A failed format is reported by session.Fail, and its result is the exit code.
        if (!session.Link().Recorder().Format(true)) return session.Fail(io);
        io.out << "Recorder erased.\n";
        return kExitOk;
    };
    return RunInstrumentCommand(command, args, io);
}

}  // namespace hydrel::cli
