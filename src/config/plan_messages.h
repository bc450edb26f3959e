#pragma once
// The program's own texts about a deployment plan, exactly as users of the instrument have
// always seen them. "\r" is the program's line break; it becomes a new line only when shown.
// Texts with printf placeholders are filled by the validation.

namespace hydrel::plan_text {

// Notices shown at once while the plan is corrected.
inline constexpr const char* kImmIntervalNotice =
    "Please note that the measurement interval will be\rchanged to allow for serial IMM data "
    "transfer.";
inline constexpr const char* kSerialCtIntervalNotice =
    "Please note that the average interval will be\rchanged to allow for serial CT "
    "measurements.";

// Warning of a valid plan.
inline constexpr const char* kImmLowPowerWarning =
    "Only use IMM low power mode over short and well qualified cables,\rand over cables with "
    "thick insulation jackets that minimize losses.";

// Errors. The blanking range is filled with the lower limit (two decimals) and the upper limit
// (one decimal).
inline constexpr const char* kInvalidBlanking =
    "Invalid blanking distance.\r\rValid range is %.2lf - %.1lf m.\r";
inline constexpr const char* kInvalidConfiguration = "Invalid configuration!\r\r";
inline constexpr const char* kTooManyPings = "Too many pings per beam.";
inline constexpr const char* kTransmitTooLong = "The Transmit pulse is too long.";
// Filled with the measurement interval, the average interval and the room for samples.
inline constexpr const char* kTooManyDiagnosticSamples =
    "The maximum number of diagnostic samples\rwith a measurement interval of %d s\rand an "
    "averaging interval of %d s is %d.\r\rPlease reduce the number of samples\ror disable "
    "diagnostics.";
// Filled with the diagnostics interval twice.
inline constexpr const char* kDiagnosticSamplesOverInterval =
    "The maximum number of diagnostic samples\rwith a diagnostics interval of %d s is "
    "%d.\r\rPlease reduce the number of samples\ror increase the interval.";

// Questions and notices of the planning pages.
inline constexpr const char* kRawMagnetometerDisablesImm =
    "Please be aware that the inductive modem will be\rdisabled since raw magnetometer output is "
    "not\rsupported with inductive modem.";
inline constexpr const char* kImmDisablesRawMagnetometer =
    "Please be aware that the raw magnetometer output\rwill be disabled since raw magnetometer "
    "output\r is not supported with inductive modem.";
inline constexpr const char* kSerialCtSelected =
    "Please be aware that when selecting the serial CT\rinput option the Online menu items are "
    "disabled.\r\rNote also that the CT sensor power consumption\ris not included in the "
    "calculated Battery utilization.";

// Loading a deployment file.
inline constexpr const char* kFileForOtherType =
    "The configuration is for a different\rinstrument type.\rUsing default settings.";
inline constexpr const char* kInvalidFile = "Invalid configuration file!\rUsing default settings";
inline constexpr const char* kOtherSoftwareVersion =
    "Warning!\r\rThe configuration file was made\rwith a different software version.\rPlease "
    "check your settings.";

}  // namespace hydrel::plan_text
