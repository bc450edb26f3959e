// hydrel-cli deploy: Start Recorder Deployment with a plan file, every check, question and
// message of the desktop program's command.

#include <ostream>

#include "app/date_time_text.h"
#include "cli/document_session.h"

namespace hydrel::cli {
namespace {

// The usage text, with the shared instrument options' help placed between the command's own
// options and the closing lines.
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

// What the deploy options say, as they are read.
struct DeployArguments {
    // Name, comment, --now and the three output flags are read straight into this dialog; its
    // start time is filled in only later, by CheckDeployArguments.
    app::DeploymentDialog dialog;
    std::string planPath;
    std::string logPath;
    // Kept as raw text and parsed only once every option is read, so that a bad time becomes a
    // usage error rather than a parse failure.
    std::string start;
    // Absent unless --clock is given, which leaves the DialogAnswers default of setting the clock
    // to this computer's time.
    std::optional<std::string> clock;
    std::optional<std::string> savePath;
};

// Binds each option to its field; the values are in place before CheckDeployArguments runs.
void DeclareDeployArguments(CLI::App& app, DeployArguments& a) {
    app.add_option("PLAN", a.planPath);
    app.add_option("--name", a.dialog.name);
    app.add_option("--comment", a.dialog.comment);
    app.add_option("--start", a.start);
    app.add_flag("--now", a.dialog.startNow);
    app.add_flag("--telltale", a.dialog.tellTale);
    app.add_flag("--acoustic-modem", a.dialog.acousticModem);
    app.add_flag("--serial-output", a.dialog.serialOutput);
    app.add_option("--clock", a.clock);
    app.add_option("--save", a.savePath);
    app.add_option("--log", a.logPath);
}

// Returns "" or the usage error and fills `answers`. The checks run in order: plan, name, start
// time, clock, then the two exclusions.
std::string CheckDeployArguments(CLI::App& app, DeployArguments& a, DialogAnswers& answers) {
    if (a.planPath.empty()) return "a plan file (.dep) is needed";
    // Only the option's presence is counted, so an empty --name passes here and is left to the
    // document's own check of the name.
    if (app.count("--name") == 0) return "--name is needed";
    app::DeploymentDialog& dialog = a.dialog;
    if (!a.start.empty()) {
        const auto time = app::ParseDateTime(a.start, app::SecondsField::kOptional);
        if (!time) return "--start " + a.start + ": not a time";
        // A startAt of 0.0 means "no start given", both in the --now exclusion below and in
        // CliDocumentUi::EditDeployment.
        dialog.startAt = time->GetDate();
    }
    // Comparing an empty optional with a string is false, so without --clock every branch is
    // skipped.
    if (a.clock == "pc") {
        answers.clock = DialogAnswers::Clock::kComputer;
    } else if (a.clock == "keep") {
        answers.clock = DialogAnswers::Clock::kKeep;
    } else if (a.clock) {
        // Unlike --start, no kOptional seconds rule is passed here.
        const auto time = app::ParseDateTime(*a.clock);
        if (!time) return "--clock " + *a.clock + ": not pc, keep or a time";
        answers.clock = DialogAnswers::Clock::kGiven;
        answers.clockTime = *time;
    }
    answers.savePath = a.savePath;
    // Checked only after both times parse, so a malformed --start is reported as "not a time"
    // first.
    if (dialog.startNow && dialog.startAt != 0.0) return "--start and --now exclude each other";
    if (dialog.tellTale && dialog.acousticModem)
        return "--telltale and --acoustic-modem exclude each other";
    // Set only on success; without it EditDeployment returns false and the deployment counts as
    // cancelled.
    answers.deployment = dialog;
    return {};
}

}  // namespace

// The lambdas share `arguments` by reference. `parser` is set when the arguments are declared, so
// checkArguments can count --name on the same CLI::App.
int DeployCommand(std::span<const std::string> args, Streams& io) {
    DeployArguments arguments;
    CLI::App* parser = nullptr;
    DocumentCommand command{"deploy", PrintHelp};
    command.declareArguments = [&](CLI::App& app) {
        parser = &app;
        DeclareDeployArguments(app, arguments);
    };
    command.checkArguments = [&](DialogAnswers& answers) {
        return CheckDeployArguments(*parser, arguments, answers);
    };
    command.work = [&](app::CDeployDoc& doc) {
        // A plan that could not be read is not replaced by defaults here: nothing is deployed.
        if (!doc.OnOpenDocument(arguments.planPath)) {
            io.err << "hydrel-cli deploy: " << arguments.planPath << ": the plan was not read\n";
            return kExitFailure;
        }
        // The override is set before the workflow starts, so the summary is appended to that log
        // and not to PLAN.log.
        if (!arguments.logPath.empty()) doc.SetDeploymentLogOverride(arguments.logPath);
        return doc.OnStartRecorderDeployment() ? kExitOk : kExitFailure;
    };
    return RunDocumentCommand(command, args, io);
}

}  // namespace hydrel::cli
