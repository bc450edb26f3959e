#pragma once
// The settings of a deployment plan under readable names, with the labels, units and ranges of
// the planning pages: the vocabulary shared by the command-line tool and the desktop program.
// Edits follow the pages' rules: a field the page shows read-only cannot be edited, and the
// pages' handlers (4 Hz, serial CT, raw magnetometer against modem, battery pack) apply.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/deployment_plan.h"

namespace hydrel {

enum class PlanPage { Standard, InductiveModem, Deployment, Hardware };

struct PlanField {
    std::string_view name;   // readable name, e.g. "measurement-interval"
    std::string_view label;  // as the planning page shows it, e.g. "Measurement interval (s):"
    std::string_view range;  // accepted values, e.g. "1-65535" or "enu|xyz|beam"
    std::string_view help;   // one line for --help
    PlanPage page;
    // Current value as text ("600", "0.5", "enu", "on").
    std::string (*format)(const CConfig& plan);
    // Current value as a JSON value (number, string or boolean).
    std::string (*json)(const CConfig& plan);
    // Why the page shows the field read-only now, or empty when it may be edited.
    std::string (*locked)(const CConfig& plan);
    // Parses and stores a value with the page's handler; returns an error text or "".
    // Notices the page would show at once are appended to `notices`.
    std::string (*apply)(CConfig& plan, std::string_view value, std::vector<std::string>& notices);
};

// Every field, grouped by page in the order the pages show them.
std::span<const PlanField> PlanFields();
const PlanField* FindPlanField(std::string_view name);
std::string_view PlanPageTitle(PlanPage page);

// The power level names of the Hardware page: "HIGH", "HIGH -", "LOW +", "LOW".
std::string_view PowerLevelText(int level);

// A value an edit stored that the plan holds differently once every edit is done.
struct PlanChange {
    std::string name;    // the setting, e.g. "compass-update-rate"
    std::string given;   // as its edit stored it, in the form the field shows ("9999")
    std::string now;     // as the plan holds it ("600")
    std::string reason;  // the page rule, the validation or the later edit that changed it
};

struct PlanEditOutcome {
    std::string error;                 // an edit that was refused; the plan is then unusable
    std::vector<std::string> notices;  // the program's notices, in order
    std::vector<PlanChange> changes;   // given values the plan does not keep, in edit order
    int result = kPlanValid;           // of the final Recompute
};

// Applies NAME=VALUE edits in order, each as one edit of a planning page: the field, the pages'
// store rules, a Recompute. One call with several edits thus gives the plan that the same edits
// in several calls give. A last Recompute lets the derived timing reflect the corrections.
PlanEditOutcome EditPlan(CConfig& plan, std::span<const std::pair<std::string, std::string>> edits);

// `text` as a JSON string literal, quotes included.
std::string JsonQuoted(std::string_view text);

// What storing the pages does beyond the fields themselves: raw magnetometer output fixes the
// compass update rate at 1 s and switches the modem off; a listed battery pack sets its capacity.
void ApplyPageStoreRules(CConfig& plan);

}  // namespace hydrel
