#include "calib/pressure_calib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hydrel::calib {
namespace {

// An older head's sensor: it reads the true depth when A0 is `zeroA0`; every count of A0 below
// that raises the reading by s / 4096000 dbar. It never reads below 0.
struct SimulatedSensor {
    double depth;
    double zeroA0;
    PressureWords words;
    double Read() const {
        const double s = PressureScale(words);
        return std::max(0.0, depth - (words.a0 - zeroA0) * s / 4096000.0);
    }
};

TEST(PressureCalib, ScaleIsA1TimesA2OrA1Alone) {
    EXPECT_EQ(PressureScale({0, 100, 3}), 300.0);
    EXPECT_EQ(PressureScale({0, 100, 0}), 100.0);
    config::HeadRecord head{};
    head[120] = 3;    // A2
    head[122] = 100;  // A1
    head[124] = 0x33;
    head[125] = 0x33;  // A0 = 13107
    const auto words = ReadPressureWords(head);
    EXPECT_EQ(words.a0, 13107);
    EXPECT_EQ(words.a1, 100);
    EXPECT_EQ(words.a2, 3);
    WritePressureA0(head, 0x1234);
    EXPECT_EQ(ReadPressureWords(head).a0, 0x1234);
}

TEST(PressureCalib, OlderHeadReachesTheTargetDepth) {
    SimulatedSensor sensor{10.0, 30000.0, {36000, 2000, 0}};  // reads 7.07 dbar at 10 m
    PressureOffsetIteration iteration;
    for (int step = 0; step < 10 && !iteration.OffsetOk(); ++step) {
        const auto action = iteration.StepOlderHead(sensor.Read(), 10.0, sensor.words);
        ASSERT_EQ(action.kind, PressureAction::Kind::kWriteA0);
        sensor.words.a0 = action.a0;
    }
    EXPECT_TRUE(iteration.OffsetOk());
    EXPECT_FALSE(iteration.Failed());
    EXPECT_NEAR(sensor.Read(), 10.0, 0.001);
    // Once the offset is right, later samples change nothing.
    EXPECT_EQ(iteration.StepOlderHead(sensor.Read(), 10.0, sensor.words).kind,
              PressureAction::Kind::kNothing);
}

TEST(PressureCalib, OlderHeadInAirRaisesAZeroReading) {
    // Factory A0 on the first step with a zero reading: A0 goes to 0 at once.
    PressureOffsetIteration first;
    const auto reset = first.StepOlderHead(0.0, 0.0, {13107, 2000, 0});
    EXPECT_EQ(reset.kind, PressureAction::Kind::kWriteA0);
    EXPECT_EQ(reset.a0, 0);
    EXPECT_FALSE(first.OffsetOk());

    // Any other A0: lowered by one metre's worth of counts (4096000 / s).
    PressureOffsetIteration other;
    const auto lowered = other.StepOlderHead(0.0, 0.0, {20000, 2048, 0});
    EXPECT_EQ(lowered.a0, 20000 - 2000);

    // The air target counts as 1 mm: a reading of 0.5 dbar moves A0 up by 0.499 m.
    PressureOffsetIteration air;
    const auto moved = air.StepOlderHead(0.5, 0.0, {20000, 2048, 0});
    EXPECT_EQ(moved.a0, 20998);
    EXPECT_TRUE(air.OffsetOk());
}

TEST(PressureCalib, OlderHeadNeverWritesAWrappedWord) {
    PressureOffsetIteration noScale;
    EXPECT_EQ(noScale.StepOlderHead(5.0, 0.0, {100, 0, 0}).kind, PressureAction::Kind::kNothing);

    // A reading 40 m too high would take A0 far above 0xFFFF.
    PressureOffsetIteration tooHigh;
    const auto action = tooHigh.StepOlderHead(41.0, 1.0, {65000, 2048, 0});
    EXPECT_EQ(action.kind, PressureAction::Kind::kNothing);
    EXPECT_TRUE(tooHigh.Failed());
    EXPECT_FALSE(tooHigh.OffsetOk());
}

TEST(PressureCalib, ExtendedHeadOffsetSteps) {
    PressureOffsetIteration close;
    EXPECT_EQ(close.StepExtendedHead(10.05, 10.0, -10000).kind, PressureAction::Kind::kNothing);
    EXPECT_TRUE(close.OffsetOk());
    EXPECT_FALSE(close.Failed());

    PressureOffsetIteration corrected;
    const auto send = corrected.StepExtendedHead(9.5, 10.0, -10000);
    EXPECT_EQ(send.kind, PressureAction::Kind::kSendOffset);
    EXPECT_EQ(send.offset, -9500);
    EXPECT_EQ(corrected.Iterations(), 1);
    EXPECT_FALSE(corrected.OffsetOk());

    PressureOffsetIteration outside;
    EXPECT_EQ(outside.StepExtendedHead(12.0, 10.0, -10000).kind, PressureAction::Kind::kNothing);
    EXPECT_TRUE(outside.Failed());

    // 40 dbar is 40000 mdbar: narrowed first it would wrap to a small negative number.
    PressureOffsetIteration huge;
    EXPECT_EQ(huge.StepExtendedHead(0.0, 40.0, -10000).kind, PressureAction::Kind::kNothing);
    EXPECT_TRUE(huge.Failed());
}

TEST(PressureCalib, ZeroPressureRunLowersA0UntilTheSensorReadsThenStops) {
    SimulatedSensor sensor{0.0, 14000.0, {20000, 2048, 0}};  // in air, reads 0 until A0 < 14000
    ZeroPressureRun run(sensor.words, false, 0);
    ASSERT_TRUE(run.CanStart());
    ZeroPressureAction action;
    int readings = 0;
    do {
        action = run.OnReading(sensor.Read());
        if (action.kind == ZeroPressureAction::Kind::kRetryWithA0 ||
            action.kind == ZeroPressureAction::Kind::kWriteA0) {
            sensor.words.a0 = action.a0;
        }
        ++readings;
    } while (action.kind == ZeroPressureAction::Kind::kRetryWithA0 && readings < 100);
    EXPECT_EQ(action.kind, ZeroPressureAction::Kind::kWriteA0) << action.reason;
    EXPECT_LT(readings, kMaxZeroPressureIterations);
    EXPECT_LT(std::fabs(action.differenceMetres), 1.0);
    EXPECT_NEAR(sensor.Read(), 0.001, 0.001);
}

TEST(PressureCalib, ZeroPressureRunFailurePaths) {
    EXPECT_FALSE(ZeroPressureRun({100, 0, 0}, false, 0).CanStart());
    EXPECT_EQ(ZeroPressureRun({100, 0, 0}, false, 0).OnReading(1.0).kind,
              ZeroPressureAction::Kind::kFail);
    EXPECT_EQ(ZeroPressureRun({100, 2048, 0}, false, 0).OnNoReading().reason, kNoPressureData);

    // A sensor that keeps reading 0 ends the run instead of looping: A0 would go below 0
    // here after ten steps, and the bound holds in any case.
    ZeroPressureRun stuck({20000, 2048, 0}, false, 0);
    ZeroPressureAction action;
    int readings = 0;
    do {
        action = stuck.OnReading(0.0);
        ++readings;
    } while (action.kind == ZeroPressureAction::Kind::kRetryWithA0);
    EXPECT_EQ(action.kind, ZeroPressureAction::Kind::kFail);
    EXPECT_LE(readings, kMaxZeroPressureIterations);

    ZeroPressureRun wideScale({65000, 65535, 65535}, false, 0);  // steps below one count
    readings = 0;
    do {
        action = wideScale.OnReading(0.0);
        ++readings;
    } while (action.kind == ZeroPressureAction::Kind::kRetryWithA0);
    EXPECT_EQ(readings, kMaxZeroPressureIterations);

    // Extended heads: within 0.1 dbar accepted; otherwise the offset must stay in range.
    EXPECT_EQ(ZeroPressureRun({0, 2048, 0}, true, -10000).OnReading(0.05).kind,
              ZeroPressureAction::Kind::kAccept);
    const auto sent = ZeroPressureRun({0, 2048, 0}, true, -10000).OnReading(0.5);
    EXPECT_EQ(sent.kind, ZeroPressureAction::Kind::kSendOffset);
    EXPECT_EQ(sent.offset, -10499);
    const auto invalid = ZeroPressureRun({0, 2048, 0}, true, -10000).OnReading(1.5);
    EXPECT_EQ(invalid.kind, ZeroPressureAction::Kind::kFail);
    EXPECT_EQ(invalid.reason, kInvalidPressureOffset);
    EXPECT_EQ(ZeroPressureRun({0, 2048, 0}, true, -10000).OnReading(40.0).kind,
              ZeroPressureAction::Kind::kFail);
}

}  // namespace
}  // namespace hydrel::calib
