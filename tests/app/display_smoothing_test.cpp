/*
 * Checks how the display smoothing weights follow the time constant and the measurement interval,
 * and that the document recomputes them when a new plan replaces the current one.
 */
#include "app/display_smoothing.h"

#include <gtest/gtest.h>

#include "app/doc_bench.h"

namespace hydrel::app::test {
namespace {

TEST(DisplaySmoothing, WeightsFollowTheTimeConstantOverTheInterval) {
    const struct {
        double timeConst;
        int interval;
        double previous;
    } cases[] = {
        {5.0, 1, 0.8},  // c = 5
        {5.0, 2, 0.5},  // c = 2 (2.5 truncated)
        {5.0, 3, 0.0},  // c = 1: no smoothing
        {5.0, 0, 0.8},  // an interval of 0 counts as 1
        {5.0, -4, 0.8}, {5.0, 600, 0.0}, {0.0, 1, 0.0},
        {2.0, 1, 0.5},  {1.9, 1, 0.0},   {86400.0, 1, 86399.0 / 86400.0},
    };
    // In each case previous is (c − 1) / c, where c is the time constant over the interval
    // truncated to an integer, and it is 0 when c is at most 1; next makes the two sum to 1. For
    // example, 5 s over 2 gives c = 2 and 0.5.
    for (const auto& c : cases) {
        const SmoothingWeights w = SmoothingWeightsFor(c.timeConst, c.interval);
        EXPECT_DOUBLE_EQ(w.previous, c.previous) << c.timeConst << " s over " << c.interval;
        EXPECT_DOUBLE_EQ(w.next, 1.0 - c.previous) << c.timeConst << " s over " << c.interval;
    }
}

TEST(DisplaySmoothing, APlanTakenOverResetsTheWeights) {
    DocBench bench;
    bench.doc->Settings().timeConst = 5.0;
    bench.ui.planning = [](PlanningSheet& sheet) {
        sheet.plan.Set(plan::kMeasurementInterval, 2);
        sheet.plan.Recompute();
        return PlanningSheetEnd::kOk;
    };
    // The scripted sheet sets a 2 s interval, so with the 5 s constant c = 2 and previous is 0.5.
    bench.doc->OnPlanningUseExisting();
    ASSERT_EQ(bench.doc->Plan().Get(plan::kMeasurementInterval), 2);
    EXPECT_DOUBLE_EQ(bench.doc->DisplaySmoothing().previous, 0.5);

    // Back to the default plan (its interval is longer than the time constant).
    bench.doc->ResetPlanning();
    const SmoothingWeights expected =
        SmoothingWeightsFor(5.0, bench.doc->Plan().Get(plan::kMeasurementInterval));
    EXPECT_DOUBLE_EQ(bench.doc->DisplaySmoothing().previous, expected.previous);
}

}  // namespace
}  // namespace hydrel::app::test
