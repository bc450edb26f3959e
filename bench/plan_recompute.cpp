// Recompute runs on every edit of a planning page (each focus change and each click), so it
// must stay far below a keystroke's time: at least 100,000 recomputes per second.

#include <benchmark/benchmark.h>

#include "config/deployment_plan.h"
#include "config/plan_fields.h"

namespace hydrel {
namespace {

using namespace plan;

void RecomputeDefaultPlan(benchmark::State& state) {
    CConfig plan;
    for (auto _ : state) benchmark::DoNotOptimize(plan.Recompute());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecomputeDefaultPlan);

// A plan that takes every branch: modem, serial CT, raw magnetometer, diagnostics, a message.
void RecomputeBusyPlan(benchmark::State& state) {
    CConfig plan;
    plan.Set(kImmEnabled, 1);
    plan.Set(kImmLowPower, 1);
    plan.Set(kSerialCt, 1);
    plan.Set(kRawMagnetometer, 1);
    plan.Set(kAutomaticLoad, 0);
    plan.Set(kMeasurementLoad, 70);
    for (auto _ : state) benchmark::DoNotOptimize(plan.Recompute());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecomputeBusyPlan);

// A plan with an error, which formats its message on every run.
void RecomputeInvalidPlan(benchmark::State& state) {
    CConfig plan;
    plan.Set(kAverageInterval, 590);
    plan.Set(kDiagnosticsInterval, 1000);
    for (auto _ : state) benchmark::DoNotOptimize(plan.Recompute());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RecomputeInvalidPlan);

// One edit as the command-line tool makes it: parse, store, the page rules, two recomputes.
void EditOneSetting(benchmark::State& state) {
    CConfig plan;
    const std::pair<std::string, std::string> edit{"measurement-interval", "900"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(EditPlan(plan, std::span(&edit, 1)).result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EditOneSetting);

}  // namespace
}  // namespace hydrel
