#pragma once
// Online > Temperature Calibration...: the instrument in water of known temperature measures
// once a second while its readings are drawn over time; Stop shifts the head's temperature
// offset by the error of the last reading after "Update instrument?". The run itself is
// TemperatureCalibrationRun's; the graph offers Clear, Undo Zoom, Scaling, Customization and
// Export.

#include <QDialog>
#include <memory>

#include "app/calibration_dialogs.h"
#include "app/calibration_temperature.h"

class QLineEdit;
class QPushButton;

namespace hydrel::ui {

class CalibrationLinkOwner;
class Chart;
class LiveTimeGraph;

class CTemperatureCalibDlg : public QDialog {
    Q_OBJECT
public:
    CTemperatureCalibDlg(const app::CalibrationDialog& values, link::UserInterface& ui,
                         QWidget* parent = nullptr);
    ~CTemperatureCalibDlg() override;

    bool Running() const { return running_; }
    const app::TemperatureCalibrationRun& Run() const { return *run_; }
    QLineEdit* KnownEdit() const { return known_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* DoneButton() const { return done_; }
    Chart& Graph() const { return *chart_; }
    // A command of the graph's context menu (chart_menu.h ids).
    void RunGraphCommand(int commandId);

    void done(int result) override;

protected:
    // Enter takes the known temperature and moves to the start button; only Done closes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void StartOrStop();
    void Start();
    void Stop();
    void ShowRecord();
    void ShowTitle(double temperature);

    link::UserInterface& ui_;
    std::unique_ptr<CalibrationLinkOwner> owner_;
    std::unique_ptr<app::TemperatureCalibrationRun> run_;
    QLineEdit* known_;
    QPushButton* start_;
    Chart* chart_;
    std::unique_ptr<LiveTimeGraph> graph_;
    QPushButton* done_;
    bool running_ = false;
    bool closing_ = false;
};

}  // namespace hydrel::ui
