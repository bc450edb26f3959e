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
    DocumentCommand command{"head-config", PrintHelp, nullptr, nullptr};
    command.parseArguments = [](const std::vector<std::string>& rest, DialogAnswers& answers) {
        if (rest.size() != 1 || rest[0].rfind("--", 0) == 0)
            return std::string("one head configuration file (.bin) is needed");
        answers.chosenFile = rest[0];
        return std::string();
    };
    command.work = [](app::CDeployDoc& doc) { return doc.OnSensorHead() ? kExitOk : kExitFailure; };
    return RunDocumentCommand(command, args, io);
}

}  // namespace hydrel::cli
