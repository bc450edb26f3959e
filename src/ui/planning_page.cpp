/*
 * Implements the cycle the planning pages share between their line edits and the plan. Activate
 * loads the controls, applies the activation rule and runs Refresh. Each field that loses the
 * focus takes its values and also runs Refresh: store, Recompute with its notices, reload, enable
 * rules, show. Leave takes the values, recomputes, and lets DecidePageLeave decide from the result
 * whether the page may be left and whether the plan's validation message appears. Every message
 * box goes through Ask, which sets busy_ so that focus moves caused by the box start no second
 * take. PlanResultFields builds and fills the read-only result rows.
 */
#include "ui/planning_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "config/plan_fields.h"
#include "config/plan_number_format.h"
#include "config/plan_pages.h"

namespace hydrel::ui {
namespace {

// A label in column 0 and a read-only field in column 1. No signals are connected, so nothing is
// ever taken from these fields.
QLineEdit* ReadOnlyField(QGridLayout& grid, int row, const char* label, const char* name) {
    auto* field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    field->setReadOnly(true);
    grid.addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
    grid.addWidget(field, row, 1);
    return field;
}

}  // namespace

QLabel* BuddyLabel(const char* text, QWidget* buddy) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(buddy);
    return label;
}

QString FieldNumber(double value) { return QString::fromStdString(FormatGeneral(value)); }

// Each field takes one row. For example, Build(grid, 5, false) fills rows 5 to 8 and returns 9;
// with timing it fills rows 5 to 10 and returns 11.
int PlanResultFields::Build(QGridLayout& grid, int row, bool withTiming) {
    utilization_ =
        ReadOnlyField(grid, row++, "Battery utilization\n(% of capacity):", "batteryUtilization");
    memory_ = ReadOnlyField(grid, row++, "Memory required (MB):", "memoryRequired");
    vertical_ = ReadOnlyField(grid, row++, "Vertical vel. prec. (cm/s):", "verticalPrecision");
    horizontal_ = ReadOnlyField(grid, row++, "Horizont. vel. prec. (cm/s):", "horizontalPrecision");
    // Without timing, compassRate_ and powerLevel_ stay null, and Show skips them.
    if (withTiming) {
        compassRate_ = ReadOnlyField(grid, row++, "Compass update rate (s):", "shownCompassRate");
        powerLevel_ = ReadOnlyField(grid, row++, "Power level:", "powerLevel");
    }
    return row;
}

void PlanResultFields::Show(const CConfig& plan) {
    const PlanResultTexts texts = ResultTexts(plan);
    utilization_->setText(QString::fromStdString(texts.batteryUtilization));
    memory_->setText(QString::fromStdString(texts.memoryRequired));
    vertical_->setText(QString::fromStdString(texts.verticalPrecision));
    horizontal_->setText(QString::fromStdString(texts.horizontalPrecision));
    // Testing one pointer is enough, because Build sets both together.
    if (compassRate_ != nullptr) {
        compassRate_->setText(QString::number(plan.Get(plan::kCompassUpdateRate)));
        powerLevel_->setText(
            QString::fromStdString(std::string(PowerLevelText(plan.Get(plan::kPowerLevel)))));
    }
}

CPlanningPage::CPlanningPage(CConfig& plan, PlanningAsk ask, QWidget* parent)
    : QWidget(parent), plan_(plan), ask_(std::move(ask)) {}

void CPlanningPage::Activate() {
    LoadControls();
    ApplyActivationRule();
    Refresh();
}

// An out-of-range entry returns false before anything is stored. On every path past it, the
// validation message is cleared, so it is not shown again later.
bool CPlanningPage::Leave(bool closing) {
    if (!TakeValues()) return false;
    const int result = StoreAndRecompute();
    const PageLeaveDecision decision = DecidePageLeave(result, closing);
    if (decision.showMessage) Ask(plan_.ValidationMessage(), link::MessageButtons::kOk);
    plan_.ClearValidationMessage();
    return !decision.stay;
}

void CPlanningPage::Refresh() {
    StoreAndRecompute();
    LoadControls();
    ApplyEnableRules();
    ShowValues();
}

// Leave uses the returned result; Refresh ignores it. Each notice is shown in its own OK box
// before returning.
int CPlanningPage::StoreAndRecompute() {
    StoreControls();
    const int result = plan_.Recompute();
    for (const std::string& notice : plan_.Notices()) Ask(notice, link::MessageButtons::kOk);
    return result;
}

void CPlanningPage::TakeAndRefresh() {
    // cancelling_ stops reads while the sheet is being cancelled. busy_ stops the editingFinished
    // that a message box's focus grab causes from starting another take and message.
    if (cancelling_ || busy_) return;
    if (TakeValues()) Refresh();
}

QLineEdit* CPlanningPage::AddField(QGridLayout& grid, int row, const char* label, const char* name,
                                   int column) {
    auto* field = new QLineEdit;
    field->setObjectName(QLatin1String(name));
    // The label's underlined letter moves the focus into its field.
    grid.addWidget(BuddyLabel(label, field), row, column);
    grid.addWidget(field, row, column + 1);
    // editingFinished fires on Enter or on loss of focus. textEdited fires only on typing, not on
    // setText, so loading the controls does not mark the page modified.
    connect(field, &QLineEdit::editingFinished, this, [this] { TakeAndRefresh(); });
    connect(field, &QLineEdit::textEdited, this, [this] { emit modified(); });
    return field;
}

bool CPlanningPage::ReadWhole(QLineEdit* field, long long lowest, long long highest,
                              long long& value) {
    const FieldEntry<long long> entry =
        ReadWholeEntry(field->text().toStdString(), lowest, highest);
    // A non-empty error means the text was unreadable or out of range; `value` is then left
    // unchanged.
    if (!entry.error.empty()) return RangeMessage(field, entry.error);
    value = entry.value;
    return true;
}

bool CPlanningPage::ReadNumber(QLineEdit* field, double lowest, double highest, double& value) {
    const FieldEntry<double> entry = ReadNumberEntry(field->text().toStdString(), lowest, highest);
    if (!entry.error.empty()) return RangeMessage(field, entry.error);
    value = entry.value;
    return true;
}

// Always returns false, so the readers can return it directly. The focus and selection put the
// person back on the bad entry.
bool CPlanningPage::RangeMessage(QLineEdit* field, const std::string& error) {
    Ask(error, link::MessageButtons::kOk);
    field->setFocus();
    field->selectAll();
    return false;
}

link::MessageAnswer CPlanningPage::Ask(std::string_view text, link::MessageButtons buttons) {
    busy_ = true;
    const link::MessageAnswer answer = ask_(text, buttons);
    busy_ = false;
    return answer;
}

}  // namespace hydrel::ui
