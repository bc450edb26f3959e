/*
 * Carries every user-interface call made by work on a helper thread over to the window thread, and
 * runs that work while the window thread keeps serving its events. Run records the helper's thread
 * id in worker_, and OnWindowThread compares each caller against it: the helper's calls are queued
 * to context_ and block until answered, while calls from any other thread reach inner_ directly.
 * Each interface method is a one-line forward through OnWindowThread with its arguments captured
 * by reference.
 */
#include "ui/window_thread_ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <string>
#include <thread>
#include <type_traits>

#include "ui/main_frame.h"

namespace hydrel::ui {

template <typename Call>
auto WindowThreadUi::OnWindowThread(Call&& call) const {
    using Result = std::invoke_result_t<Call>;
    // Only the worker is redirected; a blocking queued call made from the window thread itself
    // would wait on its own event loop and never return, so such calls go straight through.
    if (std::this_thread::get_id() != worker_.load()) return call();
    if constexpr (std::is_void_v<Result>) {
        // With no result to hand back, the call itself is queued; the worker blocks until the
        // window thread has run it.
        QMetaObject::invokeMethod(&context_, std::forward<Call>(call),
                                  Qt::BlockingQueuedConnection);
    } else {
        // Result must be default-constructible: it is built here, assigned on the window thread,
        // and read only after the blocking call has returned.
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
    // Even a posted command is forwarded with a wait, so the worker goes on only once inner_ has
    // taken it.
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
// The whole calibration dialog runs on the window thread while the worker stays blocked until it
// ends.
void WindowThreadUi::RunCalibration(app::CalibrationDialog& dialog) {
    OnWindowThread([&] { inner_.RunCalibration(dialog); });
}
app::PlanningSheetEnd WindowThreadUi::EditPlanning(app::PlanningSheet& sheet) {
    return OnWindowThread([&] { return inner_.EditPlanning(sheet); });
}
bool WindowThreadUi::ViewFile(const std::filesystem::path& path) {
    return OnWindowThread([&] { return inner_.ViewFile(path); });
}
void WindowThreadUi::Notice(std::string_view text) {
    OnWindowThread([&] { inner_.Notice(text); });
}

void WindowThreadUi::Run(CMainFrame& frame, const std::function<void()>& work) {
    // Commands are held before the worker starts and released only after it has been joined,
    // covering the whole time the work runs.
    frame.HoldCommands(true);
    // The worker captures done and work by reference; they stay valid because this function does
    // not return before the join.
    std::atomic<bool> done{false};
    std::thread worker([this, &work, &done, &frame] {
        // The id is set on the worker itself before work starts, so every call work makes is seen
        // as the worker's; it is cleared before done is set.
        worker_ = std::this_thread::get_id();
        work();
        worker_ = std::thread::id{};
        done = true;
        // Wakes the window thread should it wait for events just now.
        QMetaObject::invokeMethod(
            &frame, [] {}, Qt::QueuedConnection);
    });
    // Events are served until the work is done, even once the program was told to end: the
    // work may be waiting for an answer, and the thread can only be joined after it.
    while (!done.load()) {
        // Each pass handles pending events, the worker's queued calls among them, and sleeps while
        // none are pending; done is rechecked only after an event has arrived.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // By now the worker has set done, so the join returns once its last statements have finished.
    worker.join();
    frame.HoldCommands(false);
}

}  // namespace hydrel::ui
