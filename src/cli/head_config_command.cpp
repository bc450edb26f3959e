// hydrel-cli head-config: Sensor Head: loads a new sensor head configuration file.

#include <ostream>

#include "cli/document_session.h"

namespace hydrel::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli head-config FILE.bin [INSTRUMENT OPTIONS]\n\n"
           "Loads a new sensor head configuration into the instrument. Every file on the\n"
           "recorder is erased by it: the warning is asked as a question (--yes answers it).\n\n"
        << kInstrumentOptionsHelp << "\nExit status: 0 loaded, 1 not, 2 wrong usage.\n";
}

}  // namespace

int HeadConfigCommand(std::span<const std::string> args, Streams& io) {
    // Runs through a document rather than an instrument session. The file is passed on through the
    // dialog answers, and the result of OnSensorHead becomes the exit status.
    DocumentCommand command{"head-config", PrintHelp};
    std::string file;
    command.declareArguments = [&file](CLI::App& app) { app.add_option("FILE", file); };
    // This check also fills the answers: the named file becomes the chosen file, and an empty path
    // is refused as a usage error.
    command.checkArguments = [&file](DialogAnswers& answers) {
        if (file.empty()) return std::string("one head configuration file (.bin) is needed");
        answers.chosenFile = file;
        return std::string();
    };
    // true from OnSensorHead exits with 0, and false exits with 1.
    command.work = [](app::CDeployDoc& doc) { return doc.OnSensorHead() ? kExitOk : kExitFailure; };
    return RunDocumentCommand(command, args, io);
}

}  // namespace hydrel::cli
