// The calibration windows opened from the Online menu on the simulated instrument on deck:
// what they show, what reaches the instrument, and that the instrument is left at its stored
// rate with its calibration intact however the window ends.

#include <gtest/gtest.h>

#include <QPushButton>

#include "app/calibration_compass.h"
#include "calib/compass_calib.h"
#include "calibration_window_bench.h"
#include "ui/chart.h"
#include "ui/command_ids.h"
#include "ui/magnetometer_calib_dlg.h"

namespace hydrel::ui {
namespace {

using test::CalibrationWindowBench;

constexpr std::uint32_t kStoredBaud = 9600;
// A whole turn's samples at the bench's pace below.
constexpr std::size_t kRotationSamples = 208;

// A quick turn: one turn a second, a sample every 5 ms (1.8 degrees apart, as slow a turn as
// the instrument's 250 ms samples make of a turn in 50 s).
sim::CalibrationBench QuickTurn() {
    sim::CalibrationBench bench;
    bench.magnetometer.hardIron = {300, -200, 0};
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
    enum class Phase { kStartDown, kStopDown, kStartUp, kStopUp, kLook } phase = Phase::kStartDown;
    QString dx, dy, samples;
    int stepAfter = -1;
    int pointsDrawn = 0;
    const bool opened =
        b.Run<CMagnetometerCalibDlg>(cmd::kMagnetometerCalibration, [&](CMagnetometerCalibDlg& d) {
            switch (phase) {
                case Phase::kStartDown:
                    d.StartButton()->click();
                    phase = Phase::kStopDown;
                    break;
                case Phase::kStopDown:
                    if (d.SampleCount() < kRotationSamples) break;
                    d.StartButton()->click();
                    phase = Phase::kStartUp;
                    break;
                case Phase::kStartUp:
                    ASSERT_EQ(d.CurrentStep(), CMagnetometerCalibDlg::kZUp);
                    b.Instrument().TurnOver(false);
                    d.StartButton()->click();
                    phase = Phase::kStopUp;
                    break;
                case Phase::kStopUp:
                    if (d.SampleCount() < kRotationSamples) break;
                    pointsDrawn = d.Graph().DrawnPoints(0);
                    d.StartButton()->click();  // "Update instrument?": Yes
                    phase = Phase::kLook;
                    break;
                case Phase::kLook:
                    dx = d.ResultText(9);
                    dy = d.ResultText(10);
                    samples = d.SamplesText();
                    stepAfter = d.CurrentStep();
                    d.DoneButton()->click();
                    break;
            }
        });
    ASSERT_TRUE(opened);
    EXPECT_EQ(phase, Phase::kLook);
    EXPECT_NEAR(dx.toDouble(), 3.0, 0.1) << dx.toStdString();
    EXPECT_NEAR(dy.toDouble(), -2.0, 0.1) << dy.toStdString();
    EXPECT_TRUE(samples.startsWith(QStringLiteral("Samples = "))) << samples.toStdString();
    EXPECT_EQ(stepAfter, CMagnetometerCalibDlg::kYAxis) << "moved on after the update";
    EXPECT_GT(pointsDrawn, 0) << "the graph follows the field";
    const calib::CompassWords words = calib::ReadCompassWords(b.Doc().Link().Conf().Head());
    EXPECT_NEAR(words[9], -300, 10);
    EXPECT_NEAR(words[10], 200, 10);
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

}  // namespace
}  // namespace hydrel::ui
