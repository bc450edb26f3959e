/*
 * Builds the inductive modem page: an enable box, the device ID, transmit power and data format,
 * with the assumed duration and the results beside them. TakeValues reads the widgets into
 * values_, and ApplyEnableRules enables the three settings from ModemSettingsEnabled. ShowValues
 * fills the widgets back, and the header's LoadControls and StoreControls move values_ to and from
 * the plan.
 */
#include "ui/imodem_ppg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "config/plan_messages.h"

namespace hydrel::ui {
namespace {

constexpr int kDeviceIdHighest = 99;
constexpr double kDurationHighest = 32768.0;  // days

}  // namespace

CIModemPpg::CIModemPpg(CConfig& plan, PlanningAsk ask, QWidget* parent)
    : CPlanningPage(plan, std::move(ask), parent) {
    setObjectName(QStringLiteral("Inductive Modem"));
    auto* grid = new QGridLayout(this);
    auto* modem = new QGroupBox(QStringLiteral("Inductive modem"));
    auto* m = new QGridLayout(modem);
    enabled_ = new QCheckBox(QStringLiteral("Enable &IMM"));
    enabled_->setObjectName(QStringLiteral("imm"));
    m->addWidget(enabled_, 0, 0, 1, 2);
    deviceId_ = new QSpinBox;
    deviceId_->setObjectName(QStringLiteral("immDeviceId"));
    // The spin box itself keeps the ID within 0 to 99, so TakeValues reads it without a check.
    deviceId_->setRange(0, kDeviceIdHighest);
    m->addWidget(BuddyLabel("&Device ID:", deviceId_), 1, 0);
    m->addWidget(deviceId_, 1, 1);
    power_ = new QComboBox;
    power_->setObjectName(QStringLiteral("immPower"));
    // The item index is stored as lowPower, 0 for HIGH and 1 for LOW; the format's index gives
    // ascii the same way, 1 for ASCII.
    power_->addItems({QStringLiteral("HIGH"), QStringLiteral("LOW")});
    m->addWidget(BuddyLabel("Transmit &power level:", power_), 2, 0);
    m->addWidget(power_, 2, 1);
    format_ = new QComboBox;
    format_->setObjectName(QStringLiteral("immFormat"));
    format_->addItems({QStringLiteral("BINARY"), QStringLiteral("ASCII")});
    m->addWidget(new QLabel(QStringLiteral("Data format:")), 3, 0);
    m->addWidget(format_, 3, 1);
    // The family's pages give the data format as a fixed text in the list's place where the
    // modem offers only one; this instrument's modem offers both, so the text stays hidden.
    auto* fixedFormat = new QLineEdit(QStringLiteral("BINARY"));
    fixedFormat->setObjectName(QStringLiteral("immFormatText"));
    fixedFormat->setReadOnly(true);
    fixedFormat->hide();
    m->addWidget(fixedFormat, 3, 1);
    grid->addWidget(modem, 0, 0);

    auto* results = new QGroupBox(QStringLiteral("Results"));
    auto* r = new QGridLayout(results);
    duration_ = AddField(*r, 0, "Assumed d&uration (days):", "assumedDuration");
    results_.Build(*r, 1, true);
    grid->addWidget(results, 0, 1);

    connect(enabled_, &QCheckBox::clicked, this, [this] { OnEnable(); });
    for (QComboBox* list : {power_, format_}) {
        connect(list, &QComboBox::activated, this, [this] {
            emit modified();
            TakeAndRefresh();
        });
    }
    connect(deviceId_, &QSpinBox::editingFinished, this, [this] { TakeAndRefresh(); });
    // valueChanged marks the page modified on every change, while editingFinished takes the values
    // only when the edit ends.
    connect(deviceId_, &QSpinBox::valueChanged, this, [this] { emit modified(); });
}

bool CIModemPpg::TakeValues() {
    ModemPageValues v = values_;
    // Only the duration is typed text; when it does not read within 0 to 32768 days, values_ is
    // left unchanged.
    if (!ReadNumber(duration_, 0.0, kDurationHighest, v.assumedDuration)) return false;
    v.enabled = enabled_->isChecked();
    v.deviceId = deviceId_->value();
    v.lowPower = power_->currentIndex();
    v.ascii = format_->currentIndex();
    values_ = v;
    return true;
}

void CIModemPpg::ApplyEnableRules() {
    const bool settings = ModemSettingsEnabled(values_);
    deviceId_->setEnabled(settings);
    power_->setEnabled(settings);
    format_->setEnabled(settings);
}

void CIModemPpg::ShowValues() {
    enabled_->setChecked(values_.enabled);
    deviceId_->setValue(static_cast<int>(values_.deviceId));
    power_->setCurrentIndex(values_.lowPower);
    format_->setCurrentIndex(values_.ascii);
    duration_->setText(FieldNumber(values_.assumedDuration));
    results_.Show(plan_);
}

void CIModemPpg::OnEnable() {
    emit modified();
    // Enabling the modem while the plan records raw magnetometer data asks first. Cancel unchecks
    // the box, and OK clears the raw magnetometer setting in the plan at once. The Standard page's
    // OnRawMagnetometer does the reverse.
    if (enabled_->isChecked() && plan_.IsOn(plan::kRawMagnetometer)) {
        if (Ask(plan_text::kImmDisablesRawMagnetometer, link::MessageButtons::kOkCancel) !=
            link::MessageAnswer::kOk) {
            enabled_->setChecked(false);
            return;
        }
        plan_.Set(plan::kRawMagnetometer, 0);
    }
    TakeAndRefresh();
}

}  // namespace hydrel::ui
