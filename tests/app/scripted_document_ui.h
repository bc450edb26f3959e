#pragma once
// The document's user interface for tests: everything the link's scripted interface records
// (messages, questions, status writes), plus the status pane colours, the posted commands, the
// file dialogs and the workflow dialogs, each answered from a script.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/document_ui.h"
#include "link/scripted_user_interface.h"

namespace hydrel::app::test {

// Answers of one kind of dialog: each shown dialog takes the next handler (which may edit the
// values and says OK or Cancel); without one left the dialog is cancelled.
template <typename Dialog>
class DialogScript {
public:
    void Then(std::function<bool(Dialog&)> handler) { handlers_.push_back(std::move(handler)); }
    void ThenOk() {
        Then([](Dialog&) { return true; });
    }
    bool Show(Dialog& dialog) {
        shown_.push_back(dialog);
        if (handlers_.empty()) return false;
        const auto handler = std::move(handlers_.front());
        handlers_.pop_front();
        return handler(dialog);
    }
    const std::vector<Dialog>& Shown() const { return shown_; }

private:
    std::deque<std::function<bool(Dialog&)>> handlers_;
    std::vector<Dialog> shown_;
};

class ScriptedDocumentUi final
    : public link::test::BasicScriptedUserInterface<DocumentUserInterface> {
public:
    ScriptedDocumentUi() { AnswerQuestionsOnly(); }
    using BasicScriptedUserInterface::SetStatusPane;
    void SetStatusPane(int pane, std::string_view text, PaneColours colours) override {
        SetStatusPane(pane, text);
        colours_[pane] = colours;
    }
    PaneColours Colours(int pane) const {
        const auto it = colours_.find(pane);
        return it == colours_.end() ? PaneColours::kNormal : it->second;
    }
    void PostCommand(int commandId) override { posted_.push_back(commandId); }
    const std::vector<int>& Posted() const { return posted_; }

    // The file dialogs take these answers in order; none left: cancelled.
    void ChooseNext(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override {
        fileRequests_.push_back(request);
        if (files_.empty()) return std::nullopt;
        auto path = files_.front();
        files_.pop_front();
        return path;
    }
    const std::vector<FileDialogRequest>& FileRequests() const { return fileRequests_; }
    void Notice(std::string_view text) override { notices.emplace_back(text); }
    std::vector<std::string> notices;
    bool ViewFile(const std::filesystem::path& path) override {
        viewed.push_back(path);
        return true;
    }
    std::vector<std::filesystem::path> viewed;

    bool EditDeployment(DeploymentDialog& d) override { return deployment.Show(d); }
    bool Confirm(ConfirmDialog& d) override { return confirm.Show(d); }
    bool EditClock(SetClockDialog& d) override { return clock.Show(d); }
    bool EditRetrieval(RetrievalDialog& d) override { return retrieval.Show(d); }
    bool EditDiskRecording(DiskRecordingDialog& d) override { return diskRecording.Show(d); }
    bool EditStartWithRecorder(StartWithRecorderDialog& d) override {
        return startWithRecorder.Show(d);
    }
    bool EditSerialPort(SerialPortDialog& d) override { return serialPort.Show(d); }
    bool EditSerialCtSensor(SerialCtSensorDialog& d) override { return serialCtSensor.Show(d); }
    void RunCalibration(CalibrationDialog& d) override { calibration.Show(d); }
    PlanningSheetEnd EditPlanning(PlanningSheet& sheet) override {
        planningSheets.push_back(sheet);
        return planning ? planning(sheet) : PlanningSheetEnd::kCancel;
    }
    // Plays the planning sheet (edits the copy, says how it ended); none cancels it.
    std::function<PlanningSheetEnd(PlanningSheet&)> planning;
    std::vector<PlanningSheet> planningSheets;  // as each sheet was opened

    DialogScript<DeploymentDialog> deployment;
    DialogScript<ConfirmDialog> confirm;
    DialogScript<SetClockDialog> clock;
    DialogScript<RetrievalDialog> retrieval;
    DialogScript<DiskRecordingDialog> diskRecording;
    DialogScript<StartWithRecorderDialog> startWithRecorder;
    DialogScript<SerialPortDialog> serialPort;
    DialogScript<SerialCtSensorDialog> serialCtSensor;
    DialogScript<CalibrationDialog> calibration;

private:
    std::map<int, PaneColours> colours_;
    std::vector<int> posted_;
    std::deque<std::optional<std::string>> files_;
    std::vector<FileDialogRequest> fileRequests_;
};

// Views that count their updates and remember the lower pane.
class RecordingViews final : public DocumentViews {
public:
    void UpdateAllViews(ViewHint hint) override { hints.push_back(hint); }
    void ShowLowerPane(LowerPane pane) override { lowerPane = pane; }
    void SetChartTimeSpan(int seconds) override { timeSpan = seconds; }
    void RecordArrived(std::uint8_t identifier, unsigned views) override {
        records.emplace_back(identifier, views);
    }
    std::vector<std::pair<std::uint8_t, unsigned>> records;

    std::vector<ViewHint> hints;
    LowerPane lowerPane = LowerPane::kCharts;
    int timeSpan = 0;
};

}  // namespace hydrel::app::test
