// hydrel-cli connect: the Connect command: command mode, the instrument's wake-up banner.

#include <ostream>

#include "cli/document_session.h"

namespace hydrel::cli {
namespace {

// The instrument-option lines come from kInstrumentOptionsHelp so they read the same in every
// document command; the listed exit statuses must match what work returns.
void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli connect [INSTRUMENT OPTIONS]\n\n"
           "Connects, brings the instrument into command mode and prints \"Connected!\" with\n"
           "the SD card version (when it has one) and its wake-up banner. A measuring\n"
           "instrument is stopped only after a confirmation.\n\n"
        << kInstrumentOptionsHelp << "\nExit status: 0 connected, 1 not, 2 wrong usage.\n";
}

}  // namespace

int ConnectCommand(std::span<const std::string> args, Streams& io) {
    DocumentCommand command{"connect", PrintHelp};
    // The work's result becomes the command's exit status: OnConnect's true gives kExitOk, false
    // gives kExitFailure.
    command.work = [](app::CDeployDoc& doc) { return doc.OnConnect() ? kExitOk : kExitFailure; };
    return RunDocumentCommand(command, args, io);
}

}  // namespace hydrel::cli
