// A new plan, the derivation of the instrument timing and the unit conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/deployment_plan.h"

namespace hydrel {
namespace {

using namespace plan;

// The frequency a new plan reports, also passed as the frequency argument of SetDefaults when a
// test rebuilds the defaults after changing one input.
constexpr double k2MHz = 2000000.0;

// The timing counts match the conversions checked further down: T1 125 is TransmitCounts(75), T2
// 55 is BlankingCounts(50, 75), T3 32 is ReceiveCounts(75) and T4 437 is PingIntervalCounts(1000).
TEST(PlanModel, NewDeepWaterPlanHasTheHydrelDefaultsAndTiming) {
    CConfig plan;
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.ValidationMessage(), "");
    EXPECT_EQ(plan.Type(), InstrumentType::Hydrel);
    EXPECT_EQ(plan.Get(kFormatMark), 122);
    EXPECT_EQ(plan.Frequency(), k2MHz);
    EXPECT_EQ(plan.Get(kMeasurementInterval), 600);
    EXPECT_EQ(plan.Get(kAverageInterval), 60);
    EXPECT_TRUE(plan.IsOn(kAutomaticLoad));
    EXPECT_EQ(plan.Get(kBlanking), 50.0);
    EXPECT_EQ(plan.Get(kCompassUpdateRate), 600);
    EXPECT_EQ(plan.Get(kBeams), 3);
    EXPECT_EQ(plan.Get(kHeadBeams), 3);
    EXPECT_EQ(plan.Get(kT1), 125);
    EXPECT_EQ(plan.Get(kT2), 55);
    EXPECT_EQ(plan.Get(kT3), 32);
    EXPECT_EQ(plan.Get(kT4), 437);
    // T5 is 512 in the normal mode and 128 once the 4 Hz mode is on.
    EXPECT_EQ(plan.Get(kT5), 512);
    EXPECT_EQ(plan.Get(kPings), 1);
    EXPECT_EQ(plan.Get(kMeasurementLoad), 4);
    EXPECT_EQ(plan.Get(kLoadCopy), 4);
    EXPECT_EQ(plan.Get(kProfileContinuous), 0);
    EXPECT_EQ(plan.Get(kTimingModeFlag), 1);
    EXPECT_EQ(plan.Get(kSoundSpeed), 1525.0);
    EXPECT_EQ(plan.Get(kSalinity), 35.0);
    EXPECT_EQ(plan.Get(kDiagnosticsInterval), 43200);
    EXPECT_EQ(plan.Get(kDiagnosticsSamples), 20);
    EXPECT_EQ(plan.Get(kWaveWord), 42);
    EXPECT_EQ(plan.Get(kAssumedDuration), 30.0);
    EXPECT_EQ(plan.Get(kBatteryCapacity), 50.0);
    EXPECT_EQ(plan.Get(kDeploymentName), "");
    EXPECT_GT(plan.Get(kDeploymentStart), 40000.0);  // today, not the epoch of OLE dates
    // The defaults of the other instrument types leave the environment selection at 2.
    EXPECT_EQ(plan.Get(kEnvironment), 2);
    EXPECT_EQ(plan.Get(kWaveBlockHalf), 0.5);
    EXPECT_EQ(plan.Get(kWaveBlockFifth), 0.2);
    EXPECT_EQ(plan.Get(kWaveBlockOne), 1);
}

TEST(PlanModel, CompassSiteRuleFollowsTheEnvironmentSelection) {
    struct Case {
        int environment;
        int compass;
    };
    // Environments 0 and 1 give compass rates 1 and 2, while 2 and any other tested value such as
    // 7 keep 600. SetDefaults applies the rule, so the environment is set before it is called.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 600}, Case{7, 600}}) {
        CConfig plan;
        plan.Set(kEnvironment, c.environment);
        plan.SetDefaults(k2MHz, 3, 0, 0);
        EXPECT_EQ(plan.Get(kCompassUpdateRate), c.compass) << c.environment;
    }
}

TEST(PlanModel, ShallowConstantsWithoutTheDeepWaterModel) {
    CConfig plan;
    // The shallow constants appear only through SetDefaults, so the model switch is set first. T2
    // follows the shorter blanking: 49 is BlankingCounts(35, 75).
    plan.Set(kDeepWaterModel, 0);
    plan.SetDefaults(k2MHz, 3, 0, 0);
    EXPECT_EQ(plan.Get(kBlanking), 35.0);
    EXPECT_EQ(plan.Get(kT2), 49);
}

TEST(PlanModel, EnteredLoadIsQuantisedToWholePings) {
    struct Case {
        int load;
        int pings;
        int shown;
    };
    // With automatic load off, the entered percentage becomes whole pings and is shown back as the
    // load those pings give. 50 % becomes 12 pings and reads 52 %. 0 % still yields one ping,
    // shown as 4 %.
    for (const Case c : {Case{100, 23, 100}, Case{50, 12, 52}, Case{4, 1, 4}, Case{0, 1, 4}}) {
        CConfig plan;
        plan.Set(kAutomaticLoad, 0);
        plan.Set(kMeasurementLoad, c.load);
        plan.Recompute();
        EXPECT_EQ(plan.Get(kPings), c.pings) << c.load;
        EXPECT_EQ(plan.Get(kMeasurementLoad), c.shown) << c.load;
    }
}

TEST(PlanModel, AutomaticLoadFollowsTheAverageInterval) {
    struct Case {
        int average;
        int pings;
    };
    // Shorter averages give more pings, but 2 s and 1 s both stop at 23, the pings of a 100 % load
    // at three beams (PingsFromLoad(100, 3, false)).
    for (const Case c : {Case{60, 1}, Case{50, 2}, Case{10, 6}, Case{2, 23}, Case{1, 23}}) {
        CConfig plan;
        plan.Set(kAverageInterval, c.average);
        plan.Recompute();
        EXPECT_EQ(plan.Get(kPings), c.pings) << c.average;
    }
}

TEST(PlanModel, FourHzModeUsesTheShortBurstAndSixPingsAtFullLoad) {
    CConfig plan;
    // The 4 Hz mode shortens the burst to 128 counts, and a 100 % load is then only 6 pings, which
    // LoadFromPings(6, 3, true) maps back to 100.
    plan.Set(kFourHzMode, 1);
    plan.Set(kAutomaticLoad, 0);
    plan.Set(kMeasurementLoad, 100);
    plan.Recompute();
    EXPECT_EQ(plan.Get(kT5), 128);
    EXPECT_EQ(plan.Get(kBurstValue), 128.0);
    EXPECT_EQ(plan.Get(kPings), 6);
    EXPECT_EQ(plan.Get(kMeasurementLoad), 100);
    // The 4 Hz interval formula for a 1 s average gives the same 6 pings as a full load.
    EXPECT_EQ(plan.PingsFromInterval(1, 3, true), 6);
}

// Diagnostics are switched off because, with them on, an average filling the whole interval is an
// error (see the validation tests).
TEST(PlanModel, ProfileContinuousWhenAverageEqualsMeasurementInterval) {
    CConfig plan;
    plan.Set(kMeasurementInterval, 60);
    plan.Set(kAverageInterval, 60);
    plan.Set(kDiagnostics, 0);
    plan.Recompute();
    EXPECT_EQ(plan.Get(kProfileContinuous), 1);
}

TEST(PlanModel, ConversionsAtTwoMegahertzAndBack) {
    CConfig plan;
    // The transmit and ping-interval counts convert back exactly, but a receive count does not: 75
    // cm becomes 32 counts and reads back as 76 cm.
    EXPECT_EQ(plan.TransmitCounts(75), 125);
    EXPECT_EQ(plan.TransmitCm(125), 75.0);
    EXPECT_EQ(plan.ReceiveCounts(75), 32);
    EXPECT_EQ(plan.ReceiveCm(32), 76.0);
    EXPECT_EQ(plan.PingIntervalCounts(1000), 437);
    EXPECT_EQ(plan.PingIntervalCm(437), 1000.0);
    // BlankingCounts takes the blanking and the transmit length in cm, while BlankingCm takes the
    // T1 and T2 counts. Whole counts lose the shallow value: 35 cm becomes 49 counts and reads
    // back as 37 cm.
    EXPECT_EQ(plan.BlankingCounts(50, 75), 55);
    EXPECT_EQ(plan.BlankingCm(125, 55), 50.0);
    EXPECT_EQ(plan.BlankingCounts(35, 75), 49);
    EXPECT_EQ(plan.BlankingCm(125, 49), 37.0);
}

TEST(PlanModel, CountsAreRoundedBelow410KilohertzAndRoundedUpAbove) {
    CConfig plan;
    // 76 cm is 25.33 T1 counts at 400 kHz, 63.33 at 1 MHz.
    EXPECT_EQ(plan.TransmitCounts(76, 400000), 25);
    // 63.33 counts goes up to 64 above 410 kHz, although the nearest whole count is 63.
    EXPECT_EQ(plan.TransmitCounts(76, 1000000), 64);
    // 40 + 75 cm is 50.24 time counts whatever the frequency.
    EXPECT_EQ(plan.BlankingCounts(40, 75, 400000), 50);
    // Likewise 50.24 goes to 50 at 400 kHz but up to 51 at 1 MHz.
    EXPECT_EQ(plan.BlankingCounts(40, 75, 1000000), 51);
    // The high-resolution variant rounds the transmit pulse at every frequency.
    plan.Set(kHighResolutionVariant, 1);
    EXPECT_EQ(plan.TransmitCounts(76, 1000000), 63);
    // A negative frequency is the model's own (2 MHz).
    EXPECT_EQ(plan.TransmitCounts(76, -1), 127);
}

TEST(PlanModel, PingsAndLoadFormulas) {
    CConfig plan;
    // The arguments are the averaging seconds, the beam count and the 4 Hz flag. 60 s gives one
    // ping, 5 s gives eleven, and 1 s with four beams gives seventeen.
    EXPECT_EQ(plan.PingsFromInterval(60, 3, false), 1);
    EXPECT_EQ(plan.PingsFromInterval(5, 3, false), 11);
    EXPECT_EQ(plan.PingsFromInterval(1, 4, false), 17);
    // At three beams, 100 % is 23 pings and 50 % is 12 of them.
    EXPECT_EQ(plan.PingsFromLoad(100, 3, false), 23);
    EXPECT_EQ(plan.PingsFromLoad(50, 3, false), 12);
    EXPECT_EQ(plan.PingsFromLoad(100, 3, true), 6);
    // The span of all pings of a sample is limited: 74000 cm over 3 beams of 1000 cm.
    EXPECT_EQ(plan.PingsFromLoad(200, 3, false), 24);
    // The static inverse mapping. The expected values fit 100 × pings / 23 rounded to the nearest
    // whole: 12 gives 52.2, so 52, and 20 gives 86.96, so 87.
    EXPECT_EQ(CConfig::LoadFromPings(23, 3, false), 100);
    EXPECT_EQ(CConfig::LoadFromPings(12, 3, false), 52);
    EXPECT_EQ(CConfig::LoadFromPings(20, 3, false), 87);
    EXPECT_EQ(CConfig::LoadFromPings(6, 3, true), 100);
}

TEST(PlanModel, ZeroBeamsAndIntervalsNeverDivideByZero) {
    CConfig plan;
    // Zero seconds and zero beams still give a finite count, 51. With zero beams, 100 % gives 69,
    // three times the three-beam result.
    EXPECT_EQ(plan.PingsFromInterval(0, 0, false), 51);
    EXPECT_EQ(plan.PingsFromLoad(100, 0, false), 69);
    // After zero head beams and zero intervals, Recompute must leave each derived double finite.
    // The loop streams the field offset so a failure names the field.
    plan.Set(kHeadBeams, 0);
    plan.Set(kMeasurementInterval, 0);
    plan.Set(kAverageInterval, 0);
    plan.Recompute();
    for (const F64Field result : {kEnergy, kBatteryUtilization, kHorizontalPrecision,
                                  kVerticalPrecision, kMemoryRequired}) {
        EXPECT_TRUE(std::isfinite(plan.Get(result))) << result.offset;
    }
}

TEST(PlanModel, CapAverageIntervalByModeAndType) {
    CConfig plan;
    // With the defaults the cap is 60 s, and a value under it passes unchanged.
    EXPECT_EQ(plan.CapAverageInterval(600), 60);
    EXPECT_EQ(plan.CapAverageInterval(30), 30);
    plan.Set(kShortAverageMode, 1);
    // Short average mode lowers the cap to 10 s.
    EXPECT_EQ(plan.CapAverageInterval(600), 10);
    plan.Set(kShortAverageMode, 0);
    plan.Set(kType, static_cast<int>(InstrumentType::Wavo));
    plan.Set(kFrequency, 400000.0);
    // For these types the cap depends on type and frequency together, so both are set: Wavo at 400
    // kHz caps at 90 s, Longra at 190 kHz at 100 s.
    EXPECT_EQ(plan.CapAverageInterval(600), 90);
    plan.Set(kType, static_cast<int>(InstrumentType::Longra));
    plan.Set(kFrequency, 190000.0);
    EXPECT_EQ(plan.CapAverageInterval(600), 100);
}

TEST(PlanModel, HardwareModeDerivesLengthsFromTheCounts) {
    CConfig plan;
    // In hardware mode the counts are the input and the lengths are derived from them. T1 250
    // gives 150 cm, twice the 75 cm of 125 counts. T4 437 gives 1000 cm, T5 becomes the burst
    // value, and 12 pings give the 52 % load of LoadFromPings(12, 3, false).
    plan.Set(kHardwareMode, 1);
    plan.Set(kT1, 250);
    plan.Set(kT2, 55);
    plan.Set(kT4, 437);
    plan.Set(kT5, 128);
    plan.Set(kPings, 12);
    plan.Recompute();
    EXPECT_EQ(plan.Get(kTransmitLength), 150.0);
    EXPECT_EQ(plan.Get(kBlanking), -25.0);  // 125.88 cm of T2 minus the 150 cm pulse
    EXPECT_EQ(plan.Get(kPingIntervalLength), 1000.0);
    EXPECT_EQ(plan.Get(kBurstValue), 128.0);
    EXPECT_EQ(plan.Get(kMeasurementLoad), 52);
    // The counts themselves stay as entered.
    EXPECT_EQ(plan.Get(kT1), 250);
}

TEST(PlanModel, WordFieldsHoldAtTheirLimitsInsteadOfWrapping) {
    CConfig plan;
    // Set clamps to the 16-bit range: 70000 reads back 65535 and −5 reads back 0.
    plan.Set(kMeasurementInterval, 70000);
    EXPECT_EQ(plan.Get(kMeasurementInterval), 65535);
    plan.Set(kMeasurementLoad, -5);
    EXPECT_EQ(plan.Get(kMeasurementLoad), 0);
}

TEST(PlanModel, TextFieldsAreCutAndNeverReadPastTheirWidth) {
    CConfig plan;
    // Set cuts the name to six characters and the comments to 80.
    plan.Set(kDeploymentName, "DEEPSEA01");
    EXPECT_EQ(plan.Get(kDeploymentName), "DEEPSE");
    plan.Set(kComments, std::string(100, 'c'));
    EXPECT_EQ(plan.Get(kComments), std::string(80, 'c'));
    // A file may fill the name field without its terminator.
    CConfig::Image image = plan.Bytes();
    for (std::size_t i = 0; i < kDeploymentName.capacity; ++i) {
        image[kDeploymentName.offset + i] = 'X';
    }
    plan.SetBytes(image);
    EXPECT_EQ(plan.Get(kDeploymentName), "XXXXXX");
}

}  // namespace
}  // namespace hydrel
