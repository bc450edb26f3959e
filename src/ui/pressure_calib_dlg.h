#pragma once
// Online > Set Pressure Offset...: the instrument measures once a second at a known depth (or
// in air) while the readings are drawn over time; every second reading corrects the pressure
// offset until it matches, and the graph's title says how far the run got. The run itself
// (the short measurement, the correction, "Update instrument?", the previous calibration
// offered back) is PressureCalibrationRun's.

#include <QDialog>
#include <memory>

#include "app/calibration_dialogs.h"
#include "app/calibration_pressure.h"

class QLineEdit;
class QPushButton;

namespace hydrel::ui {

class CalibrationLinkOwner;
class Chart;
class LiveTimeGraph;

class CPressureCalibDlg : public QDialog {
    Q_OBJECT
public:
    CPressureCalibDlg(const app::CalibrationDialog& values, link::UserInterface& ui,
                      QWidget* parent = nullptr);
    ~CPressureCalibDlg() override;

    bool Running() const { return run_->Running(); }
    const app::PressureCalibrationRun& Run() const { return *run_; }
    QLineEdit* DepthEdit() const { return depth_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* DoneButton() const { return done_; }
    const Chart& Graph() const { return *chart_; }

    // Done asks first while a run is going, and tells when the calibration did not succeed.
    void done(int result) override;

protected:
    // Enter moves to the start button instead of closing the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartOrStop();
    void Start();
    void Stop();
    void ShowRecord(std::uint64_t identifier);
    void ShowState();

    app::CalibrationDialog values_;
    std::unique_ptr<CalibrationLinkOwner> owner_;
    std::unique_ptr<app::PressureCalibrationRun> run_;
    QLineEdit* depth_;
    QPushButton* start_;
    Chart* chart_;
    std::unique_ptr<LiveTimeGraph> graph_;
    QPushButton* done_;
    bool closing_ = false;
};

}  // namespace hydrel::ui
