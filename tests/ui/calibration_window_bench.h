#pragma once
// The main window on the simulated instrument on deck (its magnetometer turning, its pressure
// and temperature following the head's words), with a calibration window opened from the
// Online menu and worked by a test: `work` is called with the open window every few
// milliseconds, while no question is on top of it, until the window closes. Every question is
// answered Yes by the script that plays the person.

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/settings_store.h"
#include "ui/command_ids.h"
#include "ui/document_window.h"
#include "ui/magnetometer_calib_dlg.h"
#include "ui/main_frame.h"
#include "ui/qt_settings_store.h"
#include "ui/scripted_answers.h"

namespace hydrel::ui::test {

class CalibrationWindowBench {
public:
    explicit CalibrationWindowBench(const sim::CalibrationBench& bench)
        : frame_(FrameSwitches{false, true, true}, LoadFrameSettings(settingsFile_.File())) {
        DocumentWindow::Options options;
        options.store = &store_;
        options.dataFolder = folder_.path().toStdString();
        options.simulate = true;
        options.switches.Parse(std::vector<std::string>{"/mag", "/prod"});
        window_ = std::make_unique<DocumentWindow>(frame_, std::move(options));
        sim::InstrumentOptions instrument;
        instrument.bench = bench;
        instrument.sleepAfterMs = 0;
        window_->Simulated().SetOptions(instrument);
        // The link's settling pauses (up to a second each) are cut short.
        Doc().Link().SetSleeper([](std::uint32_t ms) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min<std::uint32_t>(ms, 120)));
        });
    }

    app::CDeployDoc& Doc() { return window_->Document(); }
    SimulatedInstrument& Instrument() { return window_->Simulated(); }
    CMainFrame& Frame() { return frame_; }
    ScriptedAnswers& Person() { return person_; }

    // Runs the menu command `command`, working the window `Dialog` it opens with `work` (true
    // when the work is over and the window was closed). False when the window did not open.
    template <typename Dialog>
    bool Run(int command, std::function<void(Dialog&)> work) {
        person_.leftOpen.push_back(QString::fromLatin1(Dialog::staticMetaObject.className())
                                       .section(QStringLiteral("::"), -1));
        bool opened = false;
        QTimer driver;
        driver.setInterval(5);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            opened = true;
            work(*dialog);
        });
        driver.start();
        frame_.RunCommand(command);
        driver.stop();
        return opened;
    }

private:
    QTemporaryDir folder_;
    QtSettingsStore settingsFile_{folder_.filePath(QStringLiteral("frame.ini"))};
    app::MemorySettingsStore store_;
    CMainFrame frame_;
    std::unique_ptr<DocumentWindow> window_;
    ScriptedAnswers person_;
};

// The person's part of a magnetometer calibration: the first rotation with the Z axis down,
// the instrument turned over, the second with it up, each until `samples` were collected, and
// Yes to "Update instrument?"; `look` sees the window with its results (after `settleMs`, for
// the graph to be drawn) before "&Done". False when the window did not open or the run did not
// get that far.
inline bool RunMagnetometerCalibration(CalibrationWindowBench& b, std::size_t samples,
                                       const std::function<void(CMagnetometerCalibDlg&)>& look,
                                       int settleMs = 0) {
    enum class Phase { kStartDown, kStopDown, kStartUp, kStopUp, kLook } phase = Phase::kStartDown;
    bool looked = false;
    QElapsedTimer settling;
    const bool opened =
        b.Run<CMagnetometerCalibDlg>(cmd::kMagnetometerCalibration, [&](CMagnetometerCalibDlg& d) {
            switch (phase) {
                case Phase::kStartDown:
                    d.StartButton()->click();
                    phase = Phase::kStopDown;
                    break;
                case Phase::kStopDown:
                    if (d.SampleCount() < samples) break;
                    d.StartButton()->click();
                    phase = Phase::kStartUp;
                    break;
                case Phase::kStartUp:
                    // A rotation held the wrong way stays at its step: the run ends here.
                    if (d.CurrentStep() != CMagnetometerCalibDlg::kZUp) {
                        d.DoneButton()->click();
                        break;
                    }
                    b.Instrument().TurnOver(false);
                    d.StartButton()->click();
                    phase = Phase::kStopUp;
                    break;
                case Phase::kStopUp:
                    if (d.SampleCount() < samples) break;
                    look(d);                   // while the graph still holds the rotation
                    d.StartButton()->click();  // "Update instrument?": Yes
                    settling.start();
                    phase = Phase::kLook;
                    break;
                case Phase::kLook:
                    if (settling.elapsed() < settleMs) break;
                    look(d);
                    looked = true;
                    d.DoneButton()->click();
                    break;
            }
        });
    return opened && looked;
}

}  // namespace hydrel::ui::test
