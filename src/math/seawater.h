#pragma once
// Equations of state of sea water used by the instrument software.

namespace hydrel::seawater {

// Speed of sound in sea water in m/s: the UNESCO 1983 algorithm of Chen and Millero (1977).
// Salinity in ppt (PSS-78), temperature in degrees Celsius, pressure in decibar (the routine
// works in bar internally).
double SoundSpeed(double salinity, double temperature, double pressure_dbar);

// Depth in metres of sea water at `pressure_dbar` and `latitude` degrees: the UNESCO 1983
// formula of Fofonoff and Millard (standard ocean, 0 degrees C, salinity 35).
double Depth(double pressure_dbar, double latitude);

}  // namespace hydrel::seawater
