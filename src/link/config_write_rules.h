#pragma once
// Words of the user configuration that some instruments of the family expect in a fixed form
// whenever a configuration is written to them, whatever the plan put there.

#include "config/instrument_type.h"
#include "config/ts_conf.h"

namespace hydrel::link {

// Brings the user record of `conf` into the form an instrument of `type` expects before it is
// sent: a velocimeter (Swivo) gets its samples-per-average word recomputed from the average
// interval, the ping interval and the beams; a Flowa gets its block of fixed processing words.
// Other types are left as they are.
void ApplyTypeUserWords(CTsConf& conf, InstrumentType type);

}  // namespace hydrel::link
