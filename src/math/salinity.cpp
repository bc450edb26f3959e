#include "math/salinity.h"

#include <cmath>

namespace hydrel::seawater {
namespace {

// Polynomial coefficients of PSS-78, named as in the defining publication.

// Salinity from the conductivity ratio at 15 degrees: S = sum a_i * Rt^(i/2).
constexpr double kA[6] = {0.0080, -0.1692, 25.3851, 14.0941, -7.0261, 2.7081};
// Temperature correction: dS = (t - 15) / (1 + k (t - 15)) * sum b_i * Rt^(i/2).
constexpr double kB[6] = {0.0005, -0.0056, -0.0066, -0.0375, 0.0636, -0.0144};
constexpr double kK = 0.0162;
// rt(t): conductivity ratio of standard sea water at t to that at 15 degrees.
constexpr double kC[5] = {0.6766097, 2.00564e-2, 1.104259e-4, -6.9698e-7, 1.0031e-9};
// Rp(R, t, p): pressure correction of the conductivity ratio.
constexpr double kE[3] = {2.070e-5, -6.370e-10, 3.989e-15};
constexpr double kD[4] = {3.426e-2, 4.464e-4, 4.215e-1, -3.107e-3};

// The temperature at which the scale's polynomial in Rt holds without correction.
constexpr double kReferenceTemperature = 15.0;

double StandardRatioAt(double t) {
    return kC[0] + t * (kC[1] + t * (kC[2] + t * (kC[3] + t * kC[4])));
}

double PressureCorrection(double ratio, double t, double p) {
    const double numerator = p * (kE[0] + p * (kE[1] + p * kE[2]));
    const double denominator = 1.0 + t * (kD[0] + t * kD[1]) + (kD[2] + kD[3] * t) * ratio;
    return 1.0 + numerator / denominator;
}

// sum coefficients[i] * x^i over x = sqrt(Rt), i = 0..5.
double HalfPowerSeries(const double (&coefficients)[6], double root) {
    double sum = 0.0;
    for (int i = 5; i >= 0; --i) sum = sum * root + coefficients[i];
    return sum;
}

}  // namespace

double PracticalSalinityFromRatio(double ratio, double temperature, double pressure) {
    if (!(ratio > 0.0)) return 0.0;
    const double rt = StandardRatioAt(temperature);
    const double rp = PressureCorrection(ratio, temperature, pressure);
    const double ratioAt15 = ratio / (rp * rt);
    if (!(ratioAt15 > 0.0)) return 0.0;
    const double root = std::sqrt(ratioAt15);
    const double dt = temperature - kReferenceTemperature;
    const double correction = dt / (1.0 + kK * dt) * HalfPowerSeries(kB, root);
    return HalfPowerSeries(kA, root) + correction;
}

double PracticalSalinity(double conductivity, double temperature, double pressure) {
    return PracticalSalinityFromRatio(conductivity / kStandardConductivity, temperature, pressure);
}

}  // namespace hydrel::seawater
