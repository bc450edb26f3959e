#pragma once
// Warnings about a plan whose budget cannot be met: more energy than its battery holds, more
// data than any recorder holds. The planning check leaves such a plan valid (the pages only
// show the figures), so these are said beside its result and never change it.

#include <string>
#include <vector>

#include "config/deployment_plan.h"

namespace hydrel {

// The largest recorder the instrument's configuration can describe: a 16-bit size word plus
// four extension bits, in units of 65536 bytes.
inline constexpr double kLargestRecorderBytes = double((0xFull << 16) | 0xFFFFu) * 65536.0;

// One sentence per fault of the budget last computed by Recompute; empty when it fits.
std::vector<std::string> PlanBudgetWarnings(const CConfig& plan);

}  // namespace hydrel
