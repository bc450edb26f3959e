#pragma once
// The "Hardware" planning page (service use, switch x): the raw timing counts of the
// instrument with their lengths, the profile, beams and pings, edited in hardware mode only.

#include "config/plan_pages.h"
#include "ui/planning_page.h"

class QRadioButton;

namespace hydrel::ui {

class CXilinxPpg final : public CPlanningPage {
    Q_OBJECT
public:
    CXilinxPpg(CConfig& plan, PlanningAsk ask, QWidget* parent = nullptr);

protected:
    void LoadControls() override;
    void StoreControls() override;
    bool TakeValues() override;
    void ApplyEnableRules() override {}
    void ShowValues() override;
    void ApplyActivationRule() override;

private:
    void OnUpdateFromAdvanced();

    HardwarePageValues values_;
    QLineEdit* counts_[5] = {};   // T1 ... T5
    QLineEdit* lengths_[5] = {};  // their lengths in cm (the burst value for T5)
    QRadioButton* single_ = nullptr;
    QRadioButton* continuous_ = nullptr;
    QLineEdit* beams_ = nullptr;
    QLineEdit* pings_ = nullptr;
    QLineEdit* cell_ = nullptr;
    QLineEdit* diagnosticsPings_ = nullptr;
    QLineEdit* duration_ = nullptr;
};

}  // namespace hydrel::ui
