#pragma once
// The deployment document on the command line: the document's questions become terminal
// prompts (or --yes), its dialogs are answered from the command's options, its reports go to
// stdout and its refusals to stderr. The commands deploy, stop, connect and head-config run the
// document's own workflows through it.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/deploy_doc.h"
#include "app/settings_store.h"
#include "cli/command.h"
#include "cli/instrument_options.h"
#include "cli/instrument_session.h"

namespace hydrel::cli {

// How the command's options answer the document's dialogs.
struct DialogAnswers {
    std::optional<app::DeploymentDialog> deployment;  // none: cancelled
    std::optional<std::string> savePath;              // the plan is saved only when given
    std::optional<std::string> chosenFile;            // the file of an open dialog
    enum class Clock { kComputer, kKeep, kGiven } clock = Clock::kComputer;
    CSystemTime clockTime;
    std::optional<app::StartWithRecorderDialog> startWithRecorder;  // none: cancelled
    // Questions the command itself answers with Yes (the stop question when Ctrl+C asked for
    // the stop).
    std::vector<std::string> agreed;
    // The connection states and errors go to the communication log.
    bool logStatus = false;
};

class CliDocumentUi final : public app::DocumentUserInterface {
public:
    CliDocumentUi(CliUserInterface& terminal, Streams& io, DialogAnswers answers);

    link::MessageAnswer MessageBox(std::string_view text, link::MessageButtons buttons) override;
    void ShowProgress(std::string_view text) override { terminal_.ShowProgress(text); }
    bool ProgressShown() const override { return terminal_.ProgressShown(); }
    void SetProgressText(std::string_view text) override { terminal_.SetProgressText(text); }
    void SetProgressRange(int lower, int upper) override {
        terminal_.SetProgressRange(lower, upper);
    }
    void SetProgressStep(int step) override { terminal_.SetProgressStep(step); }
    void SetProgressPosition(int position) override { terminal_.SetProgressPosition(position); }
    int ProgressPosition() const override { return terminal_.ProgressPosition(); }
    void StepProgress() override { terminal_.StepProgress(); }
    void FillProgress() override { terminal_.FillProgress(); }
    bool CancelPressed() override { return terminal_.CancelPressed(); }
    void WaitForOk() override { terminal_.WaitForOk(); }
    void CloseProgress() override { terminal_.CloseProgress(); }
    void SetWaitCursor(bool) override {}
    void SetStatusPane(int pane, std::string_view text) override;
    // Link errors and the start of each recording file go to stderr; the rest of the window's
    // status texts has no place on a terminal.
    void SetStatusPane(int pane, std::string_view text, app::PaneColours colours) override;
    void Notice(std::string_view text) override;
    void PostCommand(int) override {}

    std::optional<std::string> ChooseFile(const app::FileDialogRequest& request) override;
    bool EditDeployment(app::DeploymentDialog& dialog) override;
    bool Confirm(app::ConfirmDialog& dialog) override;
    bool EditClock(app::SetClockDialog& dialog) override;
    bool EditRetrieval(app::RetrievalDialog&) override { return false; }
    bool EditDiskRecording(app::DiskRecordingDialog&) override { return false; }
    bool EditStartWithRecorder(app::StartWithRecorderDialog& dialog) override;
    bool EditSerialPort(app::SerialPortDialog&) override { return false; }
    bool EditSerialCtSensor(app::SerialCtSensorDialog&) override { return false; }

    // Where the connection states and the link's errors are logged too, with their time (the
    // communication log); null: nowhere.
    void LogStatusTo(std::function<void(const std::string& text)> log) { log_ = std::move(log); }

private:
    CliUserInterface& terminal_;
    Streams& io_;
    DialogAnswers answers_;
    bool deploymentShown_ = false;
    std::string recordingFile_;  // the file of the last "Recording to: " line
    std::string lastError_;      // the last text of pane 1 on red, told once
    std::function<void(const std::string& text)> log_;
};

// What makes one document command: its name, help, arguments and the workflow it runs.
struct DocumentCommand {
    using HelpPrinter = void (*)(std::ostream& out);
    DocumentCommand(std::string_view commandName, HelpPrinter help)
        : name(commandName), printHelp(help) {}

    std::string_view name;
    HelpPrinter printHelp;
    // The command's own options and arguments, declared beside the shared ones (null: none).
    std::function<void(CLI::App& app)> declareArguments;
    // Turns what they say into `answers` once they are read; returns "" or the usage error.
    std::function<std::string(DialogAnswers& answers)> checkArguments;
    // The workflow; returns the exit code.
    std::function<int(app::CDeployDoc& doc)> work;
    // The program switches the command stands for (null: none).
    std::function<void(app::CCmdLineInfo& switches)> programSwitches;
    // The views the document refreshes (null: none).
    app::DocumentViews* views = nullptr;
};

int RunDocumentCommand(const DocumentCommand& command, std::span<const std::string> args,
                       Streams& io);

}  // namespace hydrel::cli
