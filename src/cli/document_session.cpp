#include "cli/document_session.h"

#include <array>
#include <ostream>

#include "cli/link_pauses.h"
#include "platform/transport_factory.h"

namespace hydrel::cli {
namespace {

constexpr std::string_view kTool = "hydrel-cli: ";

// Reports of the document's workflows: printed on stdout as the command's result.
constexpr std::array<std::string_view, 5> kReports = {
    "Connected!", "Deployment stopped!", "Successful deployment!", "Head configuration succeeded!",
    "Instrument clock set to "};
// The question that only offers to save the plan: answered by --save.
constexpr std::string_view kSaveQuestion =
    "Do you want to save the deployment\rconfiguration to file?";
constexpr std::string_view kConfirmQuestion = "Start the deployment with this summary?";

bool IsReport(std::string_view text) {
    for (const std::string_view report : kReports)
        if (text.substr(0, report.size()) == report) return true;
    return false;
}

}  // namespace

CliDocumentUi::CliDocumentUi(CliUserInterface& terminal, Streams& io, DialogAnswers answers)
    : terminal_(terminal), io_(io), answers_(std::move(answers)) {}

link::MessageAnswer CliDocumentUi::MessageBox(std::string_view text, link::MessageButtons buttons) {
    for (const std::string& agreed : answers_.agreed)
        if (text == agreed) return link::MessageAnswer::kYes;
    if (text == kSaveQuestion)
        return answers_.savePath ? link::MessageAnswer::kYes : link::MessageAnswer::kNo;
    if (buttons == link::MessageButtons::kOk && IsReport(text)) {
        io_.out << link::DisplayText(text) << '\n';
        return link::MessageAnswer::kOk;
    }
    return terminal_.MessageBox(text, buttons);
}

std::optional<std::string> CliDocumentUi::ChooseFile(const app::FileDialogRequest& request) {
    return request.save ? answers_.savePath : answers_.chosenFile;
}

bool CliDocumentUi::EditDeployment(app::DeploymentDialog& dialog) {
    // Asked again only after a refused name: the options cannot change, so the command ends.
    if (deploymentShown_ || !answers_.deployment) return false;
    deploymentShown_ = true;
    const app::DeploymentDialog& given = *answers_.deployment;
    dialog.name = given.name;
    if (!given.comment.empty()) dialog.comment = given.comment;
    dialog.startNow = given.startNow;
    if (given.startAt != 0.0) dialog.startAt = given.startAt;
    if (dialog.tellTaleAvailable) dialog.tellTale = given.tellTale;
    if (dialog.acousticModemAvailable) dialog.acousticModem = given.acousticModem;
    if (dialog.serialOutputAvailable) dialog.serialOutput = given.serialOutput;
    return true;
}

void CliDocumentUi::SetStatusPane(int pane, std::string_view text) {
    // The connection states ("Connecting...", "Collecting...", "Disconnected").
    if (pane == app::kPaneConnection && log_ && !text.empty()) log_(std::string(text));
}

void CliDocumentUi::SetStatusPane(int pane, std::string_view text, app::PaneColours colours) {
    if (pane != app::kPaneMessage) return;
    if (colours == app::PaneColours::kLinkError) {
        lastError_ = text;
        io_.err << kTool << link::DisplayText(text) << '\n';
        if (log_) log_(lastError_);
        return;
    }
    if (colours != app::PaneColours::kRecording) return;
    // "Recording to: NAME [n kB]": one line for each new file, not one for each record.
    const std::string_view file = text.substr(0, text.rfind(" ["));
    if (file == recordingFile_) return;
    recordingFile_ = file;
    io_.err << text << '\n';
}

void CliDocumentUi::Notice(std::string_view text) {
    // A recording that stopped by itself writes its reason on red first: told once.
    if (text != lastError_) io_.err << kTool << link::DisplayText(text) << '\n';
    lastError_.clear();
}

bool CliDocumentUi::EditStartWithRecorder(app::StartWithRecorderDialog& dialog) {
    if (!answers_.startWithRecorder) return false;
    dialog.name = answers_.startWithRecorder->name;
    if (!answers_.startWithRecorder->comment.empty())
        dialog.comment = answers_.startWithRecorder->comment;
    return true;
}

bool CliDocumentUi::Confirm(app::ConfirmDialog& dialog) {
    io_.out << link::DisplayText(dialog.summary);
    io_.out.flush();
    return terminal_.MessageBox(kConfirmQuestion, link::MessageButtons::kYesNo) ==
           link::MessageAnswer::kYes;
}

bool CliDocumentUi::EditClock(app::SetClockDialog& dialog) {
    switch (answers_.clock) {
        case DialogAnswers::Clock::kKeep:
            return false;
        case DialogAnswers::Clock::kComputer:
            dialog.usePcTime = true;
            return true;
        case DialogAnswers::Clock::kGiven:
            dialog.usePcTime = false;
            dialog.chosenTime = answers_.clockTime.GetDate();
            return true;
    }
    return false;
}

namespace {

// Runs the command's work on a document set up from the options.
int RunOnDocument(const DocumentCommand& command, const InstrumentOptions& options,
                  const platform::TransportSpec& transport, DialogAnswers answers, Streams& io) {
    const std::unique_ptr<CliUserInterface> terminal = MakeUserInterface(options, io);
    const bool logStatus = answers.logStatus;
    CliDocumentUi ui(*terminal, io, std::move(answers));
    InterruptAsCancel interrupt;
    // The settings are the options: nothing of them outlives the command.
    app::MemorySettingsStore store;
    app::CDeployDoc::Services services(store, ui);
    services.views = command.views;
    services.portFactory = [spec = transport](const std::string&) {
        return platform::MakeTransport(spec);
    };
    app::CCmdLineInfo switches;
    if (command.programSwitches) command.programSwitches(switches);
    app::CDeployDoc doc(std::move(services), switches);
    doc.Link().SetSleeper(LinkSleeper());
    app::DocumentSettings& settings = doc.Settings();
    settings.serialPort = transport.openName;
    settings.baudRate = static_cast<int>(options.baud.value_or(9600));
    settings.commTimeout = static_cast<int>(options.timeout.value_or(1));
    const bool tcp = transport.kind == platform::TransportKind::kTcpClient;
    settings.baudSearch = !options.noSearch && !tcp;
    settings.breakStyle =
        options.hardBreak && !tcp ? link::kWakeupHardBreak : link::kWakeupSoftBreak;
    doc.ResetState();
    if (logStatus) ui.LogStatusTo([&doc](const std::string& text) { doc.OnCommLog(1, text); });
    const int code = command.work(doc);
    // The document's last words (its destruction) are not logged.
    ui.LogStatusTo(nullptr);
    return code;
}

}  // namespace

int RunDocumentCommand(const DocumentCommand& command, std::span<const std::string> args,
                       Streams& io) {
    InstrumentOptions options;
    DialogAnswers answers;
    std::function<std::string()> check;
    if (command.checkArguments) check = [&] { return command.checkArguments(answers); };
    if (const auto ended = ReadCommandLine(command.name, command.printHelp, args, io, options,
                                           command.declareArguments, check))
        return *ended;
    const auto transport = platform::ParseTransport(options.port);
    if (!transport) {
        io.err << "hydrel-cli " << command.name << ": --port " << options.port
               << ": not a device path or tcp:ADDRESS:PORT with a numeric address\n";
        return kExitUsage;
    }
    // The document (and the files it holds open) is gone before a signal ends the program.
    const int code = RunOnDocument(command, options, *transport, std::move(answers), io);
    // Ended by SIGTERM or SIGHUP: the work has left the instrument in a known state, and
    // whoever asked the program to end sees it end by that signal.
    InterruptAsCancel::EndIfAsked();
    return code;
}

}  // namespace hydrel::cli
