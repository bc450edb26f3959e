/*
 * Hardware planning page that shows the five timing counts beside lengths read from the plan, plus
 * fields for profile, beams, pings, diagnostics and duration. Values move from the plan into
 * values_ through LoadControls, into the widgets through ShowValues, back from the widgets through
 * TakeValues, and into the plan through StoreControls; the base page decides when each of these
 * runs. The Update from Advanced button runs that whole cycle around a plan update.
 */
#include "ui/xilinx_ppg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace hydrel::ui {
namespace {

using namespace plan;

// Largest 16-bit unsigned value, the upper bound for every count, ping and diagnostics field.
constexpr long long kWordMax = 65535;
constexpr long long kMaxBeams = 4;
constexpr double kDurationHighest = 32768.0;  // days

// One timing row: its label, the stem of its object names, and the plan field whose value fills
// the read-only column.
struct CountRow {
    const char* label;
    const char* name;
    F64Field length;
};
// The blanking's length is the plan's blanking distance.
constexpr CountRow kCountRows[] = {
    {"&Transmit length (T1):", "t1", kTransmitLength},
    {"&Blanking dist. (T2):", "t2", kBlanking},
    {"Rece&ive length (T3):", "t3", kReceiveLength},
    {"&Ping inter&val (T4):", "t4", kPingIntervalLength},
    {"Bu&rst interval (T5):", "t5", kBurstValue},
};

}  // namespace

CXilinxPpg::CXilinxPpg(CConfig& plan, PlanningAsk ask, QWidget* parent)
    : CPlanningPage(plan, std::move(ask), parent) {
    setObjectName(QStringLiteral("Hardware"));
    auto* grid = new QGridLayout(this);
    auto* timing = new QGroupBox(QStringLiteral("Timing (counts / cm)"));
    auto* t = new QGridLayout(timing);
    // Row i puts count i in the field column through AddField and its read-only length in column
    // 2; object names such as t1Length let the length edits be found.
    for (int i = 0; i < 5; ++i) {
        counts_[i] = AddField(*t, i, kCountRows[i].label, kCountRows[i].name);
        lengths_[i] = new QLineEdit;
        lengths_[i]->setReadOnly(true);
        lengths_[i]->setObjectName(
            QStringLiteral("%1Length").arg(QLatin1String(kCountRows[i].name)));
        t->addWidget(lengths_[i], i, 2);
    }
    grid->addWidget(timing, 0, 0);

    auto* setup = new QGroupBox(QStringLiteral("Setup"));
    auto* s = new QGridLayout(setup);
    single_ = new QRadioButton(QStringLiteral("&Single"));
    continuous_ = new QRadioButton(QStringLiteral("C&ontinuous"));
    single_->setObjectName(QStringLiteral("single"));
    continuous_->setObjectName(QStringLiteral("continuous"));
    // The group keeps the two profile buttons exclusive.
    auto* profile = new QButtonGroup(this);
    profile->addButton(single_);
    profile->addButton(continuous_);
    s->addWidget(single_, 0, 0);
    s->addWidget(continuous_, 0, 1);
    beams_ = AddField(*s, 1, "&Number of beams:", "beams");
    pings_ = AddField(*s, 2, "Nu&mber of Pings:", "pings");
    grid->addWidget(setup, 0, 1);

    auto* diagnostics = new QGroupBox(QStringLiteral("Diagnostics"));
    auto* d = new QGridLayout(diagnostics);
    cell_ = AddField(*d, 0, "&Cell number:", "diagnosticsCell");
    diagnosticsPings_ = AddField(*d, 1, "Number of Pin&gs:", "diagnosticsPings");
    grid->addWidget(diagnostics, 1, 1);

    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* r = new QGridLayout(results);
    duration_ = AddField(*r, 0, "Assumed d&uration (days):", "assumedDuration");
    results_.Build(*r, 1, true);
    grid->addWidget(results, 1, 0);

    auto* update = new QPushButton(QStringLiteral("Up&date from Advanced"));
    update->setObjectName(QStringLiteral("updateFromAdvanced"));
    // Not an auto-default button, so pressing Enter in a field does not trigger a plan update.
    update->setAutoDefault(false);
    grid->addWidget(update, 2, 0);
    connect(update, &QPushButton::clicked, this, [this] { OnUpdateFromAdvanced(); });
    for (QRadioButton* button : {single_, continuous_}) {
        connect(button, &QRadioButton::clicked, this, [this] {
            emit modified();
            TakeAndRefresh();
        });
    }
}

void CXilinxPpg::LoadControls() { values_ = LoadHardwarePage(plan_); }

void CXilinxPpg::StoreControls() { StoreHardwarePage(values_, plan_); }

// Parses into a copy and commits to values_ only when every field passes, so one bad field leaves
// values_ as it was; the || chain stops at the first failure. Beams must be 1 to 4 and pings 1 to
// 65535, while counts and the diagnostics fields may be 0.
bool CXilinxPpg::TakeValues() {
    HardwarePageValues v = values_;
    long long* counts[] = {&v.t1, &v.t2, &v.t3, &v.t4, &v.t5};
    for (int i = 0; i < 5; ++i) {
        if (!ReadWhole(counts_[i], 0, kWordMax, *counts[i])) return false;
    }
    if (!ReadWhole(beams_, 1, kMaxBeams, v.beams) || !ReadWhole(pings_, 1, kWordMax, v.pings) ||
        !ReadWhole(cell_, 0, kWordMax, v.diagnosticsCell) ||
        !ReadWhole(diagnosticsPings_, 0, kWordMax, v.diagnosticsPings) ||
        !ReadNumber(duration_, 0.0, kDurationHighest, v.assumedDuration)) {
        return false;
    }
    v.continuousProfile = continuous_->isChecked();
    values_ = v;
    return true;
}

void CXilinxPpg::ShowValues() {
    const long long counts[] = {values_.t1, values_.t2, values_.t3, values_.t4, values_.t5};
    for (int i = 0; i < 5; ++i) {
        counts_[i]->setText(QString::number(counts[i]));
        // Lengths come from plan_, not values_, so they reflect edits only after StoreControls has
        // run and the page has been reloaded.
        lengths_[i]->setText(FieldNumber(plan_.Get(kCountRows[i].length)));
    }
    (values_.continuousProfile ? continuous_ : single_)->setChecked(true);
    beams_->setText(QString::number(values_.beams));
    pings_->setText(QString::number(values_.pings));
    cell_->setText(QString::number(values_.diagnosticsCell));
    diagnosticsPings_->setText(QString::number(values_.diagnosticsPings));
    duration_->setText(FieldNumber(values_.assumedDuration));
    results_.Show(plan_);
}

void CXilinxPpg::ApplyActivationRule() {
    // The raw timing is edited only in hardware mode; otherwise it follows the settings.
    const bool raw = plan_.IsOn(kHardwareMode);
    for (QLineEdit* count : counts_) count->setEnabled(raw);
    // Assumed duration is not in this list, so it stays editable in every mode.
    for (QWidget* w : std::initializer_list<QWidget*>{beams_, pings_, cell_, diagnosticsPings_,
                                                      single_, continuous_}) {
        w->setEnabled(raw);
    }
}

// Takes the fields first so that a parse failure stops before anything reaches the plan. The
// stored values are then updated and the page is reloaded and redrawn from the plan.
void CXilinxPpg::OnUpdateFromAdvanced() {
    if (!TakeValues()) return;
    StoreControls();
    UpdateHardwareFromAdvanced(plan_);
    LoadControls();
    ShowValues();
    emit modified();
}

}  // namespace hydrel::ui
