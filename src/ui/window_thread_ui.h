#pragma once
// The document's user interface for work that runs off the window thread (a firmware upgrade
// takes minutes and must not freeze the window): while Run runs such work, every call the
// work makes is carried out on the window thread and the work waits for its answer; the
// window thread keeps running its events meanwhile, so progress, Cancel and the questions stay
// live. Calls made on the window thread go straight through. No other thread is ever made to
// wait for the window: a thread the window thread may be waiting for (the acquisition thread
// at the program's end) must never wait for it in turn.

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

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
    app::PlanningSheetEnd EditPlanning(app::PlanningSheet& sheet) override;
    bool ViewFile(const std::filesystem::path& path) override;
    void Notice(std::string_view text) override;

    // Runs `work` on a thread of its own while the window thread goes on with its events;
    // returns when the work is done. The frame's commands are held meanwhile.
    void Run(CMainFrame& frame, const std::function<void()>& work);

private:
    // Runs `call` on the window thread and returns its result.
    template <typename Call>
    auto OnWindowThread(Call&& call) const;

    app::DocumentUserInterface& inner_;
    QObject& context_;
    // The thread of the work Run runs; no thread while none runs.
    std::atomic<std::thread::id> worker_{};
};

}  // namespace hydrel::ui
