/*
 * Reads the battery and memory figures the last Recompute left in the plan and turns each one that
 * overruns its limit into a sentence; the plan is only read.
 */
#include "config/plan_budget_warnings.h"

#include "config/plan_number_format.h"

namespace hydrel {
namespace {

using namespace plan;

constexpr double kFullBattery = 100.0;  // % of capacity
constexpr double kBytesPerMegabyte = 1048576.0;

}  // namespace

std::vector<std::string> PlanBudgetWarnings(const CConfig& plan) {
    std::vector<std::string> warnings;
    const double utilization = plan.Get(kBatteryUtilization);
    // Exactly 100 % still fits; only a strictly larger share warns.
    if (utilization > kFullBattery) {
        std::string text =
            "the plan needs " + FormatFixed(utilization, 0) + " % of the battery capacity";
        const double energy = plan.Get(kEnergy);
        if (energy > 0) {
            // Planned days scaled by capacity over energy needed: 30 days, 50 Wh, 100 Wh gives 15
            // days. Skipped at zero energy so nothing divides by it.
            const double days = plan.Get(kAssumedDuration) * plan.Get(kBatteryCapacity) / energy;
            text += ": the battery lasts about " + FormatFixed(days, 1) + " of the " +
                    FormatGeneral(plan.Get(kAssumedDuration)) + " days planned";
        }
        warnings.push_back(std::move(text));
    }
    const double memory = plan.Get(kMemoryRequired);
    // Compared in bytes, the unit of the recorder limit.
    if (memory * kBytesPerMegabyte > kLargestRecorderBytes) {
        warnings.push_back("the plan needs " + FormatFixed(memory, 1) +
                           " MB of recorder memory, more than any recorder holds (" +
                           FormatFixed(kLargestRecorderBytes / kBytesPerMegabyte, 1) + " MB)");
    }
    return warnings;
}

}  // namespace hydrel
