#pragma once
// The document's two analog input definitions as the "\AnalogScaling" settings hold them: what
// the table, the charts and the conversion scale the counts of the analog inputs with.

#include "app/document_settings.h"
#include "config/analog_input.h"

namespace hydrel::app {

// Input 0 (analog input 1) or 1 (analog input 2).
CAnalogInput AnalogInputOf(const AnalogScalingSettings& settings, int input);

}  // namespace hydrel::app
