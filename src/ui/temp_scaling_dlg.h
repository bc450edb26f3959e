#pragma once
// "Scaling" of the temperature calibration's graph (dialog 244): the lower and upper limit of
// the temperature axis.

#include <QDialog>

class QDoubleSpinBox;

namespace hydrel::ui {

class CTempScalingDlg : public QDialog {
    Q_OBJECT
public:
    CTempScalingDlg(double min, double max, QWidget* parent = nullptr);
    double Min() const;
    double Max() const;
    QDoubleSpinBox* MinBox() const { return min_; }
    QDoubleSpinBox* MaxBox() const { return max_; }

private:
    QDoubleSpinBox* min_;
    QDoubleSpinBox* max_;
};

}  // namespace hydrel::ui
