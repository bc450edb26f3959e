#pragma once
// The "Inductive Modem" planning page: the modem that sends the data up the mooring cable.

#include "config/plan_pages.h"
#include "ui/planning_page.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace hydrel::ui {

class CIModemPpg final : public CPlanningPage {
    Q_OBJECT
public:
    CIModemPpg(CConfig& plan, PlanningAsk ask, QWidget* parent = nullptr);

protected:
    void LoadControls() override { values_ = LoadModemPage(plan_); }
    void StoreControls() override { StoreModemPage(values_, plan_); }
    bool TakeValues() override;
    void ApplyEnableRules() override;
    void ShowValues() override;

private:
    void OnEnable();

    ModemPageValues values_;
    QCheckBox* enabled_ = nullptr;
    QSpinBox* deviceId_ = nullptr;
    QComboBox* power_ = nullptr;
    QComboBox* format_ = nullptr;
    QLineEdit* duration_ = nullptr;
};

}  // namespace hydrel::ui
