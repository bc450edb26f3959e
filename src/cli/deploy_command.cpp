// hydrel-cli deploy: Start Recorder Deployment with a plan file, every check, question and
// message of the desktop program's command.

#include <ostream>

#include "app/date_time_text.h"
#include "cli/document_session.h"

namespace hydrel::cli {
namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: hydrel-cli deploy PLAN.dep --name NAME [OPTIONS] [INSTRUMENT OPTIONS]\n\n"
           "Starts a recorder deployment with the plan of PLAN.dep: checks the instrument,\n"
           "its batteries and its recorder, sets its clock, writes the configuration, prints\n"
           "the deployment summary, asks to confirm it and starts the instrument. The summary\n"
           "is appended to the deployment log (PLAN.log beside the plan).\n\n"
           "Options:\n"
           "  --name NAME            deployment name, up to 6 characters without spaces\n"
           "  --comment TEXT         comment, up to 80 characters\n"
           "  --start \"YYYY-MM-DD hh:mm[:ss]\"  start recording then (default: the next minute)\n"
           "  --now                  start recording now\n"
           "  --telltale             output to TellTale\n"
           "  --acoustic-modem       output to an acoustic modem\n"
           "  --serial-output        enable serial output\n"
           "  --clock pc|keep|\"YYYY-MM-DD hh:mm:ss\"  set the instrument clock to this\n"
           "                         computer's time (default), keep it, or set it to a time\n"
           "  --save PATH.dep        save the plan there first (the log then goes beside it)\n"
           "  --log PATH.log         append the summary to this log instead\n\n"
        << kInstrumentOptionsHelp
        << "\nEvery question is asked on the terminal; --yes answers them all with yes.\n"
           "Exit status: 0 the instrument was started, 1 it was not, 2 wrong usage.\n";
}

// The option's value after `i`, or an error.
std::string TakeValue(const std::vector<std::string>& rest, std::size_t& i, std::string& value) {
    if (i + 1 >= rest.size()) return rest[i] + " needs a value";
    value = rest[++i];
    return "";
}

std::string ParseDeployArguments(const std::vector<std::string>& rest, DialogAnswers& answers,
                                 std::string& planPath, std::string& logPath) {
    app::DeploymentDialog dialog;
    bool named = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        std::string value;
        std::string error;
        if (arg == "--name") {
            error = TakeValue(rest, i, dialog.name);
            named = true;
        } else if (arg == "--comment") {
            error = TakeValue(rest, i, dialog.comment);
        } else if (arg == "--start") {
            error = TakeValue(rest, i, value);
            const auto time = app::ParseDateTime(value, app::SecondsField::kOptional);
            if (error.empty() && !time) error = "--start " + value + ": not a time";
            if (time) dialog.startAt = time->GetDate();
        } else if (arg == "--now") {
            dialog.startNow = true;
        } else if (arg == "--telltale") {
            dialog.tellTale = true;
        } else if (arg == "--acoustic-modem") {
            dialog.acousticModem = true;
        } else if (arg == "--serial-output") {
            dialog.serialOutput = true;
        } else if (arg == "--clock") {
            error = TakeValue(rest, i, value);
            if (value == "pc") {
                answers.clock = DialogAnswers::Clock::kComputer;
            } else if (value == "keep") {
                answers.clock = DialogAnswers::Clock::kKeep;
            } else if (const auto time = app::ParseDateTime(value)) {
                answers.clock = DialogAnswers::Clock::kGiven;
                answers.clockTime = *time;
            } else if (error.empty()) {
                error = "--clock " + value + ": not pc, keep or a time";
            }
        } else if (arg == "--save") {
            error = TakeValue(rest, i, value);
            answers.savePath = value;
        } else if (arg == "--log") {
            error = TakeValue(rest, i, logPath);
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
        } else if (planPath.empty()) {
            planPath = arg;
        } else {
            error = "unexpected argument '" + arg + "'";
        }
        if (!error.empty()) return error;
    }
    if (planPath.empty()) return "a plan file (.dep) is needed";
    if (!named) return "--name is needed";
    if (dialog.startNow && dialog.startAt != 0.0) return "--start and --now exclude each other";
    if (dialog.tellTale && dialog.acousticModem)
        return "--telltale and --acoustic-modem exclude each other";
    answers.deployment = dialog;
    return "";
}

}  // namespace

int DeployCommand(std::span<const std::string> args, Streams& io) {
    std::string planPath;
    std::string logPath;
    DocumentCommand command{"deploy", PrintHelp, nullptr, nullptr};
    command.parseArguments = [&](const std::vector<std::string>& rest, DialogAnswers& answers) {
        return ParseDeployArguments(rest, answers, planPath, logPath);
    };
    command.work = [&](app::CDeployDoc& doc) {
        // A plan that could not be read is not replaced by defaults here: nothing is deployed.
        if (!doc.OnOpenDocument(planPath)) {
            io.err << "hydrel-cli deploy: " << planPath << ": the plan was not read\n";
            return kExitFailure;
        }
        if (!logPath.empty()) doc.SetDeploymentLogOverride(logPath);
        return doc.OnStartRecorderDeployment() ? kExitOk : kExitFailure;
    };
    return RunDocumentCommand(command, args, io);
}

}  // namespace hydrel::cli
