// The pressure offset runs against the simulated instrument on deck, whose pressure reads true
// when the head's A0 word is right: the interactive run reaches the depth, the run in air stops
// once the sensor reads just above zero, and a run that does not succeed gives the instrument
// its previous calibration back when asked.

#include <gtest/gtest.h>

#include <chrono>

#include "app/calibration_pressure.h"
#include "calib/pressure_calib.h"
#include "link/link_test_support.h"

namespace hydrel::app {
namespace {

using link::MessageAnswer;
using link::test::SimBench;

// Records every 20 ms, so that a run takes a moment instead of seconds per reading.
sim::InstrumentOptions OnDeckAt(double depth, std::int64_t intervalMs = 20) {
    sim::InstrumentOptions options = link::test::QuietInstrument();
    sim::CalibrationBench bench;
    bench.depth = depth;
    bench.onlineIntervalMs = intervalMs;
    options.bench = bench;
    return options;
}

std::uint16_t InstrumentA0(SimBench& b) {
    EXPECT_TRUE(b.link.ReadHeadConfig(true)) << b.link.ErrorText();
    return calib::ReadPressureWords(b.link.Conf().Head()).a0;
}

// Hands the run every announced record until `enough` holds or many records have come.
template <typename Enough>
void Feed(SimBench& b, PressureCalibrationRun& run, Enough enough) {
    for (int i = 0; i < 400 && !enough(); ++i) {
        const auto message = b.sink.Take(std::chrono::milliseconds(200));
        if (message && message->id == link::kWmDataRecord) run.TakeReading(message->wParam);
    }
}

TEST(PressureCalibration, InteractiveRunReachesTheDepthAndKeepsIt) {
    SimBench b(OnDeckAt(10.0));
    b.ConnectInCommandMode();
    const config::UserRecord userBefore = b.link.Conf().User();
    PressureCalibrationRun run(b.link, b.ui);
    ASSERT_TRUE(run.Start(10.0)) << b.link.ErrorText();
    EXPECT_EQ(run.Title(), "Collecting data...");
    Feed(b, run, [&] { return run.OffsetOk(); });
    ASSERT_TRUE(run.Succeeded());
    EXPECT_EQ(run.Title(), "Offset OK!");
    // The reading after the correction is the depth.
    const int before = run.Iterations();
    Feed(b, run, [&, n = 0]() mutable { return ++n > 4; });
    EXPECT_EQ(run.Iterations(), before) << "nothing more is corrected once the offset is right";
    ASSERT_TRUE(run.LastReading());
    EXPECT_NEAR(*run.LastReading(), 10.0, 0.002);
    ASSERT_TRUE(run.Stop());
    EXPECT_EQ(run.Title(), "Ready...");
    b.ui.Answer(MessageAnswer::kYes);
    EXPECT_TRUE(run.OfferUpdate());
    EXPECT_NEAR(InstrumentA0(b), sim::kBenchTrueA0, 1);
    EXPECT_EQ(b.link.Conf().User(), userBefore) << "the user's set-up is back in the link";
}

TEST(PressureCalibration, AnnouncementsQueuedBeforeACorrectionAreNotReadings) {
    // Records 300 ms apart: the announcements handed over right after a correction are of
    // records taken before it, and the link still holds the old calibration's pressure.
    SimBench b(OnDeckAt(10.0, 300));
    b.ConnectInCommandMode();
    PressureCalibrationRun run(b.link, b.ui);
    ASSERT_TRUE(run.Start(10.0)) << b.link.ErrorText();
    std::uint64_t identifier = 0;
    for (int i = 0; i < 40 && run.Iterations() == 0; ++i) {
        const auto message = b.sink.Take(std::chrono::milliseconds(500));
        if (!message || message->id != link::kWmDataRecord) continue;
        identifier = message->wParam;
        run.TakeReading(identifier);
    }
    ASSERT_EQ(run.Iterations(), 1);
    ASSERT_TRUE(run.Succeeded()) << "one step sets this head's offset";
    run.TakeReading(identifier);
    EXPECT_FALSE(run.Confirmed()) << "the old calibration's pressure confirmed the new one";
    Feed(b, run, [&] { return run.Confirmed(); });
    ASSERT_TRUE(run.LastReading());
    EXPECT_NEAR(*run.LastReading(), 10.0, 0.002);
    ASSERT_TRUE(run.Stop());
}

// Puts an A0 into the instrument at which the sensor reads `dbar` too low (clipped at 0).
std::uint16_t LowerReading(SimBench& b, double dbar) {
    auto& head = b.link.Conf().Head();
    const double scale = calib::PressureScale(calib::ReadPressureWords(head));
    const auto a0 = static_cast<std::uint16_t>(sim::kBenchTrueA0 + dbar * 4096000.0 / scale);
    calib::WritePressureA0(head, a0);
    EXPECT_TRUE(b.link.WriteHeadConfig({}, false)) << b.link.ErrorText();
    return a0;
}

TEST(PressureCalibration, CancelledRunOffersThePreviousCalibrationBack) {
    // In air with a sensor that reads zero: the run raises the zero a metre per step.
    SimBench b(OnDeckAt(0.0));
    b.ConnectInCommandMode();
    const std::uint16_t original = LowerReading(b, 3.0);
    {
        PressureCalibrationRun run(b.link, b.ui);
        ASSERT_TRUE(run.Start(0.0));
        // The first correction is written, then the person cancels.
        Feed(b, run, [&] { return run.Iterations() > 0; });
        ASSERT_EQ(run.Iterations(), 1);
        ASSERT_FALSE(run.OffsetOk());
        EXPECT_NE(run.Current().words.a0, original) << "the raised zero is in the instrument";
        b.ui.Answer(MessageAnswer::kYes);  // "Calibration running! ... cancel?"
        b.ui.Answer(MessageAnswer::kOk);   // failed or incomplete
        b.ui.Answer(MessageAnswer::kYes);  // the previous calibration back
        EXPECT_TRUE(run.Done());
        EXPECT_EQ(run.Title(), "Cancelled...");
    }
    const auto texts = b.ui.MessageTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], kCalibrationRunningCancel);
    EXPECT_EQ(texts[1].rfind(kPressureFailedOrIncomplete, 0), 0u);
    EXPECT_NE(texts[1].find("\rThe instrument should not be deployed"), std::string::npos);
    EXPECT_EQ(texts[2], kRestorePreviousPressure);
    EXPECT_EQ(InstrumentA0(b), original);
}

TEST(PressureCalibration, OlderHeadsAreCorrectedInTheirA0Word) {
    // The sensor reads 0.5 dbar too deep, whatever the depth: the iteration moves A0 by the
    // whole error in one step once the reading is above zero.
    SimBench b(OnDeckAt(3.0));
    b.ConnectInCommandMode();
    PressureCalibrationRun run(b.link, b.ui);
    ASSERT_TRUE(run.Start(3.0));
    Feed(b, run, [&] { return run.OffsetOk(); });
    EXPECT_EQ(run.Iterations(), 1);
    EXPECT_FALSE(run.Current().extendedHead);
    EXPECT_NEAR(run.Current().words.a0, sim::kBenchTrueA0, 1);
    EXPECT_TRUE(b.Sent("HC"));
    EXPECT_EQ(run.Subtitle(false).rfind("              Pressure: ", 0), 0u);
    EXPECT_NE(run.Subtitle(true).find("A0="), std::string::npos);
}

TEST(PressureCalibration, ZeroPressureRunStopsWhenTheSensorReadsAboveZero) {
    SimBench b(OnDeckAt(0.0));
    b.ConnectInCommandMode();
    const config::UserRecord userBefore = b.link.Conf().User();
    const ZeroPressureOutcome outcome = RunZeroPressure(b.link, b.ui, false, 5);
    EXPECT_TRUE(outcome.succeeded) << outcome.text;
    EXPECT_EQ(outcome.text.rfind("Successful calibration!\rDifference: ", 0), 0u);
    EXPECT_TRUE(b.ui.WaitedForOk());
    // In air the sensor now reads 1 mm above zero: A0 is that much below the true one.
    const double scale = calib::PressureScale(calib::ReadPressureWords(b.link.Conf().Head()));
    EXPECT_NEAR(InstrumentA0(b), sim::kBenchTrueA0 - 0.001 * 4096000.0 / scale, 1);
    EXPECT_EQ(b.link.Conf().User(), userBefore);
}

TEST(PressureCalibration, ZeroPressureRunFailures) {
    struct Case {
        const char* name;
        std::int64_t intervalMs;
        bool zeroScale;
        const char* reason;
    };
    const Case cases[] = {
        {"no reading within the time-out", 10000, false, calib::kNoPressureData},
        {"a head without a pressure scale", 20, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimBench b(OnDeckAt(0.0, c.intervalMs));
        b.ConnectInCommandMode();
        if (c.zeroScale) {
            auto& head = b.link.Conf().Head();
            head[120] = head[121] = head[122] = head[123] = 0;  // A2 and A1
        }
        b.ui.AnswerQuestionsOnly();
        const ZeroPressureOutcome outcome = RunZeroPressure(b.link, b.ui, false, 1);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.text.rfind("Calibration failed!\r", 0), 0u);
        EXPECT_NE(outcome.text.find(c.reason), std::string::npos);
        EXPECT_EQ(b.ui.MessageTexts().back().rfind(kPressureFailed, 0), 0u);
        EXPECT_FALSE(b.Sent("HC")) << "nothing written into the head";
        if (c.zeroScale) {
            EXPECT_FALSE(b.Sent("ST")) << "not even started";
        }
    }
}

}  // namespace
}  // namespace hydrel::app
