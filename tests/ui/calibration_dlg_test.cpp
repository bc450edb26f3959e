// The calibration windows opened from the Online menu on the simulated instrument on deck:
// what they show, what reaches the instrument, and that the instrument is left at its stored
// rate with its calibration intact however the window ends.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "app/calibration_compass.h"
#include "calib/compass_calib.h"
#include "calib/temperature_calib.h"
#include "calibration_window_bench.h"
#include "ui/chart.h"
#include "ui/command_ids.h"
#include "ui/compass_calib_dlg.h"
#include "ui/magnetometer_calib_dlg.h"
#include "ui/pressure_calib_dlg.h"
#include "ui/temperature_calib_dlg.h"

namespace hydrel::ui {
namespace {

using test::CalibrationWindowBench;

constexpr std::uint32_t kStoredBaud = 9600;
// A whole turn's samples at the bench's pace below.
constexpr std::size_t kRotationSamples = 208;

// Y reads this much stronger than X: the calibration scales Y down (an X range above the Y
// range would need a matrix word above 1.0, which the head cannot hold).
constexpr double kXScale = 0.95;
constexpr double kYScale = 1.05;
constexpr double kYCorrection = kXScale / kYScale;

// A quick turn: one turn a second, a sample every 5 ms (1.8 degrees apart, as slow a turn as
// the instrument's 250 ms samples make of a turn in 50 s).
sim::CalibrationBench QuickTurn() {
    sim::CalibrationBench bench;
    bench.magnetometer.hardIron = {300, -200, 0};
    bench.magnetometer.softIron = {kXScale, 0, 0, 0, kYScale, 0, 0, 0, 1};
    bench.magnetometer.zDown = true;
    bench.degreesPerSecond = 360;
    bench.sensorIntervalMs = 5;
    return bench;
}

std::uint32_t PortBaud(app::CDeployDoc& doc) {
    return doc.Link().Port()->GetLineSettings().baudRate;
}

TEST(MagnetometerCalibration, BothRotationsThroughTheWindowGiveTheHardIronOffsets) {
    CalibrationWindowBench b(QuickTurn());
    QString dx, dy, samples;
    int stepAfter = -1;
    int pointsDrawn = 0;
    int looks = 0;
    ASSERT_TRUE(
        test::RunMagnetometerCalibration(b, kRotationSamples, [&](CMagnetometerCalibDlg& d) {
            if (looks++ == 0) {
                pointsDrawn = d.Graph().DrawnPoints(0);
                return;
            }
            dx = d.ResultText(9);
            dy = d.ResultText(10);
            samples = d.SamplesText();
            stepAfter = d.CurrentStep();
        }));
    EXPECT_NEAR(dx.toDouble(), 3.0, 0.1) << dx.toStdString();
    EXPECT_NEAR(dy.toDouble(), -2.0 * kYCorrection, 0.1) << dy.toStdString();
    EXPECT_TRUE(samples.startsWith(QStringLiteral("Samples = "))) << samples.toStdString();
    QString shown;
    for (const QString& text : b.Person().messages) shown += text + QLatin1Char('/');
    EXPECT_EQ(stepAfter, CMagnetometerCalibDlg::kYAxis)
        << "moved on after the update; messages: " << shown.toStdString();
    EXPECT_GT(pointsDrawn, 0) << "the graph follows the field";
    const calib::CompassWords words = calib::ReadCompassWords(b.Doc().Link().Conf().Head());
    EXPECT_NEAR(words[9], -300, 10);
    EXPECT_NEAR(words[10], 200 * kYCorrection, 10);
    EXPECT_NEAR(words[4], 32767 * kYCorrection, 330);
    EXPECT_EQ(b.Instrument().BaudRate(), kStoredBaud);
    EXPECT_EQ(PortBaud(b.Doc()), kStoredBaud);
    for (const QString& text : b.Person().messages) {
        EXPECT_NE(text.toStdString(), link::DisplayText(app::kRestorePreviousCompass))
            << "an updated instrument is not asked";
    }
}

TEST(MagnetometerCalibration, DoneDuringARunOffersThePreviousCalibrationBack) {
    CalibrationWindowBench b(QuickTurn());
    bool started = false;
    const bool opened =
        b.Run<CMagnetometerCalibDlg>(cmd::kMagnetometerCalibration, [&](CMagnetometerCalibDlg& d) {
            if (!started) {
                d.StartButton()->click();  // the first rotation resets the instrument's compass
                started = d.Running();
                return;
            }
            if (d.SampleCount() > 8) d.DoneButton()->click();
        });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(started);
    ASSERT_FALSE(b.Person().messages.empty());
    EXPECT_EQ(b.Person().messages.back().toStdString(),
              link::DisplayText(app::kRestorePreviousCompass));
    // The bench's head: the identity without hard iron, written back over the reset.
    const calib::CompassWords words = calib::ReadCompassWords(b.Doc().Link().Conf().Head());
    EXPECT_EQ(words, calib::ResetCompassWords());
    EXPECT_EQ(b.Instrument().BaudRate(), kStoredBaud);
    EXPECT_EQ(PortBaud(b.Doc()), kStoredBaud);
}

TEST(CompassCalibration, OneTurnThroughTheWindowCorrectsTheHardIron) {
    sim::CalibrationBench bench = QuickTurn();
    bench.magnetometer.zDown = false;
    CalibrationWindowBench b(bench);
    bool started = false;
    bool stopped = false;
    QString error;
    const bool opened = b.Run<CCompassCalibDlg>(cmd::kCompassCalibration, [&](CCompassCalibDlg& d) {
        if (!started) {
            d.StartButton()->click();
            started = d.Running();
        } else if (!stopped && d.SampleCount() >= kRotationSamples) {
            d.StartButton()->click();  // "Update instrument?": Yes
            stopped = true;
        } else if (stopped) {
            error = d.ErrorText();
            d.DoneButton()->click();
        }
    });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(error.isEmpty()) << "the results are cleared after the update";
    // The instrument's readings already carry its stored words: the residual is subtracted.
    const calib::CompassWords words = calib::ReadCompassWords(b.Doc().Link().Conf().Head());
    EXPECT_NEAR(words[9], -300, 10);
    EXPECT_NEAR(words[10], 200, 10);
    EXPECT_EQ(b.Instrument().BaudRate(), kStoredBaud);
    for (const QString& text : b.Person().messages) {
        EXPECT_NE(text.toStdString(), link::DisplayText(app::kRestorePreviousCompass));
    }
}

TEST(PressureOffsetCalibration, TheGraphFollowsTheReadingsUntilTheOffsetIsRight) {
    // The sensor reads half a decibar too deep until its A0 word is corrected.
    sim::CalibrationBench bench;
    bench.depth = 10.0;
    bench.onlineIntervalMs = 50;
    CalibrationWindowBench b(bench);
    enum class Phase { kStart, kWait, kLook } phase = Phase::kStart;
    int points = 0;
    QString title;
    int ticks = 0;
    const bool opened =
        b.Run<CPressureCalibDlg>(cmd::kSetPressureOffset, [&](CPressureCalibDlg& d) {
            switch (phase) {
                case Phase::kStart:
                    d.DepthEdit()->setText(QStringLiteral("10"));
                    d.StartButton()->click();
                    phase = Phase::kWait;
                    break;
                case Phase::kWait:
                    // Bounded: a run that never settles is stopped (and reported below).
                    if (!d.Run().Confirmed() && ++ticks < 400) break;
                    points = d.Graph().DrawnPoints(0);
                    title = d.Graph().Title();
                    d.StartButton()->click();  // Stop; the calibration is kept
                    phase = Phase::kLook;
                    break;
                case Phase::kLook:
                    d.DoneButton()->click();
                    break;
            }
        });
    ASSERT_TRUE(opened);
    EXPECT_GT(points, 2) << "the graph received the readings";
    EXPECT_TRUE(title.startsWith(QStringLiteral("Offset OK!"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("Pressure: 10.0"))) << title.toStdString();
}

TEST(TemperatureCalibration, UpdateIsRefusedBeforeAnyReading) {
    CalibrationWindowBench b(sim::CalibrationBench{});
    bool started = false;
    const bool opened =
        b.Run<CTemperatureCalibDlg>(cmd::kTemperatureCalibration, [&](CTemperatureCalibDlg& d) {
            if (!started) {
                d.StartButton()->click();
                started = d.Running();
                // Stopped at once, before the instrument's first record: "Update instrument?"
                // is answered Yes and refused.
                if (started) d.StartButton()->click();
                return;
            }
            d.DoneButton()->click();
        });
    ASSERT_TRUE(opened);
    ASSERT_TRUE(started);
    const auto& messages = b.Person().messages;
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2].toStdString(), app::kUpdateInstrument);
    EXPECT_EQ(messages.back().toStdString(), link::DisplayText(calib::kNoTemperatureReading));
    // The bench's head keeps its temperature offset word.
    const double benchWord =
        sim::kTemperatureErrorDegrees * 6553600.0 / sim::kBenchTemperatureScale;
    EXPECT_EQ(calib::ReadTemperatureWords(b.Doc().Link().Conf().Head()).offset,
              static_cast<std::int16_t>(benchWord));
}

}  // namespace
}  // namespace hydrel::ui
