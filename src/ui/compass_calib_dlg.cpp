/*
 * Builds the compass calibration window and ties it to a CompassCalibrationRun and to the link's
 * record stream. CalibrationLinkOwner calls ShowRecord for each record. ShowRecord always
 * refreshes the six live fields, but only while running_ does it add the horizontal field to the
 * scatter chart and, when one is open, a line to the log. One button toggles between Start and
 * Stop, which drive run_, and a successful Stop shows the results read from run_->Calib().
 * closing_ stops record callbacks once the window is going away and makes the closing steps in
 * done happen only once.
 */
#include "ui/compass_calib_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/calibration_link_owner.h"
#include "ui/chart.h"
#include "ui/compass_dialog_support.h"
#include "ui/magnetometer_scatter.h"

namespace hydrel::ui {

namespace {

constexpr int kScatterPoints = 600;
constexpr const char* kInstruction =
    "Rotate the instrument slowly at least 360 degrees around the Z-axis.";
constexpr const char* kNotice =
    "Please be aware that all data on the recorder will be erased when calibrating the "
    "compass.";
// Only this caption goes through Shown, which the window texts use for their "\r" line breaks; the
// other texts are taken as Latin-1 directly.
constexpr const char* kErrorCaption = "Estimated maximum error \rafter calibration (deg):";
constexpr const char* kLogFiles = "Log Files (*.log);;All Files (*.*)";
// The order matters: ShowResults fills these four fields from K entries 9, 10, 0 and 4 in this
// order, and only the first two exist without the mag edition.
constexpr const char* kOffsetNames[] = {"dX", "dY", "K[1,1]", "K[2,2]"};
// The first three name the Magnetometer group and the last three the Tilt group; ShowLive writes
// live_ in this same order.
constexpr const char* kLiveNames[] = {"Mx", "My", "Mz", "Heading", "Pitch", "Roll"};

// A group of named value fields, two to a row.
QGroupBox* ValueGroup(const QString& title, const char* const* names, QLabel** fields, int count,
                      QWidget* parent) {
    // Each label and field is a child of the group, so Qt deletes them with it; fields[i] receives
    // the value label for later updates, and entries past count are left untouched.
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < count; ++i) {
        fields[i] = ValueField(group);
        grid->addWidget(new QLabel(QString::fromLatin1(names[i]), group), i, 0);
        grid->addWidget(fields[i], i, 1);
    }
    return group;
}

}  // namespace

CCompassCalibDlg::CCompassCalibDlg(const app::CalibrationDialog& values, link::UserInterface& ui,
                                   QWidget* parent)
    : QDialog(parent),
      link_(*values.link),
      ui_(ui),
      run_(std::make_unique<app::CompassCalibrationRun>(*values.link, ui)),
      error_(ValueField(this)),
      tilt_(new QCheckBox(QStringLiteral("&Transformation with pitch and roll"), this)),
      axisScaling_(new QCheckBox(QStringLiteral("&Reset axis scaling"), this)),
      start_(new QPushButton(QStringLiteral("&Start"), this)),
      chart_(new Chart(this, Chart::Kind::kXyPoints)),
      save_(new QPushButton(QStringLiteral("Sa&ve..."), this)),
      done_(new QPushButton(QStringLiteral("&Done"), this)) {
    setObjectName(QStringLiteral("CCompassCalibDlg"));
    setWindowTitle(QStringLiteral("Compass Calibration - [Head: %1]")
                       .arg(QString::fromStdString(values.headSerial)));
    // The record number passed to the callback is ignored; ShowRecord reads the newest record from
    // the link itself.
    owner_ = std::make_unique<CalibrationLinkOwner>(link_, *this,
                                                    [this](std::uint64_t) { ShowRecord(); });

    // The matrix's diagonal is a result of the "mag" edition only.
    const int offsetsShown = values.magSwitch ? 4 : 2;
    // With two shown, offsets_[2] and offsets_[3] stay null, which is why every use of offsets_
    // checks for null.
    QGroupBox* offsets =
        ValueGroup(QStringLiteral("Offsets"), kOffsetNames, offsets_.data(), offsetsShown, this);
    QGroupBox* magnetometer =
        ValueGroup(QStringLiteral("Magnetometer"), kLiveNames, live_.data(), 3, this);
    // kLiveNames + 3 and live_.data() + 3 point at Heading, Pitch and Roll, so the two groups
    // together fill all six entries of live_.
    QGroupBox* tiltGroup =
        ValueGroup(QStringLiteral("Tilt"), kLiveNames + 3, live_.data() + 3, 3, this);
    auto* errorRow = new QHBoxLayout;
    errorRow->addWidget(new QLabel(Shown(kErrorCaption), this));
    errorRow->addWidget(error_);

    auto* calibrate = new QGroupBox(QStringLiteral("Calibrate"), this);
    auto* calibrateLayout = new QVBoxLayout(calibrate);
    auto* instruction = new QLabel(QString::fromLatin1(kInstruction), calibrate);
    instruction->setWordWrap(true);
    calibrateLayout->addWidget(instruction);
    calibrateLayout->addWidget(tilt_);
    calibrateLayout->addWidget(axisScaling_);
    calibrateLayout->addWidget(start_);
    // Reset axis scaling is shown only with the hardware settings, but its state is still passed
    // to every Start.
    axisScaling_->setVisible(values.hardwareSettings);
    QFont bold = start_->font();
    bold.setBold(true);
    start_->setFont(bold);

    chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("X (counts)"));
    chart_->SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("Y (counts)"));
    chart_->SetColours(ChartPaletteFor(ColorSchemeFromNumber(values.colorScheme)));
    scatter_ = std::make_unique<MagnetometerScatter>(*chart_, 1, kScatterPoints);
    chart_->setMinimumSize(320, 300);

    auto* left = new QVBoxLayout;
    left->addWidget(offsets);
    left->addWidget(magnetometer);
    left->addWidget(tiltGroup);
    left->addLayout(errorRow);
    left->addWidget(calibrate);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(chart_);
    LayOutCompassWindow(*this, left, right, kNotice, save_, done_, values.hardwareSettings);

    // One button serves both ways: StartOrStop picks by running_, and Start and Stop relabel it.
    connect(start_, &QPushButton::clicked, this, [this] { StartOrStop(); });
    connect(save_, &QPushButton::clicked, this,
            [this] { SaveHeadConfiguration(*this, link_, ui_); });
    connect(done_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // Every result field starts empty before the first run.
    ClearResults();
}

// closing_ is set first so a record callback during teardown returns before touching widgets; run_
// is then released before owner_, which delivers those callbacks.
CCompassCalibDlg::~CCompassCalibDlg() {
    closing_ = true;
    run_.reset();
    owner_.reset();
}

// A field that was never created (indices 2 and 3 without the mag edition) reads as an empty
// string.
QString CCompassCalibDlg::OffsetText(int i) const {
    const QLabel* field = offsets_[static_cast<std::size_t>(i)];
    return field != nullptr ? field->text() : QString();
}

QString CCompassCalibDlg::ErrorText() const { return error_->text(); }

void CCompassCalibDlg::StartOrStop() {
    if (running_)
        Stop();
    else
        Start();
}

// Results of a previous run are cleared before anything else, so a failed start also leaves the
// fields empty.
void CCompassCalibDlg::Start() {
    ClearResults();
    // Ctrl held: every record of the run also goes into a log file.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        const QString path = QFileDialog::getSaveFileName(this, QString(), QString(),
                                                          QString::fromLatin1(kLogFiles));
        // A cancelled file dialog leaves log_ closed, and the run goes on without a log.
        if (!path.isEmpty()) log_.open(path.toStdString(), std::ios::trunc);
    }
    // If the run refuses to start, the log just opened is closed, and running_, the button text
    // and the scatter stay as they were.
    if (!run_->Start(calib::CalibrationStage::kCompass, axisScaling_->isChecked(),
                     tilt_->isChecked())) {
        log_.close();
        return;
    }
    // running_ is set only after a successful start; from here on ShowRecord feeds the log and the
    // scatter, which is emptied first so the graph shows this run alone.
    running_ = true;
    scatter_->Clear();
    start_->setText(QStringLiteral("&Stop"));
}

void CCompassCalibDlg::Stop() {
    // running_ drops before the run is stopped, so records that arrive meanwhile no longer reach
    // the log or the scatter.
    running_ = false;
    log_.close();
    // Results appear only when run_->Stop reports success; if OfferUpdate then returns true, the
    // fields are emptied again. The button goes back to Start either way.
    if (run_->Stop()) {
        ShowResults();
        if (run_->OfferUpdate()) ClearResults();
    }
    start_->setText(QStringLiteral("&Start"));
}

void CCompassCalibDlg::ShowResults() {
    const calib::CCompassCalib& calib = run_->Calib();
    const auto& k = calib.K();
    // K positions 9 and 10 are shown as dX and dY, and positions 0 and 4 as K[1,1] and K[2,2],
    // matching kOffsetNames.
    const std::array<double, 4> shown = {k[9], k[10], k[0], k[4]};
    // Null fields, the matrix entries without the mag edition, are skipped; the spaces in the
    // format pad the three-decimal value, so 12.3456 becomes " 12.346 ".
    for (std::size_t i = 0; i < offsets_.size(); ++i) {
        if (offsets_[i] != nullptr) offsets_[i]->setText(Formatted(" %.3lf ", shown[i]));
    }
    // The error is shown with one decimal, so 2.46 becomes "2.5".
    error_->setText(Formatted("%.1f", calib.DisplayedMaxError()));
}

void CCompassCalibDlg::ClearResults() {
    for (QLabel* field : offsets_) {
        if (field != nullptr) field->clear();
    }
    error_->clear();
}

// Called for each record that the link owner delivers.
void CCompassCalibDlg::ShowRecord() {
    if (closing_) return;
    const LiveCompass live = ReadLiveCompass(link_);
    const auto& m = live.field;
    ShowLive(live, live_);
    // The live fields update whether or not a run is going; logging and plotting happen only
    // during a run.
    if (!running_) return;
    if (log_.is_open()) {
        // Qt's printf keeps "." whatever the person's locale.
        log_ << QString::asprintf("%d %d %d %.2lf %.2lf %.2lf\n", static_cast<int>(m[0]),
                                  static_cast<int>(m[1]), static_cast<int>(m[2]), live.heading,
                                  live.pitch, live.roll)
                    .toStdString();
    }
    // Each point is the horizontal pair (Mx, My), and the second value is its length: Mx 300 and
    // My 400 give 500.
    scatter_->Add({{m[0], m[1]}}, std::hypot(m[0], m[1]));
}

// done is reached by the Done button and by Qt's own accept or reject; the closing_ guard makes
// the log close and run_->Finish happen only once, however often done is called.
void CCompassCalibDlg::done(int result) {
    if (!closing_) {
        closing_ = true;
        log_.close();
        run_->Finish();
        running_ = false;
    }
    QDialog::done(result);
}

}  // namespace hydrel::ui
