// The power and memory budget against values worked out by hand, and the battery pack list.

#include <gtest/gtest.h>

#include "config/battery_packs.h"
#include "config/deployment_plan.h"
#include "config/power_budget.h"

namespace hydrel {
namespace {

using namespace plan;

// The default deep-water plan as budget inputs: 600 s measurements, 60 s average, one ping on
// three beams (4 % load), 75 cm pulse at HIGH power, compass every 600 s, diagnostics of 20
// samples with 20 pings every 43200 s, 30 days, 50 Wh.
BudgetInputs DefaultInputs() {
    BudgetInputs in;
    in.measurementInterval = 600;
    in.averageInterval = 60;
    in.pings = 1;
    in.beams = 3;
    in.loadPercent = 4;
    in.compassUpdateRate = 600;
    in.powerLevel = kPowerHigh;
    in.transmitLength = 75;
    in.diagnostics = true;
    in.diagnosticsSamples = 20;
    in.diagnosticsInterval = 43200;
    in.diagnosticsLoadPercent = 87;
    in.durationDays = 30;
    in.batteryCapacity = 50;
    in.deepWaterModel = true;
    return in;
}

TEST(PlanBudget, DefaultDeepWaterPlan) {
    CConfig plan;
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    // H = 720 h, A = 72 h, P = 1.38 W, L = 0.04:
    // E = 3.9744 + 1.224 + 4.1472 + 0.0027 + diagnostics (0.4002 + 0.0026 + 0.0075).
    EXPECT_NEAR(plan.Get(kPingPower), 1.38, 1e-12);
    EXPECT_NEAR(plan.Get(kEnergy), 9.7586, 1e-4);
    EXPECT_EQ(plan.Get(kBatteryUtilization), 19.0);
    EXPECT_EQ(plan.Get(kHorizontalPrecision), 0.9);
    EXPECT_EQ(plan.Get(kVerticalPrecision), 1.4);
    EXPECT_EQ(plan.Get(kMemoryRequired), 0.2);
    // 4320 measurements of 42 bytes plus 60 diagnostics bursts of 20 * 42 + 36 bytes.
    EXPECT_EQ(ComputeBudget(DefaultInputs()).memoryBytes, 234000.0);
}

TEST(PlanBudget, LowPowerLowersThePingPower) {
    BudgetInputs in = DefaultInputs();
    in.powerLevel = kPowerLow;
    EXPECT_NEAR(ComputeBudget(in).pingPower, 0.11 + 0.43, 1e-12);
    in.deepWaterModel = false;
    in.powerLevel = kPowerHigh;
    EXPECT_NEAR(ComputeBudget(in).pingPower, 1.2 + 0.43, 1e-12);
}

TEST(PlanBudget, FourHzQuadruplesEnergyAndMemoryBeforeDiagnostics) {
    BudgetInputs in = DefaultInputs();
    in.diagnostics = false;
    const BudgetResults normal = ComputeBudget(in);
    in.fourHz = true;
    const BudgetResults fast = ComputeBudget(in);
    EXPECT_NEAR(fast.energy, 4 * normal.energy, 1e-9);
    EXPECT_NEAR(fast.pingPower, 4 * normal.pingPower, 1e-12);
    EXPECT_EQ(fast.memoryBytes, 4 * normal.memoryBytes);
}

TEST(PlanBudget, ShortIntervalPlanWorkedByHand) {
    BudgetInputs in;
    in.measurementInterval = 60;
    in.averageInterval = 30;
    in.pings = 10;
    in.beams = 3;
    in.loadPercent = 43;
    in.compassUpdateRate = 60;
    in.powerLevel = 2;  // LOW+
    in.transmitLength = 75;
    in.durationDays = 10;
    in.batteryCapacity = 100;
    const BudgetResults out = ComputeBudget(in);
    // H = 240 h, A = 120 h, P = 0.66 W:
    // E = 0.66 * 0.43 * 120 + 240 * 0.0017 + 0.57 * 0.06 * 120 + 0.5 / 60 * 0.045 * 120.
    EXPECT_NEAR(out.energy, 38.613, 1e-9);
    EXPECT_EQ(out.batteryUtilization, 38.0);
    // h = 843.75 / (sqrt(300) * 75) = 0.6495: 0.413 and 0.629 cm/s.
    EXPECT_EQ(out.horizontalPrecision, 0.4);
    EXPECT_EQ(out.verticalPrecision, 0.6);
    // 14400 measurements of 42 bytes.
    EXPECT_EQ(out.memoryBytes, 604800.0);
    EXPECT_EQ(out.memoryRequired, 0.6);
}

TEST(PlanBudget, RecordSizeBySensorOptions) {
    BudgetInputs in = DefaultInputs();
    in.rawMagnetometer = true;
    // 52 bytes for every second of the 60 s average, 4320 times, plus the diagnostics.
    EXPECT_EQ(ComputeBudget(in).memoryBytes, 4320.0 * 52 * 60 + 52560);
    EXPECT_EQ(ComputeBudget(in).memoryRequired, 12.9);
    EXPECT_NEAR(ComputeBudget(in).energy - ComputeBudget(DefaultInputs()).energy, 72 * 0.013, 1e-9);
    in.sondeOnInput3 = true;  // the sonde record wins over the raw magnetometer
    EXPECT_EQ(ComputeBudget(in).memoryBytes, 4320.0 * 78 + 52560);
}

TEST(PlanBudget, InductiveModemTransferEnergy) {
    BudgetInputs in = DefaultInputs();
    const double base = ComputeBudget(in).energy;
    in.immEnabled = true;
    EXPECT_NEAR(ComputeBudget(in).energy - base, (0.05 * 10 + 0.4995) / 600 * 720, 1e-9);
    in.immLowPower = true;
    EXPECT_NEAR(ComputeBudget(in).energy - base, (0.015 * 10 + 0.4995) / 600 * 720, 1e-9);
}

TEST(PlanBudget, PowerLevelOutsideTheTableIsHeldAtItsEnds) {
    BudgetInputs in = DefaultInputs();
    in.powerLevel = 9;
    EXPECT_NEAR(ComputeBudget(in).pingPower, 0.54, 1e-12);
    in.powerLevel = -4;
    EXPECT_NEAR(ComputeBudget(in).pingPower, 1.38, 1e-12);
}

TEST(PlanBudget, LoadCopyAndResultsFollowEveryRecompute) {
    CConfig plan;
    plan.Set(kAutomaticLoad, 0);
    plan.Set(kMeasurementLoad, 100);
    plan.Set(kBatteryCapacity, 330.0);
    plan.Recompute();
    EXPECT_EQ(plan.Get(kLoadCopy), 100);
    // 23 pings: P L A = 1.38 * 72 plus the unchanged rest.
    EXPECT_NEAR(plan.Get(kEnergy), 1.38 * 72 + 1.224 + 0.0027 + 0.4103, 1e-3);
    EXPECT_EQ(plan.Get(kBatteryUtilization), 30.0);
}

TEST(PlanBudget, BatteryPackLists) {
    const auto packs = BatteryPacks(InstrumentType::Hydrel);
    ASSERT_EQ(packs.size(), 7u);
    EXPECT_EQ(packs[0].name, "Alkaline");
    EXPECT_EQ(packs[0].capacity, 50.0);
    EXPECT_EQ(packs[1].name, "2 * Alkaline");
    EXPECT_EQ(packs[4].name, "Lithium");
    EXPECT_EQ(packs[4].capacity, 165.0);
    EXPECT_EQ(packs[5].capacity, 330.0);
    EXPECT_EQ(packs[6].name, "Other (see Help)");
    EXPECT_TRUE(IsUserDefinedPack(InstrumentType::Hydrel, 6));
    EXPECT_FALSE(IsUserDefinedPack(InstrumentType::Hydrel, 0));
    const auto large = BatteryPacks(InstrumentType::Wavo);
    ASSERT_EQ(large.size(), 5u);
    EXPECT_EQ(large[3].name, "2 * Lithium");
    EXPECT_EQ(large[3].capacity, 3600.0);
    EXPECT_TRUE(IsUserDefinedPack(InstrumentType::Longra, 4));
}

}  // namespace
}  // namespace hydrel
