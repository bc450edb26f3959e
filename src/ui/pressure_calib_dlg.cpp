/*
 * A dialog that drives a PressureCalibrationRun. The person enters the sensor's depth, and Start
 * hands it to the run as the target. Each record that CalibrationLinkOwner reports goes to the
 * run, and the run's newest pressure is added to a scrolling time graph. After each step,
 * ShowState puts the run's title and subtitle over the chart and names the start button Start,
 * Stop or Cancel from the run's state. Stop and closing both ask the run first and do nothing when
 * it refuses. closing_ marks teardown, so records that arrive late are ignored.
 */
#include "ui/pressure_calib_dlg.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/calibration_link_owner.h"
#include "ui/chart.h"
#include "ui/compass_dialog_support.h"
#include "ui/live_time_graph.h"

namespace hydrel::ui {

namespace {

// Passed to LiveTimeGraph as its shown time window and its scroll step.
constexpr double kWindowSeconds = 30.0;
constexpr double kStepSeconds = 6.0;
constexpr double kAxisReach = 1.0;  // dbar around the target, and the widening step
// The upper bound of the depth validator, in meters.
constexpr double kMaxDepth = 6000.0;

constexpr const char* kNote =
    "The pressure sensor offset is set at the factory. Resetting the offset is only required "
    "if the pressure is believed to be in error. Please be aware that the pressure sensor does "
    "not output negative values and that all data on the recorder will be erased.";
constexpr const char* kStep1 =
    "&Place the instrument in water and enter the depth of the pressure sensor. If in air "
    "enter zero.";
constexpr const char* kStep2 = "Press Start to begin data collection.";
constexpr const char* kStep3 = "Press Stop when the graph title indicates success (Offset OK).";

// The graph's subtitle without the charting component's line separators.
QString SubtitleLine(const std::string& subtitle) {
    // Every trailing '|' is removed; for example, "Offset OK||" becomes "Offset OK".
    QString line = QString::fromStdString(subtitle);
    while (line.endsWith(QLatin1Char('|'))) line.chop(1);
    return line;
}

}  // namespace

CPressureCalibDlg::CPressureCalibDlg(const app::CalibrationDialog& values, link::UserInterface& ui,
                                     QWidget* parent)
    : QDialog(parent),
      values_(values),
      run_(std::make_unique<app::PressureCalibrationRun>(*values.link, ui)),
      depth_(new QLineEdit(QStringLiteral("0"), this)),
      start_(new QPushButton(QStringLiteral("&Start"), this)),
      chart_(new Chart(this, Chart::Kind::kLines)),
      done_(new QPushButton(QStringLiteral("&Done"), this)) {
    setObjectName(QStringLiteral("CPressureCalibDlg"));
    setWindowTitle(QStringLiteral("Set Pressure Offset - [Head: %1]")
                       .arg(QString::fromStdString(values.headSerial)));
    owner_ = std::make_unique<CalibrationLinkOwner>(
        *values.link, *this, [this](std::uint64_t identifier) { ShowRecord(identifier); });

    // Accepts 0 to 6000 with up to three decimals. The C locale makes "." the decimal point
    // whatever the system locale is, which matches the QLocale::c() parse in Start.
    auto* validator = new QDoubleValidator(0.0, kMaxDepth, 3, depth_);
    validator->setLocale(QLocale::c());
    depth_->setValidator(validator);
    QFont bold = start_->font();
    bold.setBold(true);
    start_->setFont(bold);
    depth_->setFont(bold);
    // With autoDefault off, Enter presses no button; keyPressEvent moves the focus to Start
    // instead.
    done_->setAutoDefault(false);
    start_->setAutoDefault(false);

    chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("Time"));
    chart_->SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("dbar"));
    chart_->SetColours(ChartPaletteFor(ColorSchemeFromNumber(values.colorScheme)));
    chart_->setMinimumSize(420, 260);
    graph_ = std::make_unique<LiveTimeGraph>(*chart_, kWindowSeconds, kStepSeconds);
    // The stored limits hold until Start centres the range on the target.
    graph_->SetValueRange(values.graphMin, values.graphMax);

    auto* note = new QLabel(QString::fromLatin1(kNote), this);
    note->setWordWrap(true);
    auto* steps = new QGridLayout;
    auto* step1 = new QLabel(QString::fromLatin1(kStep1), this);
    step1->setWordWrap(true);
    // The "&" in kStep1 underlines P, and that key moves the focus into the depth field.
    step1->setBuddy(depth_);
    steps->addWidget(new QLabel(QStringLiteral("1."), this), 0, 0, Qt::AlignTop);
    steps->addWidget(step1, 0, 1);
    auto* depthRow = new QHBoxLayout;
    depthRow->addWidget(depth_);
    depthRow->addWidget(new QLabel(QStringLiteral("meters"), this));
    depthRow->addStretch();
    steps->addLayout(depthRow, 1, 1);
    steps->addWidget(new QLabel(QStringLiteral("2."), this), 2, 0);
    steps->addWidget(new QLabel(QString::fromLatin1(kStep2), this), 2, 1);
    steps->addWidget(new QLabel(QStringLiteral("3."), this), 3, 0);
    steps->addWidget(new QLabel(QString::fromLatin1(kStep3), this), 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addStretch();
    buttons->addWidget(done_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(steps);
    layout->addWidget(chart_, 1);
    layout->addLayout(buttons);

    connect(start_, &QPushButton::clicked, this, [this] { StartOrStop(); });
    connect(done_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Makes the title and the button text match the idle run before any record arrives.
    ShowState();
}

CPressureCalibDlg::~CPressureCalibDlg() {
    // ShowRecord and done test closing_ before they touch run_, so closing_ must be set before the
    // resets below.
    closing_ = true;
    run_.reset();
    owner_.reset();
}

void CPressureCalibDlg::StartOrStop() {
    if (run_->Running())
        Stop();
    else
        Start();
}

void CPressureCalibDlg::Start() {
    bool number = false;
    // An empty or partial entry, such as "" or ".", fails the parse; the focus goes back to the
    // field and no run starts.
    const double target = QLocale::c().toDouble(depth_->text(), &number);
    if (!number) {
        depth_->setFocus();
        return;
    }
    // The depth cannot change while a run is going. It is made editable again if the run refuses
    // to start.
    depth_->setReadOnly(true);
    if (!run_->Start(target)) {
        depth_->setReadOnly(false);
        ShowState();
        return;
    }
    graph_->Restart();
    // A target of 10 gives an axis from 9 to 11 dbar.
    graph_->SetValueRange(target - kAxisReach, target + kAxisReach);
    ShowState();
}

void CPressureCalibDlg::Stop() {
    // The person may keep a run going whose offset is not right yet.
    if (!run_->Stop()) return;
    // The update offer is made only when the run stopped and succeeded.
    if (run_->Succeeded()) run_->OfferUpdate();
    depth_->setReadOnly(false);
    ShowState();
}

void CPressureCalibDlg::ShowRecord(std::uint64_t identifier) {
    // Records that arrive after closing, or while no run is going, change nothing.
    if (closing_ || !run_->Running()) return;
    run_->TakeReading(identifier);
    if (const auto pressure = run_->LastReading()) {
        AxisRange range = graph_->ValueRange();
        // The exceeded side widens by one kAxisReach per record. With a range of 9-11, a reading
        // of 11.5 moves the top to 12. A reading of 13.4 also moves it only to 12, so it stays off
        // scale until later records.
        if (*pressure < range.min) range.min -= kAxisReach;
        if (*pressure > range.max) range.max += kAxisReach;
        graph_->SetValueRange(range.min, range.max);
        graph_->Add(*pressure);
    }
    ShowState();
}

void CPressureCalibDlg::ShowState() {
    chart_->SetTitle(QString::fromStdString(run_->Title()) + QLatin1Char('\n') +
                     SubtitleLine(run_->Subtitle(values_.diagnostic)));
    const bool running = run_->Running();
    // Start while idle; Stop once the offset is OK and the run has not failed; otherwise Cancel.
    start_->setText(!running                              ? QStringLiteral("&Start")
                    : run_->OffsetOk() && !run_->Failed() ? QStringLiteral("&Stop")
                                                          : QStringLiteral("&Cancel"));
}

void CPressureCalibDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        start_->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPressureCalibDlg::done(int result) {
    // Once the run agrees to end, closing_ is set, so a later done does not ask again.
    if (!closing_) {
        // The person may keep the run going; then the window stays.
        if (!run_->Done()) return;
        closing_ = true;
    }
    QDialog::done(result);
}

}  // namespace hydrel::ui
