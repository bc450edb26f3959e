#pragma once
// The "Scaling" dialog of the charts (dialog 161): the time span and the data range of the
// axis under the mouse. The cell choice, "Lag2" and "Apply to all" are not offered on these
// charts.

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class QLabel;

namespace hydrel::ui {

struct GraphScaling {
    bool showTimeSpan = true;
    // The profile chart's variant (dialog 205): no time span, an "Auto" range choice.
    bool offerAuto = false;
    bool autoRange = false;
    long long timeSpan = 30;  // s
    double min = 0.0;
    double max = 0.0;
};

class CGraphDlg : public QDialog {
    Q_OBJECT
public:
    CGraphDlg(const GraphScaling& values, QWidget* parent = nullptr);
    GraphScaling Values() const;

    QSpinBox* TimeSpanBox() const { return timeSpan_; }
    QDoubleSpinBox* MinBox() const { return min_; }
    QDoubleSpinBox* MaxBox() const { return max_; }

private:
    GraphScaling values_;
    QSpinBox* timeSpan_;
    QDoubleSpinBox* min_;
    QDoubleSpinBox* max_;
    QCheckBox* auto_;
};

}  // namespace hydrel::ui
