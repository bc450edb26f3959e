// Edits of a plan by readable name, each one as the planning pages make it: the field, the
// pages' store rules, a Recompute. What the rules or the validation then change in a value the
// user gave is collected with the reason, so that nothing is changed without a word.

#include <string>
#include <vector>

#include "config/battery_packs.h"
#include "config/plan_fields.h"

namespace hydrel {
namespace {

using namespace plan;

constexpr const char* kValidationReason = "corrected by the plan's check";

// A setting given on this edit run, with the value its own edit stored.
struct Given {
    const PlanField* field;
    std::string value;
    std::string reason;  // of the last change after its edit; empty while unchanged
};

std::vector<std::string> Shown(const std::vector<Given>& given, const CConfig& plan) {
    std::vector<std::string> shown;
    shown.reserve(given.size());
    for (const Given& entry : given) shown.push_back(entry.field->format(plan));
    return shown;
}

// Gives every given value that differs from `before` the reason `reason(name)`.
template <typename ReasonFor>
void Attribute(std::vector<Given>& given, const std::vector<std::string>& before,
               const CConfig& plan, ReasonFor reason) {
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i].field->format(plan) != before[i])
            given[i].reason = reason(given[i].field->name);
    }
}

std::string StoreRuleReason(std::string_view name) {
    if (name == "compass-update-rate")
        return "the compass is read every second while raw-magnetometer=on";
    if (name == "imm") return "the inductive modem is off while raw-magnetometer=on";
    if (name == "battery-capacity") return "a listed battery pack has its own capacity";
    return "a rule of the planning page";
}

std::string MeasurementIntervalReason(const CConfig& plan) {
    if (plan.IsOn(kImmEnabled)) {
        return "the inductive modem needs 60 s after the average (and the diagnostic samples) "
               "to send the data";
    }
    if (plan.IsOn(kSerialCt))
        return "the serial CT sensor needs 2 s after an average of at least 15 s";
    if (plan.IsOn(kSondeOnInput3)) return "the sonde needs 2 s after an average of at least 58 s";
    return kValidationReason;
}

std::string AverageIntervalReason(const CConfig& plan) {
    if (plan.IsOn(kSerialCt) && plan.Get(kAverageInterval) == 15) {
        return "the serial CT sensor needs an average of at least 15 s";
    }
    if (plan.IsOn(kSondeOnInput3) && plan.Get(kAverageInterval) == 58) {
        return "the sonde needs an average of at least 58 s";
    }
    return "the average fits in the measurement interval";
}

std::string ValidationReason(std::string_view name, const CConfig& plan) {
    if (name == "measurement-interval") return MeasurementIntervalReason(plan);
    if (name == "average-interval") return AverageIntervalReason(plan);
    if (name == "diagnostics-interval") {
        return "diagnostics run on whole measurement intervals, at least the average interval "
               "+ the samples + 5 s apart";
    }
    if (name == "compass-update-rate") {
        return plan.IsOn(kSondeOnInput3) ? "the sonde needs the compass every second"
                                         : "the compass is read at least once per measurement";
    }
    if (name == "measurement-load") return "the load is held in whole pings, at most 100 %";
    if (name == "battery-capacity") return "a capacity of 0.0001 Wh or less counts as none: 1 Wh";
    if (name == "profile")
        return "a continuous profile needs equal average and measurement intervals";
    return kValidationReason;
}

// One edit as a page makes it. Values given earlier that the edit itself changes (4 Hz sets
// the intervals, the modem and raw magnetometer output exclude each other) name the edit.
std::string ApplyEdit(CConfig& plan, const PlanField& field, const std::string& value,
                      std::vector<Given>& given, PlanEditOutcome& outcome) {
    const std::string locked = field.locked(plan);
    if (!locked.empty()) return std::string(field.name) + " " + locked;
    std::vector<std::string> before = Shown(given, plan);
    const std::string error = field.apply(plan, value, outcome.notices);
    if (!error.empty()) return std::string(field.name) + " " + error + ", not '" + value + "'";
    const std::string cause = "changed by " + std::string(field.name) + "=" + value;
    Attribute(given, before, plan, [&](std::string_view) { return cause; });

    std::erase_if(given, [&](const Given& entry) { return entry.field == &field; });
    given.push_back({&field, field.format(plan), ""});

    before = Shown(given, plan);
    ApplyPageStoreRules(plan);
    Attribute(given, before, plan, StoreRuleReason);
    before = Shown(given, plan);
    plan.Recompute();
    outcome.notices.insert(outcome.notices.end(), plan.Notices().begin(), plan.Notices().end());
    Attribute(given, before, plan,
              [&](std::string_view name) { return ValidationReason(name, plan); });
    return "";
}

}  // namespace

void ApplyPageStoreRules(CConfig& plan) {
    if (plan.IsOn(kRawMagnetometer)) {
        plan.Set(kCompassUpdateRate, 1);
        plan.Set(kImmEnabled, 0);
    }
    const auto packs = BatteryPacks(plan.Type());
    const int pack = plan.Get(kBatteryPack);
    if (pack >= 0 && pack < static_cast<int>(packs.size()) &&
        !IsUserDefinedPack(plan.Type(), pack)) {
        plan.Set(kBatteryCapacity, packs[static_cast<std::size_t>(pack)].capacity);
    }
}

PlanEditOutcome EditPlan(CConfig& plan,
                         std::span<const std::pair<std::string, std::string>> edits) {
    PlanEditOutcome outcome;
    std::vector<Given> given;
    for (const auto& [name, value] : edits) {
        const PlanField* field = FindPlanField(name);
        if (field == nullptr) {
            outcome.error = "unknown setting '" + name + "'";
            return outcome;
        }
        outcome.error = ApplyEdit(plan, *field, value, given, outcome);
        if (!outcome.error.empty()) return outcome;
    }
    // The corrections of one run (intervals raised for the modem or the sensors) reach the
    // derived timing in the next, as on the pages when the next field loses the focus.
    std::vector<std::string> before = Shown(given, plan);
    outcome.result = plan.Recompute();
    outcome.notices.insert(outcome.notices.end(), plan.Notices().begin(), plan.Notices().end());
    Attribute(given, before, plan,
              [&](std::string_view name) { return ValidationReason(name, plan); });
    for (const Given& entry : given) {
        std::string now = entry.field->format(plan);
        if (now == entry.value) continue;
        outcome.changes.push_back({std::string(entry.field->name), entry.value, std::move(now),
                                   entry.reason.empty() ? kValidationReason : entry.reason});
    }
    return outcome;
}

}  // namespace hydrel
