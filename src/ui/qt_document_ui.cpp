/*
 * Implements the document's user interface on top of the main window. Each call either forwards to
 * the frame, drives the progress window, or builds a modal dialog, runs it with exec and copies
 * its values back. The progress window is created on first use by any method that goes through
 * ProgressWindow and is kept from then on. ProgressShown, ProgressPosition, CancelPressed,
 * WaitForOk and CloseProgress never create it; they act as if no window were shown. Each Edit call
 * returns only after its dialog has closed.
 */
#include "ui/qt_document_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "app/deploy_doc.h"
#include "platform/port_discovery.h"
#include "ui/comm_dlg.h"
#include "ui/compass_calib_dlg.h"
#include "ui/ct_sensor_dlg.h"
#include "ui/magnetometer_calib_dlg.h"
#include "ui/main_frame.h"
#include "ui/pressure_calib_dlg.h"
#include "ui/program_message_box.h"
#include "ui/progress_dlg.h"
#include "ui/setup_psh.h"
#include "ui/temperature_calib_dlg.h"
#include "ui/workflow_dlgs.h"

namespace hydrel::ui {
namespace {

QString Shown(std::string_view text) { return QString::fromStdString(link::DisplayText(text)); }

// "Deployment Files (*.dep) | *.dep; | All Files (*.*) | *.*; ||" as Qt's filter list: the
// descriptions already name their patterns.
QString QtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts alternate between description and pattern, so only the even-indexed parts are kept.
    // Trace: "Deployment Files (*.dep) | *.dep; | All Files (*.*) | *.*; ||" splits into six
    // parts. Indices 0, 2 and 4 are read, and the empty part 4 is dropped, giving "Deployment
    // Files (*.dep);;All Files (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        if (!description.isEmpty()) filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

// The caller's values are overwritten from the dialog only when it is accepted, so cancelling
// leaves them as they were.
template <typename Dialog, typename Values>
bool EditWith(QWidget* parent, Values& values) {
    Dialog dialog(values, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    values = dialog.Values();
    return true;
}

}  // namespace

QtDocumentUi::QtDocumentUi(CMainFrame& frame) : frame_(frame) {}

QtDocumentUi::~QtDocumentUi() = default;

link::MessageAnswer QtDocumentUi::MessageBox(std::string_view text, link::MessageButtons buttons) {
    return ProgramMessageBox(&frame_, text, buttons);
}

// --- Progress window -------------------------------------------------------------------------

CProgressDlg& QtDocumentUi::ProgressWindow() {
    // The window is parented to the frame and held here until this object is destroyed.
    if (!progress_) progress_ = std::make_unique<CProgressDlg>(&frame_);
    return *progress_;
}

void QtDocumentUi::ShowProgress(std::string_view text) {
    CProgressDlg& window = ProgressWindow();
    window.SetText(Shown(text));
    window.show();
    // Processing events lets the new window paint before the caller's work holds the window
    // thread.
    QApplication::processEvents();
}

bool QtDocumentUi::ProgressShown() const { return progress_ && progress_->isVisible(); }

void QtDocumentUi::SetProgressText(std::string_view text) { ProgressWindow().SetText(Shown(text)); }

void QtDocumentUi::SetProgressRange(int lower, int upper) {
    ProgressWindow().Bar()->setRange(lower, upper);
}

void QtDocumentUi::SetProgressPosition(int position) { ProgressWindow().Bar()->setValue(position); }

int QtDocumentUi::ProgressPosition() const { return progress_ ? progress_->Bar()->value() : 0; }

void QtDocumentUi::StepProgress() {
    QProgressBar* bar = ProgressWindow().Bar();
    // step_ defaults to 1 and is changed by SetProgressStep. The value is capped at the maximum:
    // with range 0 to 100, value 95 and step 10, the result is 100, not 105.
    bar->setValue(std::min(bar->maximum(), bar->value() + step_));
}

void QtDocumentUi::FillProgress() {
    QProgressBar* bar = ProgressWindow().Bar();
    bar->setValue(bar->maximum());
}

bool QtDocumentUi::CancelPressed() { return progress_ && progress_->TakeCancel(); }

void QtDocumentUi::WaitForOk() {
    if (progress_) progress_->WaitForOk();
}

void QtDocumentUi::CloseProgress() {
    if (progress_) progress_->hide();
    // The repaint redraws the frame once the window is hidden, even when no window was ever made.
    Repaint();
}

// --- Window state ------------------------------------------------------------------------------

void QtDocumentUi::SetWaitCursor(bool on) { frame_.SetBusy(on); }

void QtDocumentUi::SetStatusPane(int pane, std::string_view text) {
    frame_.SetStatusPane(pane, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtDocumentUi::SetStatusPane(int pane, std::string_view text, app::PaneColours colours) {
    // Only recording and link-error colours map across; any other value is shown plain.
    const PaneColour colour = colours == app::PaneColours::kRecording   ? PaneColour::kRecording
                              : colours == app::PaneColours::kLinkError ? PaneColour::kLinkError
                                                                        : PaneColour::kPlain;
    frame_.SetStatusPane(pane, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                         colour);
}

void QtDocumentUi::Repaint() { frame_.update(); }

// The queued invoke copies the frame pointer and the id, so the command runs on a later pass of
// the event loop.
void QtDocumentUi::PostCommand(int commandId) {
    // Runs after the command that posted it has returned, as a posted command message does.
    QMetaObject::invokeMethod(
        &frame_, [frame = &frame_, commandId] { frame->RunCommand(commandId); },
        Qt::QueuedConnection);
}

std::optional<std::string> QtDocumentUi::ChooseFile(const app::FileDialogRequest& request) {
    const QString title = QString::fromStdString(request.title);
    const QString name = QString::fromStdString(request.defaultName);
    const QString filter = QtFilter(request.filter);
    const QString chosen = request.save
                               ? QFileDialog::getSaveFileName(&frame_, title, name, filter)
                               : QFileDialog::getOpenFileName(&frame_, title, name, filter);
    // QFileDialog returns an empty string when it is cancelled, so an empty result always means no
    // choice.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

// --- Workflow dialogs --------------------------------------------------------------------------

bool QtDocumentUi::EditDeployment(app::DeploymentDialog& dialog) {
    return EditWith<CDeploymentDlg>(&frame_, dialog);
}

bool QtDocumentUi::Confirm(app::ConfirmDialog& dialog) {
    CConfirmDlg window(dialog, &frame_);
    return window.exec() == QDialog::Accepted;
}

bool QtDocumentUi::EditClock(app::SetClockDialog& dialog) {
    return EditWith<CSetClockDlg>(&frame_, dialog);
}

bool QtDocumentUi::EditRetrieval(app::RetrievalDialog& dialog) {
    CDataRetrievalDlg window(dialog, &frame_);
    // Unlike EditWith, the values are copied back whether or not the dialog was accepted, so the
    // caller sees the dialog's final state either way.
    const bool accepted = window.exec() == QDialog::Accepted;
    dialog = window.Values();
    return accepted;
}

bool QtDocumentUi::EditDiskRecording(app::DiskRecordingDialog& dialog) {
    return EditWith<CDiskFilesDlg>(&frame_, dialog);
}

bool QtDocumentUi::EditStartWithRecorder(app::StartWithRecorderDialog& dialog) {
    return EditWith<CStartRecDlg>(&frame_, dialog);
}

// The document's fields are moved into the comm dialog's values. Baud rates are cast between int
// and uint32, and the break style becomes a bool.
bool QtDocumentUi::EditSerialPort(app::SerialPortDialog& dialog) {
    CommDialogValues values;
    values.serial.portName = dialog.serialPort;
    values.serial.baudRate = static_cast<std::uint32_t>(dialog.baudRate);
    values.serial.upgradeBaudRate = static_cast<std::uint32_t>(dialog.highBaudRate);
    values.serial.timeoutS = dialog.commTimeout;
    values.serial.latencyMs = dialog.latencyTimer;
    values.serial.baudSearch = dialog.baudSearch;
    values.serial.hardBreak = dialog.breakStyle == link::kWakeupHardBreak;
    values.serial.rts = dialog.rtsControl;
    values.serial.sdCard = dialog.sdMemoryCard;
    CCommDlg window(values, DiscoverCommEnvironment(false, dialog.portInUse), &frame_);
    if (window.exec() != QDialog::Accepted) return false;
    std::string message;
    // The dialog can still refuse the values after OK. In that case the message is dropped, the
    // document's fields stay untouched and false is returned.
    if (!window.Accept(values, &message)) return false;
    dialog.serialPort = values.serial.portName;
    dialog.baudRate = static_cast<int>(values.serial.baudRate);
    dialog.highBaudRate = static_cast<int>(values.serial.upgradeBaudRate);
    dialog.commTimeout = values.serial.timeoutS;
    dialog.latencyTimer = values.serial.latencyMs;
    dialog.baudSearch = values.serial.baudSearch;
    // Only hard break survives as a bool, so any other break style that went in comes back as soft
    // break.
    dialog.breakStyle = values.serial.hardBreak ? link::kWakeupHardBreak : link::kWakeupSoftBreak;
    dialog.rtsControl = values.serial.rts;
    dialog.sdMemoryCard = values.serial.sdCard;
    return true;
}

bool QtDocumentUi::EditSerialCtSensor(app::SerialCtSensorDialog& dialog) {
    CCTSensorConfigDlg window(dialog, platform::ListSerialPorts(), {}, &frame_);
    // The exec result is not used: the values are always copied back and true is returned.
    window.exec();
    dialog = window.Values();
    return true;
}

app::PlanningSheetEnd QtDocumentUi::EditPlanning(app::PlanningSheet& sheet) {
    CSetupPsh dialog(sheet, {}, &frame_);
    // The exec result is not used; End reports how the planning sheet was left.
    dialog.exec();
    return dialog.End();
}

}  // namespace hydrel::ui

namespace hydrel::ui {

namespace {

// Each calibration window receives this interface along with the dialog. exec only blocks until
// the window closes, and its result is not used.
template <typename Window>
void RunUntilDone(const app::CalibrationDialog& dialog, link::UserInterface& ui, QWidget* parent) {
    Window window(dialog, ui, parent);
    window.exec();
}

}  // namespace

void QtDocumentUi::RunCalibration(app::CalibrationDialog& dialog) {
    // Each kind picks its window type; a kind without a case opens nothing.
    switch (dialog.kind) {
        case app::CalibrationKind::kCompass:
            RunUntilDone<CCompassCalibDlg>(dialog, *this, &frame_);
            break;
        case app::CalibrationKind::kMagnetometer:
            RunUntilDone<CMagnetometerCalibDlg>(dialog, *this, &frame_);
            break;
        case app::CalibrationKind::kPressureOffset:
            RunUntilDone<CPressureCalibDlg>(dialog, *this, &frame_);
            break;
        case app::CalibrationKind::kTemperature:
            RunUntilDone<CTemperatureCalibDlg>(dialog, *this, &frame_);
            break;
    }
}

}  // namespace hydrel::ui
