/*
 * Builds the Scaling dialog from a GraphScaling and hands back an edited copy through Values. The
 * widgets are made in the constructor's initialiser list and are read only when Values is called.
 */
#include "ui/graph_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/sweep.h"

namespace hydrel::ui {

namespace {
// The range is ±1e9 with three decimals; QDoubleSpinBox clamps an initial value outside it.
QDoubleSpinBox* ValueBox(double value) {
    auto* box = new QDoubleSpinBox;
    box->setRange(-1e9, 1e9);
    box->setDecimals(3);
    box->setValue(value);
    return box;
}
}  // namespace

CGraphDlg::CGraphDlg(const GraphScaling& values, QWidget* parent)
    : QDialog(parent),
      values_(values),
      timeSpan_(new QSpinBox),
      min_(ValueBox(values.min)),
      max_(ValueBox(values.max)),
      auto_(new QCheckBox(QStringLiteral("&Auto"))) {
    setWindowTitle(QStringLiteral("Scaling"));
    auto* layout = new QVBoxLayout(this);
    timeSpan_->setRange(static_cast<int>(kMinTimeSpan), static_cast<int>(kMaxTimeSpan));
    // The spin box is filled even when it is hidden, so Values returns the bounded span in both
    // variants.
    timeSpan_->setValue(static_cast<int>(BoundedTimeSpan(values.timeSpan)));
    if (values.showTimeSpan) {
        auto* top = new QFormLayout;
        top->addRow(QStringLiteral("&Time span (s):"), timeSpan_);
        layout->addLayout(top);
    } else {
        timeSpan_->hide();
    }
    auto* range = new QGroupBox(QStringLiteral("Data range"));
    auto* form = new QFormLayout(range);
    if (values.offerAuto) {
        form->addRow(QStringLiteral("M&in:"), min_);
        form->addRow(QStringLiteral("&Max:"), max_);
        auto_->setChecked(values.autoRange);
        form->addRow(auto_);
    } else {
        form->addRow(QStringLiteral("&Min:"), min_);
        form->addRow(QStringLiteral("Ma&x:"), max_);
        auto_->hide();
    }
    layout->addWidget(range);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

GraphScaling CGraphDlg::Values() const {
    // Starting from the given values carries showTimeSpan and offerAuto through unchanged.
    // autoRange stays false whenever Auto was not offered, whatever the hidden box holds.
    GraphScaling result = values_;
    result.timeSpan = timeSpan_->value();
    result.min = min_->value();
    result.max = max_->value();
    result.autoRange = values_.offerAuto && auto_->isChecked();
    return result;
}

}  // namespace hydrel::ui
