#pragma once
// The battery packs offered for a deployment. The last entry of each list is the user-defined
// pack, whose capacity is the plan's own battery capacity.

#include <string>
#include <vector>

#include "config/instrument_type.h"

namespace hydrel {

struct CBatteryPack {
    std::string name;
    double capacity = 0;  // Wh
};

// The packs for an instrument type, in the order the planning page lists them.
std::vector<CBatteryPack> BatteryPacks(InstrumentType type);

// True when `index` is the user-defined pack (the last entry) of the list.
bool IsUserDefinedPack(InstrumentType type, int index);

}  // namespace hydrel
