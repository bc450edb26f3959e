/*
 * Guides a temperature calibration. The user enters a known temperature and presses Start to begin
 * a calibration run, and Stop hands the known value to the run. While running, each record the
 * calibration link owner reports makes ShowRecord take a reading, add it to a live time graph and
 * show it in the chart title. running_ decides what the button does and whether records are
 * graphed. closing_ stops record handling once the dialog is ending or being destroyed. The
 * chart's menu offers clear, undo zoom, scaling through CTempScalingDlg, customization and export.
 */
#include "ui/temperature_calib_dlg.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/calibration_link_owner.h"
#include "ui/chart.h"
#include "ui/chart_menu.h"
#include "ui/command_ids.h"
#include "ui/compass_dialog_support.h"
#include "ui/live_time_graph.h"
#include "ui/temp_scaling_dlg.h"

namespace hydrel::ui {

namespace {

// The window and step lengths are handed to the live time graph.
constexpr double kWindowSeconds = 30.0;
constexpr double kStepSeconds = 6.0;

// The note marks line breaks with "\r" and is shown through Shown; the notice goes to its label as
// Latin-1 text.
constexpr const char* kNote =
    "The temperature sensor is calibrated at the factory.\rRecalibration is only required if the "
    "temperature is believed to be in error.";
constexpr const char* kNotice =
    "Please be aware that all data on the recorder will be erased when calibrating the "
    "temperature sensor.";
constexpr const char* kNotANumber = "Please enter a number.";

}  // namespace

CTemperatureCalibDlg::CTemperatureCalibDlg(const app::CalibrationDialog& values,
                                           link::UserInterface& ui, QWidget* parent)
    : QDialog(parent),
      ui_(ui),
      run_(std::make_unique<app::TemperatureCalibrationRun>(*values.link, ui)),
      known_(new QLineEdit(this)),
      start_(new QPushButton(QStringLiteral("&Start"), this)),
      chart_(new Chart(this, Chart::Kind::kLines)),
      done_(new QPushButton(QStringLiteral("&Done"), this)) {
    setObjectName(QStringLiteral("CTemperatureCalibDlg"));
    setWindowTitle(QStringLiteral("Temperature Calibration - [Head: %1]")
                       .arg(QString::fromStdString(values.headSerial)));
    // The callback ignores the record number and calls ShowRecord for each reported record.
    owner_ = std::make_unique<CalibrationLinkOwner>(*values.link, *this,
                                                    [this](std::uint64_t) { ShowRecord(); });
    // The field starts with the known temperature from values, in two decimals.
    known_->setText(Formatted("%.2lf", values.knownTemperature));
    QFont bold = start_->font();
    bold.setBold(true);
    start_->setFont(bold);
    known_->setFont(bold);
    // Enter is taken by keyPressEvent, so it presses neither Start nor Done.
    start_->setAutoDefault(false);
    done_->setAutoDefault(false);

    chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("Time"));
    chart_->SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("Degrees C"));
    chart_->SetColours(ChartPaletteFor(ColorSchemeFromNumber(values.colorScheme)));
    graph_ = std::make_unique<LiveTimeGraph>(*chart_, kWindowSeconds, kStepSeconds);
    // The axis limits start from values; Scaling in the chart menu can change them later.
    graph_->SetValueRange(values.graphMin, values.graphMax);
    chart_->SetTitle(QStringLiteral("Temperature  0.00 deg C"));

    auto* noteGroup = new QHBoxLayout;
    noteGroup->addWidget(new QLabel(QStringLiteral("Note:"), this), 0, Qt::AlignTop);
    auto* note = new QLabel(Shown(kNote), this);
    note->setWordWrap(true);
    noteGroup->addWidget(note, 1);
    auto* calibrate = new QGroupBox(QStringLiteral("Calibrate"), this);
    auto* steps = new QGridLayout(calibrate);
    auto* knownLabel = new QLabel(QStringLiteral("Known &temperature:"), calibrate);
    knownLabel->setBuddy(known_);
    auto* knownRow = new QHBoxLayout;
    knownRow->addWidget(knownLabel);
    knownRow->addWidget(known_);
    knownRow->addWidget(new QLabel(QStringLiteral("deg C"), calibrate));
    knownRow->addStretch();
    steps->addWidget(new QLabel(QStringLiteral("1."), calibrate), 0, 0);
    steps->addLayout(knownRow, 0, 1);
    steps->addWidget(new QLabel(QStringLiteral("2."), calibrate), 1, 0);
    steps->addWidget(new QLabel(QStringLiteral("Press Start to begin data collection."), calibrate),
                     1, 1);
    steps->addWidget(new QLabel(QStringLiteral("3."), calibrate), 2, 0);
    steps->addWidget(
        new QLabel(QStringLiteral("Press Stop when the temperature readings have stabilized."),
                   calibrate),
        2, 1);
    steps->addWidget(start_, 3, 1, Qt::AlignLeft);
    // The graph sits in its frame, 2 pixels inside the border, and follows it.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* graphHost = new QWidget(frame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addWidget(graphHost);
    chart_->setMinimumSize(420, 260);
    // Five commands are offered, each handled in RunGraphCommand; the state callback gives every
    // command a default CommandState.
    const ChartMenuEntries offered = {cmd::kChartClear, cmd::kChartUndoZoom, cmd::kChartScaling,
                                      cmd::kChartCustomization, cmd::kChartExport};
    HostChart(
        *graphHost, *chart_, [](int) { return CommandState{}; },
        [this](int id, Chart::Axis) { RunGraphCommand(id); }, offered);
    auto* notice = new QLabel(QString::fromLatin1(kNotice), this);
    notice->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(notice, 1);
    buttons->addWidget(done_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(noteGroup);
    layout->addWidget(calibrate);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    connect(start_, &QPushButton::clicked, this, [this] { StartOrStop(); });
    connect(done_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

CTemperatureCalibDlg::~CTemperatureCalibDlg() {
    // Set first, so a record reported while run_ and owner_ are torn down is dropped in
    // ShowRecord.
    closing_ = true;
    // Stops a measurement still going and puts the user's set-up back.
    run_.reset();
    owner_.reset();
}

void CTemperatureCalibDlg::RunGraphCommand(int commandId) {
    switch (commandId) {
        case cmd::kChartClear:
            graph_->Restart();
            break;
        case cmd::kChartUndoZoom:
            chart_->UndoZoom();
            break;
        case cmd::kChartScaling: {
            const AxisRange range = graph_->ValueRange();
            // Starts from the graph's current range; only OK applies the new limits, unchecked
            // against each other.
            CTempScalingDlg scaling(range.min, range.max, this);
            if (scaling.exec() == QDialog::Accepted)
                graph_->SetValueRange(scaling.Min(), scaling.Max());
            break;
        }
        case cmd::kChartCustomization:
            chart_->Customize();
            break;
        case cmd::kChartExport:
            chart_->ExportWithDialog();
            break;
        default:
            break;
    }
}

void CTemperatureCalibDlg::StartOrStop() {
    if (running_)
        Stop();
    else
        Start();
}

void CTemperatureCalibDlg::Start() {
    // A failed write or start leaves the button and the graph as they were.
    if (!run_->Start()) return;
    running_ = true;
    start_->setText(QStringLiteral("&Stop"));
    // The graph is cleared, so the new run's readings start at the left edge.
    graph_->Restart();
}

void CTemperatureCalibDlg::Stop() {
    bool number = false;
    // Parsed in the C locale with surrounding blanks trimmed. A text that is not a number keeps
    // the run going and puts the focus back in the field.
    const double known = QLocale::c().toDouble(known_->text().trimmed(), &number);
    if (!number) {
        ui_.MessageBox(kNotANumber, link::MessageButtons::kOk);
        known_->setFocus();
        return;
    }
    // Cleared before the run is stopped, so ShowRecord ignores records from here on.
    running_ = false;
    run_->Stop(known);
    // The entry is rewritten in two decimals; 20 becomes 20.00.
    known_->setText(Formatted("%.2lf", known));
    start_->setText(QStringLiteral("&Start"));
}

void CTemperatureCalibDlg::ShowRecord() {
    // Records outside a run, or while closing, are dropped without a reading.
    if (closing_ || !running_) return;
    run_->TakeReading();
    const auto temperature = run_->LastReading();
    // With no reading yet, the graph and the title stay as they were.
    if (!temperature) return;
    graph_->Add(*temperature);
    chart_->SetTitle(Formatted("Temperature  %.2lf deg C", *temperature));
}

void CTemperatureCalibDlg::keyPressEvent(QKeyEvent* event) {
    // Enter reformats the known temperature to two decimals when it parses and moves the focus to
    // Start; it never closes the dialog. Every other key, Escape included, goes to QDialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bool number = false;
        const double known = QLocale::c().toDouble(known_->text().trimmed(), &number);
        if (number) known_->setText(Formatted("%.2lf", known));
        start_->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTemperatureCalibDlg::done(int result) {
    // Set before done, so records arriving while the dialog ends are ignored.
    closing_ = true;
    QDialog::done(result);
}

}  // namespace hydrel::ui
