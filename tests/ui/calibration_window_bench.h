#pragma once
// The main window on the simulated instrument on deck (its magnetometer turning, its pressure
// and temperature following the head's words), with a calibration window opened from the
// Online menu and worked by a test: `work` is called with the open window every few
// milliseconds, while no question is on top of it, until the window closes. Every question is
// answered Yes by the script that plays the person.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/settings_store.h"
#include "ui/document_window.h"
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

}  // namespace hydrel::ui::test
