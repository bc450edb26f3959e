#pragma once
// What the instrument's firmware can do, from its version in the hardware record.

#include "config/ts_conf.h"

namespace hydrel::app {

// Compass and magnetometer calibration, and raw magnetometer output with them: firmware 2 and
// above always; a Hydrel from 1 up to 2 from 1.13, below 1 from 0.13.
bool SupportsMagnetometerFeatures(const CTsConf& conf);

}  // namespace hydrel::app
