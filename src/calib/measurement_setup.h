#pragma once
// The short, fast measurement the temperature calibration runs: the user configuration is
// changed for one-second readings while the instrument sits in water of known temperature.

#include "config/ts_conf.h"

namespace hydrel::calib {

// Changes the user record of `conf` for the calibration's readings. False, with nothing
// changed, for an instrument type the set-up does not know.
bool ApplyTemperatureSetup(CTsConf& conf);

}  // namespace hydrel::calib
