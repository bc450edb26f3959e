/*
 * Tests the live sweep charts: how many points per second a plan gives, how time spans are
 * bounded, and how the single and tabbed chart views write, freeze and clear points. A `Sweep` is
 * a fixed ring sized from span × rate. Each added point goes to its write index, which wraps to 0
 * and carries the marker, so new points overwrite the oldest from the left. Chart commands are
 * sent by number through `RunChartCommand`, and their enabled and checked states come from the
 * shared command table. Some commands act on every time chart of a `CGraphTabbedView` at once.
 */
#include "ui/sweep.h"

#include <gtest/gtest.h>

#include "ui/chart_view.h"
#include "ui/data_sweep_view.h"
#include "ui/graph_tabbed_view.h"
#include "ui_test_support.h"

namespace hydrel::ui {
namespace {

// A 1 s interval with mode 20 gives 1 point per second, so a 30 s span holds 30 points.
OnlineSnapshot OneSecondPlan() {
    OnlineSnapshot s;
    s.plan.measurementInterval = 1.0;
    s.instrument.measurementMode = 20;
    return s;
}

TEST(Sweep, PointsPerSecondFollowThePlan) {
    // 1 s gives 1 point per second and 600 s gives 1/600. The second flag forces 1 per second, the
    // third gives 4 per second, and mode 0 gives 16 per second whatever the interval.
    EXPECT_DOUBLE_EQ(SweepPointsPerSecond(1.0, false, false, 20), 1.0);
    EXPECT_DOUBLE_EQ(SweepPointsPerSecond(600.0, false, false, 20), 1.0 / 600.0);
    EXPECT_DOUBLE_EQ(SweepPointsPerSecond(0.5, false, false, 20), 1.0);  // at least 1 s
    EXPECT_DOUBLE_EQ(SweepPointsPerSecond(600.0, true, false, 20), 1.0);
    EXPECT_DOUBLE_EQ(SweepPointsPerSecond(1.0, false, true, 20), 4.0);
    EXPECT_DOUBLE_EQ(SweepPointsPerSecond(600.0, false, false, 0), 16.0);  // sensors only
}

TEST(Sweep, TimeSpansAreBounded) {
    // Spans are held to 1 through 86400 seconds, so 0, negative and overlarge values are all
    // clamped.
    EXPECT_EQ(BoundedTimeSpan(0), 1u);
    EXPECT_EQ(BoundedTimeSpan(-5), 1u);
    EXPECT_EQ(BoundedTimeSpan(4000000000LL), 86400u);
    Sweep sweep;
    // A day at 16 points per second is held to `kMaxSweepPoints`.
    sweep.Configure(86400, 16.0);
    EXPECT_EQ(sweep.Points(), kMaxSweepPoints);
    // 10 s at 0.01 per second is 0.1 points, raised to 1.
    sweep.Configure(10, 0.01);
    EXPECT_EQ(sweep.Points(), 1u);  // at least one point
}

TEST(Sweep, ScalingCoversFourMeasurementIntervals) {
    // The span is widened to four measurement intervals when that is longer: 4 × 600 = 2400
    // replaces 60. 4 × 1 = 4 is shorter, so 60 stays, and 999999 is clamped to 86400.
    EXPECT_EQ(ScalingTimeSpan(60, 600.0), 2400u);
    EXPECT_EQ(ScalingTimeSpan(60, 1.0), 60u);
    EXPECT_EQ(ScalingTimeSpan(999999, 1.0), 86400u);
}

class SweepViewTest : public ::testing::Test {
protected:
    // Lets a test set the enabled and checked state the views report for a command number.
    test::TableCommandState commands;
};

// After 30 points the marker sits at index 29. The 31st point goes to index 0 with x reset to 0,
// while index 1 keeps its old value.
TEST_F(SweepViewTest, ThirtyPointsThenTheSweepStartsAgainAtTheLeft) {
    CSingleSweepView view(kTemperatureChart, commands);
    OnlineSnapshot s = OneSecondPlan();
    view.SetupChart(s, ColorScheme::kWhite, true);
    view.SetTimeSpan(30);
    EXPECT_EQ(view.GetChart().PointCount(), 30);
    for (int i = 0; i < 30; ++i) {
        s.temperature = i;
        view.AddPoint(s, true);
    }
    EXPECT_EQ(view.GetChart().Y(0, 29), 29.0);
    EXPECT_EQ(view.GetChart().Marker(), 29.0);
    // The 31st record overwrites point 0 and the marker jumps back to 0.
    s.temperature = 100.0;
    view.AddPoint(s, true);
    EXPECT_EQ(view.GetChart().Y(0, 0), 100.0);
    EXPECT_EQ(view.GetChart().X(0, 0), 0.0);
    EXPECT_EQ(view.GetChart().Marker(), 0.0);
    EXPECT_EQ(view.GetChart().Y(0, 1), 1.0);
}

TEST_F(SweepViewTest, AFrozenChartNeitherAdvancesNorChanges) {
    CSingleSweepView view(kBatteryChart, commands);
    OnlineSnapshot s = OneSecondPlan();
    view.SetupChart(s, ColorScheme::kWhite, true);
    view.SetTimeSpan(30);
    s.battery = 12.0;
    view.AddPoint(s, true);
    // While frozen, `AddPoint` leaves the write index at 1 and index 1 empty. Running the same
    // command again unfreezes, and the next point lands at index 1.
    view.RunChartCommand(32839, Chart::Axis::kLeft);  // Freeze
    EXPECT_TRUE(view.GetSweep().frozen);
    EXPECT_TRUE(view.ChartCommandState(32839).checked);
    s.battery = 13.0;
    view.AddPoint(s, true);
    EXPECT_EQ(view.GetSweep().WriteIndex(), 1u);
    EXPECT_EQ(view.GetChart().Y(0, 1), kNoData);
    // Unfrozen, it goes on at the old write index.
    view.RunChartCommand(32839, Chart::Axis::kLeft);
    view.AddPoint(s, true);
    EXPECT_EQ(view.GetChart().Y(0, 1), 13.0);
}

// The freeze command is enabled only while the shared table marks it enabled.
TEST_F(SweepViewTest, FreezeNeedsARunningCollection) {
    CSingleSweepView view(kBatteryChart, commands);
    commands.states[32839] = {false, false};
    EXPECT_FALSE(view.ChartCommandState(32839).enabled);
    commands.states[32839] = {true, false};
    EXPECT_TRUE(view.ChartCommandState(32839).enabled);
    EXPECT_FALSE(view.ChartCommandState(32943).enabled);  // Preserve never on time charts
}

// Mode 0 gives 16 points per second, so 30 s holds 480 points. Pressure comes from the sensor
// value (7.5) and not the velocity record's (99). Each sensor group advances x by 1/16 s.
TEST_F(SweepViewTest, SensorsOnlyModeRunsAtSixteenPointsAndFeedsPressureFromTheSensors) {
    CGraphTabbedView graphs(commands);
    OnlineSnapshot s = OneSecondPlan();
    s.instrument.measurementMode = 0;
    graphs.RebuildCharts(s, ColorScheme::kWhite, true);
    graphs.SetTimeSpan(30);
    CSingleSweepView* pressure = graphs.TimeChart(kPressureChart);
    EXPECT_EQ(pressure->GetChart().PointCount(), 480);
    s.pressure = 7.5;
    s.velocityPressure = 99.0;
    graphs.AddSensorGroup(s);
    EXPECT_EQ(pressure->GetChart().Y(0, 0), 7.5);
    EXPECT_DOUBLE_EQ(pressure->GetChart().X(0, 0), 0.0);
    graphs.AddSensorGroup(s);
    EXPECT_DOUBLE_EQ(pressure->GetChart().X(0, 1), 1.0 / 16.0);
}

// Clear on one chart empties every time chart, resets each write index to 0 and clears the profile
// chart.
TEST_F(SweepViewTest, ClearOnAnyChartClearsEveryChart) {
    CGraphTabbedView graphs(commands);
    OnlineSnapshot s = OneSecondPlan();
    graphs.RebuildCharts(s, ColorScheme::kWhite, true);
    graphs.SetTimeSpan(30);
    graphs.AddVelocityGroup(s);
    graphs.AddSensorGroup(s);
    ASSERT_EQ(graphs.ProfileChart()->PointCount(0), 1);
    ASSERT_NE(graphs.TimeChart(kHeadingChart)->GetChart().Y(0, 0), kNoData);
    graphs.TimeChart(kRollChart)->RunChartCommand(32817, Chart::Axis::kLeft);  // Clear
    for (CSingleSweepView* chart : graphs.TimeCharts()) {
        EXPECT_EQ(chart->GetChart().Y(0, 0), kNoData) << chart->Kind();
        EXPECT_EQ(chart->GetSweep().WriteIndex(), 0u);
    }
    EXPECT_EQ(graphs.ProfileChart()->PointCount(0), 0);
}

// Freeze-all sent from any chart sets `allFrozen` on every time chart, and sending it again from
// another chart clears them all.
TEST_F(SweepViewTest, FreezeAllStopsEveryTimeChart) {
    CGraphTabbedView graphs(commands);
    graphs.TimeChart(kPitchChart)->RunChartCommand(32845, Chart::Axis::kLeft);
    for (CSingleSweepView* chart : graphs.TimeCharts()) EXPECT_TRUE(chart->GetSweep().allFrozen);
    graphs.TimeChart(kRollChart)->RunChartCommand(32845, Chart::Axis::kLeft);
    for (CSingleSweepView* chart : graphs.TimeCharts()) EXPECT_FALSE(chart->GetSweep().allFrozen);
}

TEST_F(SweepViewTest, TabsInTheirOrder) {
    CGraphTabbedView graphs(commands);
    QStringList labels;
    for (int i = 0; i < graphs.count(); ++i) labels << graphs.tabText(i);
    EXPECT_EQ(labels, QStringList({"Velocity", "Amplitude", "Vel/Dir", "Sound speed", "Temperature",
                                   "Pressure", "Battery", "Pitch", "Roll", "Heading",
                                   "Analog inputs", "Profile", "Magnetometer"}));
}

// In beam coordinates with 3 beams, the velocity chart has 3 series named by beam on a -1..1 axis.
// Direction goes on the right axis from 0 to 360. `TitleWithCell` puts index + 1 in the title, so
// index 2 gives "Cell 3".
TEST_F(SweepViewTest, ChartLayoutsForThePlan) {
    CGraphTabbedView graphs(commands);
    OnlineSnapshot s = OneSecondPlan();
    s.plan.coordinateSystem = CoordinateSystem::BEAM;
    s.plan.beams = 3;
    graphs.RebuildCharts(s, ColorScheme::kBlack, true);
    Chart& velocity = graphs.TimeChart(kVelocityChart)->GetChart();
    EXPECT_EQ(velocity.Title(), "Velocity - Cell 1");
    EXPECT_EQ(velocity.SeriesCount(), 3);
    EXPECT_EQ(velocity.SeriesName(2), "Beam 3");
    EXPECT_EQ(velocity.Range(Chart::Axis::kLeft), (AxisRange{-1.0, 1.0}));
    Chart& speed = graphs.TimeChart(kSpeedDirectionChart)->GetChart();
    EXPECT_EQ(speed.Title(), "Speed & Direction");
    EXPECT_TRUE(speed.OnRightAxis(1));
    EXPECT_EQ(speed.Range(Chart::Axis::kRight), (AxisRange{0.0, 360.0}));
    EXPECT_EQ(graphs.TimeChart(kHeadingChart)->GetChart().AxisLabel(Chart::Axis::kX), "Time (s)");
    EXPECT_EQ(TitleWithCell("Velocity - Cell 1", 2), "Velocity - Cell 3");
}

// A zero velocity draws both speed and direction as 0.
TEST_F(SweepViewTest, ZeroVelocityIsDrawnWithDirectionZero) {
    CSingleSweepView view(kSpeedDirectionChart, commands);
    OnlineSnapshot s = OneSecondPlan();
    view.SetupChart(s, ColorScheme::kWhite, true);
    view.SetTimeSpan(30);
    view.AddPoint(s, true);
    EXPECT_EQ(view.GetChart().Y(0, 0), 0.0);
    EXPECT_EQ(view.GetChart().Y(1, 0), 0.0);
}

}  // namespace
}  // namespace hydrel::ui
