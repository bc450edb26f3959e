#pragma once
// Online > Compass Calibration...: one slow turn of the instrument about its Z axis gives the
// hard-iron offsets and the heading error to expect, shown with the live field, the
// orientation and a graph of the horizontal field. The run itself (collection, computation,
// "Update instrument?", the previous calibration offered back) is CompassCalibrationRun's.

#include <QDialog>
#include <array>
#include <fstream>
#include <memory>

#include "app/calibration_compass.h"
#include "app/calibration_dialogs.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace hydrel::ui {

class CalibrationLinkOwner;
class Chart;
class MagnetometerScatter;

class CCompassCalibDlg : public QDialog {
    Q_OBJECT
public:
    CCompassCalibDlg(const app::CalibrationDialog& values, link::UserInterface& ui,
                     QWidget* parent = nullptr);
    ~CCompassCalibDlg() override;

    bool Running() const { return running_; }
    std::size_t SampleCount() const { return run_->SampleCount(); }
    QPushButton* StartButton() const { return start_; }
    QPushButton* DoneButton() const { return done_; }
    QCheckBox* TiltBox() const { return tilt_; }
    QCheckBox* AxisScalingBox() const { return axisScaling_; }
    // "dX", "dY", "K[1,1]", "K[2,2]" and the estimated error as shown.
    QString OffsetText(int i) const;
    QString ErrorText() const;
    const Chart& Graph() const { return *chart_; }

    void done(int result) override;

private:
    void StartOrStop();
    void Start();
    void Stop();
    void ShowResults();
    void ClearResults();
    void ShowRecord();

    link::CTsComm& link_;
    link::UserInterface& ui_;
    std::unique_ptr<CalibrationLinkOwner> owner_;
    std::unique_ptr<app::CompassCalibrationRun> run_;
    std::array<QLabel*, 4> offsets_{};
    std::array<QLabel*, 6> live_{};
    QLabel* error_;
    QCheckBox* tilt_;
    QCheckBox* axisScaling_;
    QPushButton* start_;
    Chart* chart_;
    std::unique_ptr<MagnetometerScatter> scatter_;
    QPushButton* save_;
    QPushButton* done_;
    std::ofstream log_;  // Ctrl+Start: every live record as a line
    bool running_ = false;
    bool closing_ = false;
};

}  // namespace hydrel::ui
