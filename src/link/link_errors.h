#pragma once
// Error codes of the instrument link and the composition of its error texts. Every failure
// leaves a code (the string-table number of the reason that decided it) and a text made of
// "Command failed!", the operation's tag and the reason, for example
// "Command failed! (GetState)\rAcknowledge not received.".

#include <cstdint>
#include <string>
#include <string_view>

namespace hydrel::link {

// String-table numbers of the reasons.
inline constexpr std::uint32_t kErrBreakFailed = 2132;
inline constexpr std::uint32_t kErrAckNotReceived = 2133;
inline constexpr std::uint32_t kErrCommandFailed = 2134;
inline constexpr std::uint32_t kErrUnknownState = 2135;
inline constexpr std::uint32_t kErrNotMeasurementMode = 2136;
inline constexpr std::uint32_t kErrNotCommandMode = 2137;
inline constexpr std::uint32_t kErrNotCommandOrUpgradeMode = 2138;
inline constexpr std::uint32_t kErrInvalidHeader = 2139;
inline constexpr std::uint32_t kErrChecksum = 2140;
inline constexpr std::uint32_t kErrFileNotFound = 2141;
inline constexpr std::uint32_t kErrNotCommandOrMeasurementMode = 2142;
inline constexpr std::uint32_t kErrAutoConnectionFailed = 2143;
inline constexpr std::uint32_t kErrNoIdentification = 2144;
inline constexpr std::uint32_t kErrOpenPort = 2150;
inline constexpr std::uint32_t kErrConfigurePort = 2151;
inline constexpr std::uint32_t kErrBaudNotDetected = 2152;
inline constexpr std::uint32_t kErrReadBackDiffers = 2181;
inline constexpr std::uint32_t kErrCorruptedFile = 2182;
inline constexpr std::uint32_t kErrConnectionCancelled = 2185;
inline constexpr std::uint32_t kErrNoAcquisitionMode = 2188;
inline constexpr std::uint32_t kErrHeadFrequency = 2222;
inline constexpr std::uint32_t kErrCompassHighRate = 2303;
inline constexpr std::uint32_t kErrNoCompassEnu = 2304;
inline constexpr std::uint32_t kErrConfigurationInvalid = 2305;
inline constexpr std::uint32_t kErrConnectionFailed = 2306;
inline constexpr std::uint32_t kErrNotDeepWaterFirmware = 2325;
inline constexpr std::uint32_t kErrNotDeepWaterHead = 2326;
inline constexpr std::uint32_t kErrSamplingRate = 2328;
inline constexpr std::uint32_t kErrSuvWaveSampling = 2329;
inline constexpr std::uint32_t kErrOneHertzOnly = 2333;
inline constexpr std::uint32_t kErrProbeTypeMismatch = 2334;

// The string-table text of `code` ("" for a number the table does not hold).
std::string ErrorReason(std::uint32_t code);
// "Command failed!" + `tag` + `reason`.
std::string CommandFailedText(std::string_view tag, std::string_view reason);
// A string-table text with printf arguments ("\rUnknown state (%4.4x).").
std::string FormatReason(std::uint32_t code, int value);
std::string FormatReason(std::uint32_t code, int first, int second);

// Texts of the link that carry no string-table number.
inline constexpr std::string_view kTextConfirmCancel = "Are you sure you want to Cancel?";
inline constexpr std::string_view kTextConnecting = "Connecting, please wait...";
inline constexpr std::string_view kTextSearching = "Searching (%d bps)";
inline constexpr std::string_view kTextFound = "Found instrument (%d bps)";
inline constexpr std::string_view kTextFoundSoftBreak = " ...";
inline constexpr std::string_view kTextFoundHardBreak = " (HB) ...";
inline constexpr std::string_view kTextConnectingAt = "Connecting at %d bps.";
inline constexpr std::string_view kTextReadingConfiguration =
    "Reading system configuration (%d bps)\rPlease wait...";
inline constexpr std::string_view kTextSettingDefaults =
    "Unable to read configuration.\rSetting defaults...";
inline constexpr std::string_view kTextNoFileConfiguration = "Unable to read file configuration!";
inline constexpr std::string_view kTextRtcBatteryHint =
    "\r\rThis could also be due to a low RTC battery condition.\rPlease recharge for 12 hours.";
inline constexpr std::string_view kTextNoZCellHead =
    "WriteConfig command failed!\rThe instrument is not equipped with a Z-cell head.";
inline constexpr std::string_view kTextZCellQuestion =
    "The instrument is equipped with a\rZ-cell head, but the configuration\ris not for a "
    "Z-cell system.\r\rDo you want to continue?";
inline constexpr std::string_view kTextNoTemperatureSensor =
    "No temperature sensor installed.\rPlease set fixed sound speed.";
inline constexpr std::string_view kTextFourBeamsNotAllowed =
    "Velocity on 4 beams not allowed.\rPlease change your settings.";
inline constexpr std::string_view kTextUnableToOpenFile = "\rUnable to open file.";
// A command could not take the line because the acquisition thread did not pause in time.
inline constexpr std::string_view kTextAcquisitionNotPaused =
    "\rThe data acquisition did not pause.";

}  // namespace hydrel::link
