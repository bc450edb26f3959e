#pragma once
// What the three planning pages share: the protocol between their controls and the plan copy
// of the sheet (load, store, Recompute, reload, enable rules, show), the range checks of the
// entries, the notices and the check made when a page is left. Each page only says how its
// controls map onto its values (config/plan_pages.h).

#include <QWidget>
#include <functional>
#include <string_view>

#include "config/deployment_plan.h"
#include "link/user_interface.h"

class QGridLayout;
class QLabel;
class QLineEdit;

namespace hydrel::ui {

// Shows a program text ("\r" line breaks) with its buttons and gives the answer.
using PlanningAsk = std::function<link::MessageAnswer(std::string_view, link::MessageButtons)>;

// The read-only results under each page: battery, memory and precision; the service pages also
// show the compass update rate and the power level.
class PlanResultFields {
public:
    // Adds the rows to `grid` from `row` on; returns the next free row.
    int Build(QGridLayout& grid, int row, bool withTiming);
    void Show(const CConfig& plan);

private:
    QLineEdit* utilization_ = nullptr;
    QLineEdit* memory_ = nullptr;
    QLineEdit* vertical_ = nullptr;
    QLineEdit* horizontal_ = nullptr;
    QLineEdit* compassRate_ = nullptr;
    QLineEdit* powerLevel_ = nullptr;
};

class CPlanningPage : public QWidget {
    Q_OBJECT
public:
    CPlanningPage(CConfig& plan, PlanningAsk ask, QWidget* parent = nullptr);

    // The page becomes active: load, the activation rule, then store, Recompute, reload,
    // enable rules and show.
    void Activate();
    // The page is left; `closing` when by OK, "Update" or Apply. False keeps the page (an
    // entry out of range, or a plan with an error).
    bool Leave(bool closing);
    // The sheet is being cancelled: fields that lose the focus are no longer read.
    void SetCancelling() { cancelling_ = true; }

signals:
    // An entry was typed or a choice made that the next store takes (Apply is offered).
    void modified();

protected:
    virtual void LoadControls() = 0;
    virtual void StoreControls() = 0;
    // Reads the widgets into the values; false after a range message (the focus is then in
    // the field and nothing is stored).
    virtual bool TakeValues() = 0;
    virtual void ApplyEnableRules() = 0;
    // Puts the values and the plan's results into the widgets.
    virtual void ShowValues() = 0;
    virtual void ApplyActivationRule() {}

    // Store, Recompute (with its notices), reload, enable rules, show.
    void Refresh();
    // Store and Recompute with the notices shown at once; the result.
    int StoreAndRecompute();
    // Take the values, then Refresh: the reaction to a field that loses the focus.
    void TakeAndRefresh();
    // A field whose loss of focus (or Enter) takes, stores and recomputes, and whose typing
    // marks the page modified.
    QLineEdit* AddField(QGridLayout& grid, int row, const char* label, const char* name,
                        int column = 0);
    bool ReadWhole(QLineEdit* field, long long lowest, long long highest, long long& value);
    bool ReadNumber(QLineEdit* field, double lowest, double highest, double& value);
    link::MessageAnswer Ask(std::string_view text, link::MessageButtons buttons);

    CConfig& plan_;
    PlanResultFields results_;

private:
    bool RangeMessage(QLineEdit* field, const std::string& error);

    PlanningAsk ask_;
    bool cancelling_ = false;
    bool busy_ = false;  // a message box is up: the focus it takes changes nothing
};

// A label whose underlined letter moves the focus to `buddy`.
QLabel* BuddyLabel(const char* text, QWidget* buddy);

// A number as the dialog framework shows it: "." as decimal point, no trailing zeros.
QString FieldNumber(double value);

}  // namespace hydrel::ui
