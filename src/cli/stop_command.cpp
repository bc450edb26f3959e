// hydrel-cli stop: Stop Recorder Deployment.

#include <ostream>

#include "cli/document_session.h"

namespace hydrel::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli stop [INSTRUMENT OPTIONS]\n\n"
           "Stops a running recorder deployment after a confirmation and prints the computer\n"
           "time, the instrument time and their difference. An instrument that is not\n"
           "measuring is left as it is.\n\n"
        << kInstrumentOptionsHelp
        << "\nExit status: 0 stopped (or not measuring), 1 not stopped, 2 wrong usage.\n";
}

}  // namespace

int StopCommand(std::span<const std::string> args, Streams& io) {
    // RunDocumentCommand supplies the deployment document to the work below.
    DocumentCommand command{"stop", PrintHelp};
    command.work = [&io](app::CDeployDoc& doc) {
        // Stopped and not measuring both succeed; a declined confirmation prints a note and
        // returns failure.
        switch (doc.OnStopRecorderDeployment()) {
            case app::StopOutcome::kStopped:
                return kExitOk;
            case app::StopOutcome::kNotMeasuring:
                io.out << "The instrument is not measuring.\n";
                return kExitOk;
            case app::StopOutcome::kDeclined:
                io.err << "hydrel-cli stop: not stopped\n";
                return kExitFailure;
            case app::StopOutcome::kFailed:
                break;
        }
        // kFailed breaks out to here without a message of its own, and this return also covers any
        // value outside the four cases.
        return kExitFailure;
    };
    return RunDocumentCommand(command, args, io);
}

}  // namespace hydrel::cli
