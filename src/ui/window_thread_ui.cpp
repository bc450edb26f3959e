#include "ui/window_thread_ui.h"

#include <QEventLoop>
#include <QThread>
#include <string>
#include <thread>
#include <type_traits>

#include "ui/main_frame.h"

namespace hydrel::ui {

template <typename Call>
auto WindowThreadUi::OnWindowThread(Call&& call) const {
    using Result = std::invoke_result_t<Call>;
    if (QThread::currentThread() == context_.thread()) return call();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(&context_, std::forward<Call>(call),
                                  Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            &context_, [&result, &call] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// The caller waits for each call, so the texts and values it passes stay valid meanwhile.
link::MessageAnswer WindowThreadUi::MessageBox(std::string_view text,
                                               link::MessageButtons buttons) {
    return OnWindowThread([&] { return inner_.MessageBox(text, buttons); });
}
bool WindowThreadUi::ConfirmCancel(std::string_view question) {
    return OnWindowThread([&] { return inner_.ConfirmCancel(question); });
}
void WindowThreadUi::ShowProgress(std::string_view text) {
    OnWindowThread([&] { inner_.ShowProgress(text); });
}
bool WindowThreadUi::ProgressShown() const {
    return OnWindowThread([&] { return inner_.ProgressShown(); });
}
void WindowThreadUi::SetProgressText(std::string_view text) {
    OnWindowThread([&] { inner_.SetProgressText(text); });
}
void WindowThreadUi::SetProgressRange(int lower, int upper) {
    OnWindowThread([&] { inner_.SetProgressRange(lower, upper); });
}
void WindowThreadUi::SetProgressStep(int step) {
    OnWindowThread([&] { inner_.SetProgressStep(step); });
}
void WindowThreadUi::SetProgressPosition(int position) {
    OnWindowThread([&] { inner_.SetProgressPosition(position); });
}
int WindowThreadUi::ProgressPosition() const {
    return OnWindowThread([&] { return inner_.ProgressPosition(); });
}
void WindowThreadUi::StepProgress() {
    OnWindowThread([&] { inner_.StepProgress(); });
}
void WindowThreadUi::FillProgress() {
    OnWindowThread([&] { inner_.FillProgress(); });
}
bool WindowThreadUi::CancelPressed() {
    return OnWindowThread([&] { return inner_.CancelPressed(); });
}
void WindowThreadUi::WaitForOk() {
    OnWindowThread([&] { inner_.WaitForOk(); });
}
void WindowThreadUi::CloseProgress() {
    OnWindowThread([&] { inner_.CloseProgress(); });
}
void WindowThreadUi::SetWaitCursor(bool on) {
    OnWindowThread([&] { inner_.SetWaitCursor(on); });
}
void WindowThreadUi::SetStatusPane(int pane, std::string_view text) {
    OnWindowThread([&] { inner_.SetStatusPane(pane, text); });
}
void WindowThreadUi::SetStatusPane(int pane, std::string_view text, app::PaneColours colours) {
    OnWindowThread([&] { inner_.SetStatusPane(pane, text, colours); });
}
void WindowThreadUi::Repaint() {
    OnWindowThread([&] { inner_.Repaint(); });
}
void WindowThreadUi::PostCommand(int commandId) {
    OnWindowThread([&] { inner_.PostCommand(commandId); });
}
std::optional<std::string> WindowThreadUi::ChooseFile(const app::FileDialogRequest& request) {
    return OnWindowThread([&] { return inner_.ChooseFile(request); });
}
bool WindowThreadUi::EditDeployment(app::DeploymentDialog& dialog) {
    return OnWindowThread([&] { return inner_.EditDeployment(dialog); });
}
bool WindowThreadUi::Confirm(app::ConfirmDialog& dialog) {
    return OnWindowThread([&] { return inner_.Confirm(dialog); });
}
bool WindowThreadUi::EditClock(app::SetClockDialog& dialog) {
    return OnWindowThread([&] { return inner_.EditClock(dialog); });
}
bool WindowThreadUi::EditRetrieval(app::RetrievalDialog& dialog) {
    return OnWindowThread([&] { return inner_.EditRetrieval(dialog); });
}
bool WindowThreadUi::EditDiskRecording(app::DiskRecordingDialog& dialog) {
    return OnWindowThread([&] { return inner_.EditDiskRecording(dialog); });
}
bool WindowThreadUi::EditStartWithRecorder(app::StartWithRecorderDialog& dialog) {
    return OnWindowThread([&] { return inner_.EditStartWithRecorder(dialog); });
}
bool WindowThreadUi::EditSerialPort(app::SerialPortDialog& dialog) {
    return OnWindowThread([&] { return inner_.EditSerialPort(dialog); });
}
bool WindowThreadUi::EditSerialCtSensor(app::SerialCtSensorDialog& dialog) {
    return OnWindowThread([&] { return inner_.EditSerialCtSensor(dialog); });
}
void WindowThreadUi::RunCalibration(app::CalibrationDialog& dialog) {
    OnWindowThread([&] { inner_.RunCalibration(dialog); });
}
void WindowThreadUi::Notice(std::string_view text) {
    OnWindowThread([&] { inner_.Notice(text); });
}

void RunOffWindowThread(CMainFrame& frame, const std::function<void()>& work) {
    frame.HoldCommands(true);
    QEventLoop loop;
    // The quit is queued: it ends the loop even when the work is done before the loop runs.
    std::thread worker([&work, &loop] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    frame.HoldCommands(false);
}

}  // namespace hydrel::ui
