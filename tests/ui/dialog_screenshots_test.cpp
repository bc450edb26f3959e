// Pictures of the conversion dialog, the terminal and the planning sheet for the documentation,
// drawn with real content: run by scripts/screenshots.sh on a virtual screen, which names the
// folder in HYDREL_SCREENSHOT_DIR. Without it there is nothing to draw.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>

#include "app/settings_store.h"
#include "calibration_window_bench.h"
#include "config/plan_fields.h"
#include "sim/data_file_writer.h"
#include "ui/conversion_dlg.h"
#include "ui/document_window.h"
#include "ui/main_frame.h"
#include "ui/qt_settings_store.h"
#include "ui/setup_psh.h"
#include "ui/term_dlg.h"

namespace hydrel::ui {
namespace {

// An unset variable gives an empty string, which each test takes as its cue to skip.
QString ScreenshotFolder() { return QString::fromLocal8Bit(std::getenv("HYDREL_SCREENSHOT_DIR")); }

// Events run in 20 ms slices for the whole span, so layout, painting and queued results land
// before a grab.
void Settle(int ms) {
    const QDeadlineTimer until(ms);
    while (!until.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(DialogScreenshots, ConversionDialog) {
    if (ScreenshotFolder().isEmpty()) GTEST_SKIP() << "HYDREL_SCREENSHOT_DIR not set";
    QTemporaryDir in;
    QStringList files;
    // Three files, for i = 1..3: 600, 1200 and 1800 records with seeds 1, 2 and 3, and 10
    // diagnostics samples every 120 records; only the second gets checksum damage.
    for (int i = 1; i <= 3; ++i) {
        sim::DataFileOptions options;
        options.records = 600u * static_cast<unsigned>(i);
        options.seed = static_cast<std::uint64_t>(i);
        options.diagnosticsEvery = 120;
        options.diagnosticsCount = 10;
        if (i == 2) options.damage = {sim::Damage::Checksum};
        const auto bytes = sim::BuildDataFile(options);
        const QString path = in.filePath(QStringLiteral("DEEP0%1.hyq").arg(i));
        // The built bytes go to disk unchanged, in binary mode.
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        files << path;
    }
    CDataConversionDlg dialog(ConversionEnvironment{});
    // The options dialog is accepted and messages are dropped, so nothing waits on a person.
    dialog.runOptions = [](CCustomConvertDlg&) { return true; };
    dialog.showMessage = [](const QString&) {};
    dialog.AddPaths(files);
    dialog.PrefixEdit()->setText(QStringLiteral("M1_"));
    // The first two files are converted.
    dialog.SelectInputs({0, 1});
    dialog.show();
    QEventLoop loop;
    // The loop is tied to conversionFinished before the conversion starts, and it returns once the
    // conversion ends.
    QObject::connect(&dialog, &CDataConversionDlg::conversionFinished, &loop, &QEventLoop::quit);
    ASSERT_TRUE(dialog.ConvertSelected());
    loop.exec();
    // After the run, the third file is selected and the view gets 300 ms to redraw before the
    // grab.
    dialog.SelectInputs({2});
    Settle(300);
    ASSERT_TRUE(dialog.grab().save(ScreenshotFolder() + QStringLiteral("/conversion-dialog.png")));
}

TEST(DialogScreenshots, Terminal) {
    if (ScreenshotFolder().isEmpty()) GTEST_SKIP() << "HYDREL_SCREENSHOT_DIR not set";
    QTemporaryDir folder;
    // Frame settings come from an ini file in a temporary folder, and the document's settings stay
    // in memory, so no real settings change.
    QtSettingsStore settingsFile(folder.filePath(QStringLiteral("frame.ini")));
    app::MemorySettingsStore store;
    CMainFrame frame({}, LoadFrameSettings(settingsFile.File()));
    DocumentWindow::Options options;
    options.store = &store;
    options.dataFolder = folder.path().toStdString();
    options.simulate = true;
    DocumentWindow window(frame, std::move(options));
    CTermDlg dialog(window.Document());
    ASSERT_TRUE(dialog.Opened());
    dialog.EchoBox()->setChecked(true);
    dialog.show();
    // Each command is sent with echo on and gets 400 ms for the simulated instrument's answer to
    // show.
    for (const char* line : {"ID", "BV", "RC"}) {
        dialog.CommandEdit()->setText(QString::fromLatin1(line));
        dialog.SendCommand();
        Settle(400);
    }
    // "id" is left typed but not sent, so the edit field shows text in the picture.
    dialog.CommandEdit()->setText(QStringLiteral("id"));
    Settle(300);
    ASSERT_TRUE(dialog.grab().save(ScreenshotFolder() + QStringLiteral("/terminal.png")));
}

TEST(DialogScreenshots, PlanningSheet) {
    if (ScreenshotFolder().isEmpty()) GTEST_SKIP() << "HYDREL_SCREENSHOT_DIR not set";
    app::PlanningSheet sheet;
    const std::pair<std::string, std::string> edits[] = {
        {"measurement-interval", "900"}, {"average-interval", "120"},
        {"battery-pack", "lithium"},     {"assumed-duration", "180"},
        {"diagnostics", "on"},           {"diagnostics-interval", "720:00"},
        {"diagnostics-samples", "20"}};
    // The plan is recomputed first, and then the listed fields are edited in order.
    sheet.plan.Recompute();
    EditPlan(sheet.plan, edits);
    // Every message the sheet raises is answered with OK.
    CSetupPsh dialog(
        sheet, [](std::string_view, link::MessageButtons) { return link::MessageAnswer::kOk; });
    dialog.show();
    Settle(300);
    ASSERT_TRUE(dialog.grab().save(ScreenshotFolder() + QStringLiteral("/planning-sheet.png")));
}

TEST(DialogScreenshots, MagnetometerCalibration) {
    if (ScreenshotFolder().isEmpty()) GTEST_SKIP() << "HYDREL_SCREENSHOT_DIR not set";
    // A housing with some hard and soft iron, turned once with the Z axis down and once up.
    sim::CalibrationBench bench;
    bench.magnetometer.hardIron = {300, -200, 0};
    bench.magnetometer.softIron = {0.95, 0.03, 0, 0.03, 1.06, 0, 0, 0, 1};
    bench.magnetometer.noise = 8;
    bench.magnetometer.zDown = true;
    // Slow enough for the window to draw every sample: a turn in three seconds.
    bench.degreesPerSecond = 120;
    // A sample every 20 ms during a 3-second turn gives about 150 samples per turn.
    bench.sensorIntervalMs = 20;
    test::CalibrationWindowBench b(bench);
    b.Frame().show();
    bool saved = false;
    ASSERT_TRUE(test::RunMagnetometerCalibration(
        b, 160,
        [&](CMagnetometerCalibDlg& d) {
            // While the Z-up turn is under way, no picture is taken.
            if (d.CurrentStep() == CMagnetometerCalibDlg::kZUp) return;  // still turning
            // This is assigned on each call, so it ends up holding the result of the last grab.
            saved =
                d.grab().save(ScreenshotFolder() + QStringLiteral("/magnetometer-calibration.png"));
        },
        400));
    EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace hydrel::ui
