/*
 * Runs the magnetometer calibration window. The radio steps choose which rotation a run collects,
 * and Start/Stop hand that step to a CompassCalibrationRun. Each record from the link reaches
 * ShowRecord through the CalibrationLinkOwner callback; ShowRecord fills the live values and,
 * while a run is going, the scatter graph. When a run stops with results, the twelve result labels
 * show K and the step moves on. After an accepted update, the matrix from the head configuration
 * is inverted so the raw step can undo it on live data. running_ gates the graph and the Start
 * button text, and closing_ silences records once the window is ending.
 */
#include "ui/magnetometer_calib_dlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "calib/compass_calib.h"
#include "ui/calibration_link_owner.h"
#include "ui/chart.h"
#include "ui/compass_dialog_support.h"
#include "ui/magnetometer_scatter.h"

namespace hydrel::ui {

namespace {

// Points kept per series in the scatter's circular buffer; the 601st point overwrites the first.
constexpr int kScatterPoints = 600;
constexpr int kLastStep = 4;  // an update moves the step on, at most to "Show processed data"

// Indexed by the Step value, which is also each radio's id in steps_; & marks each radio's
// mnemonic key.
constexpr const char* kStepTexts[] = {"Step 1 - &Z-axis down", "Step 2 - Z-axis &up",
                                      "Step 3 - &Y-axis",      "Step 4 - &X-axis",
                                      "Show &processed data",  "Show &raw data"};
constexpr const char* kInstructionDown =
    "Rotate the instrument slowly at least 360 degrees around the Z-axis with the Z-axis "
    "pointing DOWN.";
constexpr const char* kInstructionUp =
    "Rotate the instrument slowly at least 360 degrees around the Z-axis with the Z-axis "
    "pointing UP.";
constexpr const char* kNotice =
    "Please be aware that all data on the recorder will be erased when calibrating the "
    "magnetometer.";
// LiveGroup pairs the name at index i with the value label live_[i].
constexpr const char* kLiveNames[] = {"Mx", "My", "Mz", "Heading", "Pitch", "Roll"};

// The results each rotation finds, drawn in red while it is the step.
bool BelongsToStep(int result, int step) {
    // In the Z-up step, results 0, 2, 4, 5 and 9 to 11 are marked. The Z-down, processed and raw
    // steps mark none, because they fall through to false.
    if (step == CMagnetometerCalibDlg::kZUp) {
        return result == 0 || result == 2 || result == 4 || result == 5 || result >= 9;
    }
    if (step == CMagnetometerCalibDlg::kYAxis) return result == 6 || result == 8 || result == 11;
    if (step == CMagnetometerCalibDlg::kXAxis) return result == 7;
    return false;
}

QGroupBox* MatrixGroup(std::array<QLabel*, 12>& results, QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Matrix"), parent);
    auto* grid = new QGridLayout(group);
    // Row-major 3x3: result i goes to row i/3, column i%3, so result 5 sits in row 1, column 2.
    for (int i = 0; i < 9; ++i) {
        results[static_cast<std::size_t>(i)] = ValueField(group);
        grid->addWidget(results[static_cast<std::size_t>(i)], i / 3, i % 3);
    }
    return group;
}

QGroupBox* OffsetsGroup(std::array<QLabel*, 12>& results, QLabel*& samples, QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Offsets"), parent);
    auto* grid = new QGridLayout(group);
    // Results 9 to 11 fill row 0, columns 0 to 2; the samples label then spans all three columns
    // of row 1.
    for (int i = 9; i < 12; ++i) {
        results[static_cast<std::size_t>(i)] = ValueField(group);
        grid->addWidget(results[static_cast<std::size_t>(i)], 0, i - 9);
    }
    // samples is an out-parameter so the dialog's samples_ points at this label; it reads a bare
    // "Samples =" until ShowResults fills it.
    samples = new QLabel(QStringLiteral("Samples ="), group);
    grid->addWidget(samples, 1, 0, 1, 3);
    return group;
}

QGroupBox* LiveGroup(std::array<QLabel*, 6>& live, QWidget* parent) {
    auto* group = new QGroupBox(parent);
    auto* grid = new QGridLayout(group);
    // Entries 0 to 2 take columns 0 and 1, and entries 3 to 5 take columns 2 and 3, each name left
    // of its value; Heading (i = 3) lands in row 0, columns 2 and 3.
    for (int i = 0; i < 6; ++i) {
        live[static_cast<std::size_t>(i)] = ValueField(group);
        grid->addWidget(new QLabel(QString::fromLatin1(kLiveNames[i]), group), i % 3, (i / 3) * 2);
        grid->addWidget(live[static_cast<std::size_t>(i)], i % 3, (i / 3) * 2 + 1);
    }
    return group;
}

}  // namespace

CMagnetometerCalibDlg::CMagnetometerCalibDlg(const app::CalibrationDialog& values,
                                             link::UserInterface& ui, QWidget* parent)
    : QDialog(parent),
      values_(values),
      link_(*values.link),
      ui_(ui),
      run_(std::make_unique<app::CompassCalibrationRun>(*values.link, ui)),
      steps_(new QButtonGroup(this)),
      instruction_(new QLabel(this)),
      start_(new QPushButton(QStringLiteral("&Start"), this)),
      samples_(nullptr),
      chart_(new Chart(this, Chart::Kind::kXyPoints)),
      save_(new QPushButton(QStringLiteral("Sa&ve..."), this)),
      done_(new QPushButton(QStringLiteral("&Done"), this)) {
    setObjectName(QStringLiteral("CMagnetometerCalibDlg"));
    setWindowTitle(QStringLiteral("Magnetometer Calibration - [Head: %1]")
                       .arg(QString::fromStdString(values.headSerial)));
    // Every record the link delivers calls ShowRecord; the record's number is ignored.
    owner_ = std::make_unique<CalibrationLinkOwner>(link_, *this,
                                                    [this](std::uint64_t) { ShowRecord(); });

    auto* stepBox = new QGroupBox(this);
    auto* stepLayout = new QVBoxLayout(stepBox);
    // Each radio's id is its Step value, so checkedId() gives the step and Start can cast it to a
    // calibration stage.
    for (int step = kZDown; step <= kRaw; ++step) {
        auto* radio = new QRadioButton(QString::fromLatin1(kStepTexts[step]), stepBox);
        steps_->addButton(radio, step);
        stepLayout->addWidget(radio);
        // The further axes are collected by the instrument's makers only.
        if (step == kYAxis || step == kXAxis) {
            radio->setVisible(false);
            radio->setEnabled(false);
        }
    }
    instruction_->setWordWrap(true);
    instruction_->setMinimumWidth(260);
    QFont bold = start_->font();
    bold.setBold(true);
    start_->setFont(bold);

    chart_->SetTitle(QStringLiteral("Components"));
    chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("(counts)"));
    chart_->SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("(counts)"));
    chart_->SetColours(ChartPaletteFor(ColorSchemeFromNumber(values.colorScheme)));
    // Three series, one per component pair, named below in the same order ShowRecord passes its
    // points.
    scatter_ = std::make_unique<MagnetometerScatter>(*chart_, 3, kScatterPoints);
    chart_->SetSeriesName(0, QStringLiteral("X-Y"));
    chart_->SetSeriesName(1, QStringLiteral("X-Z"));
    chart_->SetSeriesName(2, QStringLiteral("Y-Z"));
    chart_->setMinimumSize(360, 320);

    auto* left = new QVBoxLayout;
    left->addWidget(stepBox);
    left->addWidget(instruction_);
    left->addWidget(start_);
    // LiveGroup, MatrixGroup and OffsetsGroup fill live_, results_ and samples_. They must run
    // before the identity loop and SetStep below, which use those labels.
    left->addWidget(LiveGroup(live_, this));
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(MatrixGroup(results_, this));
    right->addWidget(OffsetsGroup(results_, samples_, this));
    right->addWidget(chart_, 1);
    LayOutCompassWindow(*this, left, right, kNotice, save_, done_, values.hardwareSettings);

    connect(steps_, &QButtonGroup::idClicked, this, [this](int step) { SetStep(step); });
    connect(start_, &QPushButton::clicked, this, [this] { StartOrStop(); });
    connect(save_, &QPushButton::clicked, this,
            [this] { SaveHeadConfiguration(*this, link_, ui_); });
    connect(done_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    // A fresh calibration starts from the identity and no offsets.
    for (int i = 0; i < 12; ++i) {
        // Indices 0, 4 and 8 are the diagonal of the row-major matrix and show 1.00000; every
        // other matrix entry and the three offsets show 0.00000.
        const bool diagonal = i < 9 && i % 4 == 0;
        results_[static_cast<std::size_t>(i)]->setText(Formatted("%.5lf", diagonal ? 1.0 : 0.0));
    }
    SetStep(kZDown);
}

CMagnetometerCalibDlg::~CMagnetometerCalibDlg() {
    // Set first so that any record arriving while run_ and owner_ are torn down returns from
    // ShowRecord at once.
    closing_ = true;
    run_.reset();
    owner_.reset();
}

// Qt returns -1 when no radio is checked; the constructor's SetStep(kZDown) checks one from the
// start.
int CMagnetometerCalibDlg::CurrentStep() const { return steps_->checkedId(); }

QString CMagnetometerCalibDlg::ResultText(int i) const {
    return results_[static_cast<std::size_t>(i)]->text();
}

QString CMagnetometerCalibDlg::SamplesText() const { return samples_->text(); }

void CMagnetometerCalibDlg::SetStep(int step) {
    // Checking the radio from code does not emit idClicked, so this does not re-enter SetStep.
    steps_->button(step)->setChecked(true);
    instruction_->setText(step == kZDown ? QString::fromLatin1(kInstructionDown)
                          : step == kZUp ? QString::fromLatin1(kInstructionUp)
                                         : QString());
    // Re-marks all twelve result labels: red for the step's results, the default style for the
    // rest.
    for (int i = 0; i < 12; ++i) {
        results_[static_cast<std::size_t>(i)]->setStyleSheet(
            BelongsToStep(i, step) ? QStringLiteral("color: red") : QString());
    }
}

void CMagnetometerCalibDlg::StartOrStop() {
    if (running_)
        Stop();
    else
        Start();
}

void CMagnetometerCalibDlg::Start() {
    // Radio ids match Step values, so the checked radio's id is used directly as the stage.
    const auto stage = static_cast<calib::CalibrationStage>(CurrentStep());
    // A failed start leaves the step and the displays as they were.
    if (!run_->Start(stage, false, false)) return;
    running_ = true;
    // Clearing the graph lets the first point of this run set the axes anew.
    scatter_->Clear();
    start_->setText(QStringLiteral("&Stop"));
    // Every radio, hidden ones included, is disabled so the step cannot change while collecting.
    for (QAbstractButton* radio : steps_->buttons()) radio->setEnabled(false);
}

void CMagnetometerCalibDlg::Stop() {
    // Cleared first so records arriving during the stop no longer add graph points.
    running_ = false;
    const int step = CurrentStep();
    // Steps from the Y axis on are halted without results. The Z steps stop normally and show what
    // was computed only when Stop succeeds.
    if (step >= kYAxis) {
        run_->Halt();
    } else if (run_->Stop()) {
        ShowResults();
        // A Z-down run without an orientation error moves on to Z-up. After Z-up, only an accepted
        // update prepares the raw display and advances the step, capped at kLastStep.
        if (step == kZDown && !run_->OrientationError()) {
            SetStep(kZUp);
        } else if (step == kZUp && run_->OfferUpdate()) {
            PrepareRawDisplay();
            SetStep(std::min(step + 1, kLastStep));
        }
    }
    start_->setText(QStringLiteral("&Start"));
    // Every radio becomes selectable again except the Y- and X-axis steps, which stay disabled as
    // in the constructor.
    for (QAbstractButton* radio : steps_->buttons()) {
        const int id = steps_->id(radio);
        radio->setEnabled(id != kYAxis && id != kXAxis);
    }
}

void CMagnetometerCalibDlg::ShowResults() {
    const auto& k = run_->Calib().K();
    // The first nine entries (matrix) get five decimals and the rest (offsets) three; e.g. 1.0
    // shows as 1.00000 and 12.5 as 12.500.
    for (std::size_t i = 0; i < k.size(); ++i)
        results_[i]->setText(Formatted(i < 9 ? "%.5lf" : "%.3lf", k[i]));
    samples_->setText(QStringLiteral("Samples = %1").arg(run_->Calib().SampleCount()));
}

void CMagnetometerCalibDlg::PrepareRawDisplay() {
    // The words come from the head configuration the link holds: words 0 to 8 are the matrix, 9 to
    // 11 the hard-iron values.
    const calib::CompassWords words = calib::ReadCompassWords(link_.Conf().Head());
    std::array<double, 9> matrix{};
    // Each matrix word is divided by kMatrixWordScale and laid out row-major in a 3x3 matrix.
    for (std::size_t i = 0; i < matrix.size(); ++i) matrix[i] = words[i] / calib::kMatrixWordScale;
    try {
        inverse_ = math::Matrix(3, 3, matrix).inverse();
    } catch (const std::exception&) {
        inverse_.reset();  // a singular matrix: the raw data cannot be shown
    }
    // The hard-iron words are kept unscaled, because ShowRecord subtracts them directly from the
    // live field.
    for (std::size_t j = 0; j < 3; ++j) hardIron_[j] = words[9 + j];
}

void CMagnetometerCalibDlg::ShowRecord() {
    if (closing_) return;
    // Counts every record delivered, whether or not a run is collecting.
    ++recordsShown_;
    // A pending orientation warning is taken from the run and shown as a modal message before the
    // record is drawn.
    if (const auto warning = run_->TakeOrientationWarning())
        ui_.MessageBox(*warning, link::MessageButtons::kOk);
    LiveCompass live = ReadLiveCompass(link_);
    if (CurrentStep() == kRaw && inverse_) {
        // The instrument adds its hard-iron words to the matrix times the raw field; undone.
        std::array<double, 3> raw{};
        // raw = inverse × (field − hardIron), then truncated toward zero. With an identity inverse
        // and hard-iron (10, 0, 0), a field of (110, 50, -3) gives (100, 50, -3).
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t col = 0; col < 3; ++col)
                raw[row] += inverse_->element(row, col) * (live.field[col] - hardIron_[col]);
        }
        for (std::size_t i = 0; i < 3; ++i) live.field[i] = std::trunc(raw[i]);
    }
    const auto& m = live.field;
    ShowLive(live, live_);
    // Outside a run the live values update but the graph does not.
    if (!running_) return;
    // The magnitude scales the axes only on the first point after a Clear; e.g. (300, 400, 0)
    // gives 500.
    const double field = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    scatter_->Add({{m[0], m[1]}, {m[0], m[2]}, {m[1], m[2]}}, field);
}

void CMagnetometerCalibDlg::done(int result) {
    // closing_ makes the run's Finish happen once even if done is reached again, and from here on
    // ShowRecord ignores records.
    if (!closing_) {
        closing_ = true;
        // Stops a run still going and offers the previous calibration back when the
        // instrument's was reset and not updated.
        run_->Finish();
        running_ = false;
    }
    QDialog::done(result);
}

}  // namespace hydrel::ui
