/*
 * Offers two spin boxes for the lower and upper limits of the temperature axis, each held within
 * ±1000 with two decimals, and returns their values after the dialog ends. No check ties Min to
 * Max here, so the caller gets whatever the boxes hold.
 */
#include "ui/temp_scaling_dlg.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace hydrel::ui {

namespace {

// Far beyond any water an instrument meets; the graph only needs a lower and an upper limit.
constexpr double kLimit = 1000.0;

QDoubleSpinBox* LimitBox(double value, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    // The C locale makes the boxes show and accept "." as the decimal point, whatever the system
    // locale is.
    box->setLocale(QLocale::c());
    box->setRange(-kLimit, kLimit);
    box->setDecimals(2);
    // setValue comes after setRange and setDecimals, so a start value beyond ±1000 is clamped and
    // the value is rounded to two places.
    box->setValue(value);
    return box;
}

}  // namespace

CTempScalingDlg::CTempScalingDlg(double min, double max, QWidget* parent)
    : QDialog(parent), min_(LimitBox(min, this)), max_(LimitBox(max, this)) {
    setObjectName(QStringLiteral("CTempScalingDlg"));
    setWindowTitle(QStringLiteral("Scaling"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Min:"), min_);
    form->addRow(QStringLiteral("Ma&x:"), max_);
    auto* buttons = new QDialogButtonBox(this);
    // Buttons are added by role with their own texts, and the accepted and rejected signals map
    // them onto accept and reject.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Readable after either ending; after Cancel they still hold what was typed.
double CTempScalingDlg::Min() const { return min_->value(); }
double CTempScalingDlg::Max() const { return max_->value(); }

}  // namespace hydrel::ui
