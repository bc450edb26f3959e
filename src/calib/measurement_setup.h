#pragma once
// The short, fast measurements the field calibrations run: the user configuration is changed
// for quick readings while the instrument sits in water of known temperature or depth, or in
// air.

#include "config/ts_conf.h"

namespace hydrel::calib {

// Changes the user record of `conf` for the calibration's readings. False, with nothing
// changed, for an instrument type the set-up does not know.
bool ApplyTemperatureSetup(CTsConf& conf);

// The pressure offset calibration's set-up: one-second readings for the interactive run
// against a known depth, ten-second readings (fewer pings) for the automatic run in air.
// False, with nothing changed, for an instrument type the set-up does not know.
enum class PressureRun { kInteractive, kZeroPressure };
bool ApplyPressureSetup(CTsConf& conf, PressureRun run);

}  // namespace hydrel::calib
