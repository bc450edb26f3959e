/*
 * Builds one analog input definition from the document's scaling settings, taking the first set of
 * fields when `input` is 0 and the second set for any other value.
 */
#include "app/analog_definitions.h"

namespace hydrel::app {

CAnalogInput AnalogInputOf(const AnalogScalingSettings& s, int input) {
    CAnalogInput definition;
    // Any input other than 0, not only 1, selects the second input's fields.
    const bool first = input == 0;
    definition.conversion = first ? s.conversion1 : s.conversion2;
    definition.sensorMin = first ? s.sensorMin1 : s.sensorMin2;
    definition.sensorMax = first ? s.sensorMax1 : s.sensorMax2;
    definition.unitMin = first ? s.unitMin1 : s.unitMin2;
    definition.unitMax = first ? s.unitMax1 : s.unitMax2;
    definition.offset = first ? s.offset1 : s.offset2;
    return definition;
}

}  // namespace hydrel::app
