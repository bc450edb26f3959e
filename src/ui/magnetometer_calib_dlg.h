#pragma once
// Online > Magnetometer Calibration...: two slow turns of the instrument about its Z axis,
// first with the Z axis down, then up; they give the whole compass matrix and the hard-iron
// offsets, shown with the live field and a graph of its three components. The run itself
// (head reset, collection, computation, "Update instrument?", the previous calibration offered
// back) is CompassCalibrationRun's; the window shows it.

#include <QDialog>
#include <array>
#include <memory>
#include <optional>

#include "app/calibration_compass.h"
#include "app/calibration_dialogs.h"
#include "math/matrix.h"

class QButtonGroup;
class QLabel;
class QPushButton;

namespace hydrel::ui {

class CalibrationLinkOwner;
class Chart;
class MagnetometerScatter;

class CMagnetometerCalibDlg : public QDialog {
    Q_OBJECT
public:
    // The steps of the radio group; 2 and 3 (further axes) are not offered.
    enum Step { kZDown = 0, kZUp = 1, kYAxis = 2, kXAxis = 3, kProcessed = 4, kRaw = 5 };

    CMagnetometerCalibDlg(const app::CalibrationDialog& values, link::UserInterface& ui,
                          QWidget* parent = nullptr);
    ~CMagnetometerCalibDlg() override;

    int CurrentStep() const;
    bool Running() const { return running_; }
    std::size_t SampleCount() const { return run_->SampleCount(); }
    // Live records shown since the window opened.
    int RecordsShown() const { return recordsShown_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* DoneButton() const { return done_; }
    // The displayed result i: K[0..8] the matrix, K[9..11] the offsets.
    QString ResultText(int i) const;
    QString SamplesText() const;
    const Chart& Graph() const { return *chart_; }

    // Done, Escape or the window's close: the run ends first (previous calibration offered).
    void done(int result) override;

private:
    void SetStep(int step);
    void StartOrStop();
    void Start();
    void Stop();
    void ShowResults();
    void ShowRecord();
    void PrepareRawDisplay();

    app::CalibrationDialog values_;
    link::CTsComm& link_;
    link::UserInterface& ui_;
    std::unique_ptr<CalibrationLinkOwner> owner_;
    std::unique_ptr<app::CompassCalibrationRun> run_;
    QButtonGroup* steps_;
    QLabel* instruction_;
    QPushButton* start_;
    std::array<QLabel*, 12> results_{};
    QLabel* samples_;
    std::array<QLabel*, 6> live_{};
    Chart* chart_;
    std::unique_ptr<MagnetometerScatter> scatter_;
    QPushButton* save_;
    QPushButton* done_;
    std::optional<math::Matrix> inverse_;  // of the matrix written last, for the raw data
    std::array<double, 3> hardIron_{};     // the hard-iron words written last
    bool running_ = false;
    bool closing_ = false;
    int recordsShown_ = 0;
};

}  // namespace hydrel::ui
