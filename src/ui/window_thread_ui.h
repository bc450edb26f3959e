#pragma once
// The document's user interface for work that runs off the window thread (a firmware upgrade
// takes minutes and must not freeze the window): every call made from another thread is
// carried out on the window thread, and the caller waits for its answer; calls made on the
// window thread go straight through. The window thread keeps running its events meanwhile
// (RunOffWindowThread), so progress, Cancel and the questions stay live.

#include <QObject>
#include <functional>

#include "app/document_ui.h"

namespace hydrel::ui {

class CMainFrame;

class WindowThreadUi final : public app::DocumentUserInterface {
public:
    // `inner` is used on the thread of `context` only.
    WindowThreadUi(app::DocumentUserInterface& inner, QObject& context)
        : inner_(inner), context_(context) {}

    link::MessageAnswer MessageBox(std::string_view text, link::MessageButtons buttons) override;
    bool ConfirmCancel(std::string_view question) override;
    void ShowProgress(std::string_view text) override;
    bool ProgressShown() const override;
    void SetProgressText(std::string_view text) override;
    void SetProgressRange(int lower, int upper) override;
    void SetProgressStep(int step) override;
    void SetProgressPosition(int position) override;
    int ProgressPosition() const override;
    void StepProgress() override;
    void FillProgress() override;
    bool CancelPressed() override;
    void WaitForOk() override;
    void CloseProgress() override;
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
    void RunCalibration(app::CalibrationDialog& dialog) override;
    void Notice(std::string_view text) override;

private:
    // Runs `call` on the window thread and returns its result.
    template <typename Call>
    auto OnWindowThread(Call&& call) const;

    app::DocumentUserInterface& inner_;
    QObject& context_;
};

// Runs `work` on a thread of its own while the window thread goes on with its events; returns
// when the work is done. The frame's commands are held meanwhile.
void RunOffWindowThread(CMainFrame& frame, const std::function<void()>& work);

}  // namespace hydrel::ui
