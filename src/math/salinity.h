#pragma once
// Practical salinity of sea water from its conductivity, the Practical Salinity Scale 1978
// (PSS-78) as published in UNESCO Technical Paper 44 (Fofonoff and Millard, 1983).

namespace hydrel::seawater {

// Conductivity of standard sea water (salinity 35, 15 degrees Celsius, pressure 0) in mS/cm:
// the reference of the conductivity ratio.
inline constexpr double kStandardConductivity = 42.914;

// Practical salinity (dimensionless, about ppt) of water with `conductivity` in mS/cm at
// `temperature` in degrees Celsius and `pressure` in decibar. The scale is defined for 2 to 42;
// outside that range the same polynomials are extrapolated. A conductivity that is not above 0
// (no water in the cell, a sensor that is not sampling) gives 0.
double PracticalSalinity(double conductivity, double temperature, double pressure);

// The same from the conductivity ratio R = C(S, t, p) / C(35, 15, 0).
double PracticalSalinityFromRatio(double ratio, double temperature, double pressure);

}  // namespace hydrel::seawater
