/*
 * Returns the battery packs offered for an instrument type. IsUserDefinedPack rebuilds that same
 * list to test whether an index is its last entry.
 */
#include "config/battery_packs.h"

namespace hydrel {

std::vector<CBatteryPack> BatteryPacks(InstrumentType type) {
    // The wave and long-range instruments carry the large canisters.
    if (type == InstrumentType::Wavo || type == InstrumentType::Longra) {
        return {{"Alkaline", 540},
                {"2 * Alkaline", 1080},
                {"Lithium", 1800},
                {"2 * Lithium", 3600},
                {"Other (see Help)", 540}};
    }
    return {{"Alkaline", 50},         {"2 * Alkaline", 100}, {"Lithium-Ion", 50},
            {"2 * Lithium-Ion", 100}, {"Lithium", 165},      {"2 * Lithium", 330},
            {"Other (see Help)", 50}};
}

bool IsUserDefinedPack(InstrumentType type, int index) {
    // Wavo and Longra lists have 5 entries, so index 4 is the user pack for them and 6 for the
    // others. Negative or past-the-end indexes give false.
    return index == static_cast<int>(BatteryPacks(type).size()) - 1;
}

}  // namespace hydrel
