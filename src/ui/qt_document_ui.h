#pragma once
// The document's user interface in windows: message boxes with the program's texts ("\r" as
// line breaks), the progress window with Cancel, the wait cursor, the status panes with their
// colours, posted commands run after the current one, file dialogs and the workflow dialogs.

#include <memory>

#include "app/document_ui.h"

namespace hydrel::ui {

class CMainFrame;
class CProgressDlg;

class QtDocumentUi final : public app::DocumentUserInterface {
public:
    explicit QtDocumentUi(CMainFrame& frame);
    ~QtDocumentUi() override;

    link::MessageAnswer MessageBox(std::string_view text, link::MessageButtons buttons) override;

    void ShowProgress(std::string_view text) override;
    bool ProgressShown() const override;
    void SetProgressText(std::string_view text) override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressStep(int step) override { step_ = step; }
    void SetProgressPosition(int position) override;
    int ProgressPosition() const override;
    void StepProgress() override;
    void FillProgress() override;
    bool CancelPressed() override;
    void WaitForOk() override;
    void CloseProgress() override;
    CProgressDlg* Progress() const { return progress_.get(); }

    void SetWaitCursor(bool on) override;
    void SetStatusPane(int pane, std::string_view text) override;
    void SetStatusPane(int pane, std::string_view text, app::PaneColours colours) override;
    void Repaint() override;

    void PostCommand(int commandId) override;
    std::optional<std::string> ChooseFile(const app::FileDialogRequest& request) override;

    bool EditDeployment(app::DeploymentDialog& dialog) override;
    bool Confirm(app::ConfirmDialog& dialog) override;
    bool EditClock(app::SetClockDialog& dialog) override;
    bool EditRetrieval(app::RetrievalDialog& dialog) override;
    bool EditDiskRecording(app::DiskRecordingDialog& dialog) override;
    bool EditStartWithRecorder(app::StartWithRecorderDialog& dialog) override;
    bool EditSerialPort(app::SerialPortDialog& dialog) override;
    bool EditSerialCtSensor(app::SerialCtSensorDialog& dialog) override;
    app::PlanningSheetEnd EditPlanning(app::PlanningSheet& sheet) override;
    void RunCalibration(app::CalibrationDialog& dialog) override;

private:
    CProgressDlg& ProgressWindow();

    CMainFrame& frame_;
    std::unique_ptr<CProgressDlg> progress_;
    int step_ = 1;
};

}  // namespace hydrel::ui
