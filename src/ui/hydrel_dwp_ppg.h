#pragma once
// The "Standard" planning page: intervals, load, blanking, compass, coordinates, sound speed,
// diagnostics, external inputs, battery and duration, with the results under them.

#include "config/plan_pages.h"
#include "ui/planning_page.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace hydrel::ui {

class CHydrelDWPpg final : public CPlanningPage {
    Q_OBJECT
public:
    // `hardwareBox` shows "Use Hardware Settings" (switch x), `fourHzBox` the "4 Hz" box
    // (switch h); without them the plan's fields behind them pass through unchanged.
    CHydrelDWPpg(CConfig& plan, PlanningAsk ask, bool hardwareBox, bool fourHzBox,
                 QWidget* parent = nullptr);

protected:
    void LoadControls() override;
    void StoreControls() override;
    bool TakeValues() override;
    void ApplyEnableRules() override;
    void ShowValues() override;
    void ApplyActivationRule() override;

private:
    void BuildControls(bool hardwareBox, bool fourHzBox);
    void OnFourHz();
    void OnRawMagnetometer();
    void OnHardwareSettings();
    void OnInputChanged(bool secondInput);
    void OnBatteryPack();
    void SetHardwareLocked(bool locked);
    QCheckBox* AddBox(const char* text, const char* name);

    StandardPageValues values_;
    bool updating_ = false;  // the widgets are being filled: their signals are not edits

    QLineEdit* measurementInterval_ = nullptr;
    QCheckBox* fourHz_ = nullptr;
    QLineEdit* averageInterval_ = nullptr;
    QLineEdit* load_ = nullptr;
    QCheckBox* autoLoad_ = nullptr;
    QLineEdit* blanking_ = nullptr;
    QLineEdit* compassRate_ = nullptr;
    QRadioButton* coordinates_[3] = {};
    QCheckBox* wrapping_ = nullptr;
    QCheckBox* rawMagnetometer_ = nullptr;
    QRadioButton* measured_ = nullptr;
    QRadioButton* fixed_ = nullptr;
    QLineEdit* salinity_ = nullptr;
    QLineEdit* soundSpeed_ = nullptr;
    QCheckBox* diagnostics_ = nullptr;
    QLineEdit* diagnosticsInterval_ = nullptr;
    QLineEdit* diagnosticsSamples_ = nullptr;
    QComboBox* input1_ = nullptr;
    QComboBox* input2_ = nullptr;
    QCheckBox* outputPower_ = nullptr;
    QCheckBox* hardwareMode_ = nullptr;
    QComboBox* batteryPack_ = nullptr;
    QLineEdit* capacity_ = nullptr;
    QLineEdit* duration_ = nullptr;
};

}  // namespace hydrel::ui
