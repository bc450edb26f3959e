// The calibration runs against the simulated instrument on deck: what reaches the instrument's
// head, what is asked, and that a run which reset the compass never leaves it reset unasked.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/calibration_compass.h"
#include "app/calibration_temperature.h"
#include "calib/compass_calib.h"
#include "calib/temperature_calib.h"
#include "link/link_test_support.h"

namespace hydrel::app {
namespace {

using link::MessageAnswer;
using link::test::SimBench;

sim::InstrumentOptions OnDeck(const sim::CalibrationBench& bench) {
    sim::InstrumentOptions options = link::test::QuietInstrument();
    options.bench = bench;
    return options;
}

// The instrument's head as it reads it back now.
config::HeadRecord InstrumentHead(SimBench& b) {
    EXPECT_TRUE(b.link.ReadHeadConfig(true)) << b.link.ErrorText();
    return b.link.Conf().Head();
}

// Lets the link take records for `duration`, handing each announced record to `take`.
template <typename Take>
void Collect(SimBench& b, std::chrono::milliseconds duration, Take take) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        const auto message = b.sink.Take(std::chrono::milliseconds(50));
        if (message && message->id == link::kWmDataRecord) take();
    }
}

TEST(CalibrationRuns, CompassRunWritesTheHardIronOffsetIntoTheInstrument) {
    sim::CalibrationBench bench;
    bench.magnetometer.hardIron = {300, -200, 0};
    bench.magnetometer.noise = 5;
    bench.degreesPerSecond = 180;
    bench.sensorIntervalMs = 10;
    SimBench b(OnDeck(bench));
    b.ConnectInCommandMode();
    b.ui.Answer(MessageAnswer::kYes);
    {
        CompassCalibrationRun run(b.link, b.ui);
        ASSERT_TRUE(run.Start(calib::CalibrationStage::kCompass, false, false));
        Collect(b, std::chrono::milliseconds(2500), [] {});
        EXPECT_GT(run.SampleCount(), 100u);
        ASSERT_TRUE(run.Stop());
        ASSERT_TRUE(run.OfferUpdate()) << b.link.ErrorText();
    }
    const auto words = calib::ReadCompassWords(InstrumentHead(b));
    EXPECT_NEAR(words[9], -300, 6);
    EXPECT_NEAR(words[10], 200, 6);
    EXPECT_EQ(words[0], 0x7FFF);
    for (const auto& text : b.ui.MessageTexts()) {
        EXPECT_NE(text, kRestorePreviousCompass) << "an updated instrument is not asked";
    }
}

TEST(CalibrationRuns, ResetCompassIsOfferedBackWhenTheRunFails) {
    SimBench b(OnDeck({}));
    b.ConnectInCommandMode();
    // The instrument's own calibration before the run.
    calib::CompassWords stored = calib::ReadCompassWords(b.link.Conf().Head());
    stored[9] = 77;
    stored[1] = 1234;
    calib::WriteCompassWords(b.link.Conf().Head(), stored);
    ASSERT_TRUE(b.link.WriteHeadConfig({}, false)) << b.link.ErrorText();
    {
        CompassCalibrationRun run(b.link, b.ui);
        ASSERT_TRUE(run.Start(calib::CalibrationStage::kZDown, false, false));
        EXPECT_EQ(calib::ReadCompassWords(b.link.Conf().Head())[9], 0) << "reset for the run";
        EXPECT_TRUE(b.Sent("HC"));
        EXPECT_FALSE(run.Stop()) << "too few samples";
        b.ui.Answer(MessageAnswer::kYes);
        run.Finish();
    }
    const auto texts = b.ui.MessageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kRestorePreviousCompass);
    EXPECT_EQ(calib::ReadCompassWords(InstrumentHead(b)), stored);
}

TEST(CalibrationRuns, TemperatureRunCorrectsTheOffsetWord) {
    sim::CalibrationBench bench;
    bench.waterTemperature = 15.0;
    SimBench b(OnDeck(bench));
    b.ConnectInCommandMode();
    const config::UserRecord userBefore = b.link.Conf().User();
    TemperatureCalibrationRun run(b.link, b.ui);
    ASSERT_TRUE(run.Start()) << b.link.ErrorText();
    Collect(b, std::chrono::milliseconds(2500), [&] { run.TakeReading(); });
    ASSERT_TRUE(run.LastReading());
    EXPECT_NEAR(*run.LastReading(), 15.0 + sim::kTemperatureErrorDegrees, 0.01);
    b.ui.Answer(MessageAnswer::kYes);
    ASSERT_TRUE(run.Stop(15.0)) << b.link.ErrorText();
    EXPECT_EQ(b.ui.MessageTexts().back(), kTemperatureSucceeded);
    EXPECT_EQ(calib::ReadTemperatureWords(InstrumentHead(b)).offset,
              sim::kBenchTrueTemperatureWord);
    EXPECT_EQ(b.link.Conf().User(), userBefore) << "the user's set-up is back in the link";
}

TEST(CalibrationRuns, TemperatureUpdateRefusedWithoutAReadingSinceStart) {
    SimBench b(OnDeck({}));
    b.ConnectInCommandMode();
    const auto headBefore = InstrumentHead(b);
    TemperatureCalibrationRun run(b.link, b.ui);
    ASSERT_TRUE(run.Start());
    b.ui.Answer(MessageAnswer::kYes);
    EXPECT_FALSE(run.Stop(20.0));
    EXPECT_EQ(b.ui.MessageTexts().back(), calib::kNoTemperatureReading);
    EXPECT_FALSE(b.Sent("HC")) << "nothing written into the head";
    EXPECT_EQ(InstrumentHead(b), headBefore);
}

}  // namespace
}  // namespace hydrel::app
