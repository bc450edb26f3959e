/*
 * Moves values between the plan and the Standard, Hardware and Inductive Modem pages, and reads
 * and formats the pages' fields. Each page has a Load that copies plan settings into a values
 * struct and a Store that writes them back. Only StoreStandardPage also applies
 * ApplyPageStoreRules. Between load and store, the enable rules, TickFourHz and ChooseInput2
 * adjust the values as the page's controls would. UpdateHardwareFromAdvanced copies timing derived
 * by Recompute into the hardware fields. The entry readers check typed text against a range, and
 * DecidePageLeave turns a Recompute result into a choice of showing a message and staying.
 */
#include "config/plan_pages.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "config/battery_packs.h"
#include "config/plan_fields.h"
#include "config/plan_messages.h"
#include "config/plan_number_format.h"

namespace hydrel {
namespace {

using namespace plan;

// The plan holds blanking in centimetres and the page shows metres: 150 becomes 1.5.
constexpr double kCmPerMetre = 100.0;
constexpr double kMetresPerCm = 0.01;
constexpr long long kSecondsPerMinute = 60;
// The diagnostics field: four characters of minutes, a separator, two characters of seconds.
constexpr std::size_t kMinuteDigits = 4;
// The seconds are read from at most two characters after the separator.
constexpr std::size_t kSecondDigits = 2;

// The number at the start of `text` after leading blanks, as the field's characters give it;
// 0 when there is none.
long long LeadingNumber(std::string_view text) {
    // Only spaces are skipped, and the first non-digit ends the number, so " 12:" gives 12 and
    // "-3" gives 0.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Strips every kind of whitespace at both ends, unlike LeadingNumber, which skips only leading
// spaces.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

}  // namespace

// --- Standard page -----------------------------------------------------------------------------

StandardPageValues LoadStandardPage(const CConfig& plan) {
    StandardPageValues v;
    v.measurementInterval = plan.Get(kMeasurementInterval);
    v.fourHz = plan.IsOn(kFourHzMode);
    v.averageInterval = plan.Get(kAverageInterval);
    v.measurementLoad = plan.Get(kMeasurementLoad);
    v.autoLoad = plan.IsOn(kAutomaticLoad);
    v.blankingMetres = plan.Get(kBlanking) * kMetresPerCm;
    v.rawMagnetometer = plan.IsOn(kRawMagnetometer);
    // The compass is read every second while the raw magnetometer data are recorded.
    v.compassUpdateRate = v.rawMagnetometer ? 1 : plan.Get(kCompassUpdateRate);
    v.coordinateSystem = plan.Get(kCoordinateSystem);
    v.fileWrapping = plan.IsOn(kWrapMode);
    v.fixedSoundSpeed = plan.IsOn(kFixedSoundSpeed);
    v.salinity = plan.Get(kSalinity);
    v.soundSpeed = plan.Get(kSoundSpeed);
    v.diagnostics = plan.IsOn(kDiagnostics);
    // Shown as minutes and seconds: 90 becomes "   1:30".
    v.diagnosticsInterval = FormatDiagnosticsField(plan.Get(kDiagnosticsInterval));
    v.diagnosticsSamples = plan.Get(kDiagnosticsSamples);
    v.input1 = plan.Get(kInput1);
    // A plan with serial CT shows the kInput2SerialCt choice whatever kInput2 holds;
    // StoreStandardPage maps it back.
    v.input2 = plan.IsOn(kSerialCt) ? kInput2SerialCt : plan.Get(kInput2);
    v.outputPower = plan.IsOn(kOutputPower);
    v.hardwareMode = plan.IsOn(kHardwareMode);
    v.batteryPack = plan.Get(kBatteryPack);
    v.batteryCapacity = plan.Get(kBatteryCapacity);
    v.assumedDuration = plan.Get(kAssumedDuration);
    return v;
}

void StoreStandardPage(const StandardPageValues& v, CConfig& plan) {
    plan.Set(kMeasurementInterval, v.measurementInterval);
    plan.SetOn(kFourHzMode, v.fourHz);
    plan.Set(kAverageInterval, v.averageInterval);
    plan.Set(kMeasurementLoad, v.measurementLoad);
    plan.SetOn(kAutomaticLoad, v.autoLoad);
    plan.Set(kBlanking, v.blankingMetres * kCmPerMetre);
    // As on load, raw magnetometer output forces a compass update rate of 1, whatever the field
    // holds.
    plan.Set(kCompassUpdateRate, v.rawMagnetometer ? 1 : v.compassUpdateRate);
    plan.Set(kCoordinateSystem, v.coordinateSystem);
    plan.SetOn(kWrapMode, v.fileWrapping);
    plan.SetOn(kRawMagnetometer, v.rawMagnetometer);
    plan.SetOn(kFixedSoundSpeed, v.fixedSoundSpeed);
    plan.Set(kSalinity, v.salinity);
    plan.Set(kSoundSpeed, v.soundSpeed);
    plan.SetOn(kDiagnostics, v.diagnostics);
    plan.Set(kDiagnosticsInterval,
             static_cast<std::int32_t>(ParseDiagnosticsField(v.diagnosticsInterval)));
    plan.Set(kDiagnosticsSamples, v.diagnosticsSamples);
    plan.Set(kInput1, v.input1);
    const bool serialCt = v.input2 == kInput2SerialCt;
    // The serial CT choice is stored as input 1 plus the kSerialCt flag, so kInput2 never holds
    // kInput2SerialCt.
    plan.Set(kInput2, serialCt ? 1 : v.input2);
    plan.SetOn(kSerialCt, serialCt);
    plan.SetOn(kOutputPower, v.outputPower);
    plan.SetOn(kHardwareMode, v.hardwareMode);
    plan.Set(kBatteryPack, v.batteryPack);
    plan.Set(kBatteryCapacity, v.batteryCapacity);
    plan.Set(kAssumedDuration, v.assumedDuration);
    // Runs after every field is written, so the rules see the new raw magnetometer and battery
    // pack values.
    ApplyPageStoreRules(plan);
}

// Besides the enables, fixes the battery capacity in `v`. A listed pack copies its table capacity,
// and a user-defined pack takes the plan's stored capacity. An index outside the table leaves `v`
// unchanged.
StandardPageEnables ApplyStandardEnableRules(StandardPageValues& v, const CConfig& plan) {
    StandardPageEnables e;
    e.intervals = !v.fourHz;
    e.diagnosticsBox = !v.fourHz;
    e.load = !v.autoLoad;
    e.soundSpeed = v.fixedSoundSpeed;
    e.salinity = !v.fixedSoundSpeed;
    e.diagnosticsFields = v.diagnostics;
    // Output power can be chosen only while at least one analog input is in use.
    e.outputPower = v.input1 != 0 || v.input2 != 0;
    const auto packs = BatteryPacks(plan.Type());
    e.capacity = IsUserDefinedPack(plan.Type(), v.batteryPack);
    if (!e.capacity && v.batteryPack >= 0 && v.batteryPack < static_cast<int>(packs.size())) {
        v.batteryCapacity = packs[static_cast<std::size_t>(v.batteryPack)].capacity;
    } else if (e.capacity) {
        v.batteryCapacity = plan.Get(kBatteryCapacity);
    }
    return e;
}

void TickFourHz(StandardPageValues& v) {
    if (!v.fourHz) return;
    // The 4 Hz mode samples continuously: one-second intervals, no diagnostics.
    v.measurementInterval = 1;
    v.averageInterval = 1;
    v.diagnostics = false;
}

std::optional<std::string> ChooseInput2(StandardPageValues& v, int index) {
    v.input2 = index;
    // The serial CT sensor is powered from the instrument's output.
    v.outputPower = index == kInput2SerialCt;
    // Only serial CT returns a notice; choosing any other input also switches output power off.
    if (index == kInput2SerialCt) return std::string(plan_text::kSerialCtSelected);
    return std::nullopt;
}

// --- Hardware page -----------------------------------------------------------------------------

HardwarePageValues LoadHardwarePage(const CConfig& plan) {
    HardwarePageValues v;
    v.t1 = plan.Get(kT1);
    v.t2 = plan.Get(kT2);
    v.t3 = plan.Get(kT3);
    v.t4 = plan.Get(kT4);
    v.t5 = plan.Get(kT5);
    v.continuousProfile = plan.IsOn(kProfileContinuous);
    v.beams = plan.Get(kBeams);
    v.pings = plan.Get(kPings);
    v.diagnosticsCell = plan.Get(kDiagnosticsCell);
    v.diagnosticsPings = plan.Get(kDiagnosticsPings);
    v.assumedDuration = plan.Get(kAssumedDuration);
    return v;
}

// Writes the fields only; there is no Recompute and no store rules here, so callers recompute.
void StoreHardwarePage(const HardwarePageValues& v, CConfig& plan) {
    plan.Set(kT1, v.t1);
    plan.Set(kT2, v.t2);
    plan.Set(kT3, v.t3);
    plan.Set(kT4, v.t4);
    plan.Set(kT5, v.t5);
    plan.SetOn(kProfileContinuous, v.continuousProfile);
    plan.Set(kBeams, v.beams);
    plan.Set(kPings, v.pings);
    plan.Set(kDiagnosticsCell, v.diagnosticsCell);
    plan.Set(kDiagnosticsPings, v.diagnosticsPings);
    plan.Set(kAssumedDuration, v.assumedDuration);
}

// Recompute with hardware mode 0 derives the timing, and the hardware values are captured from it.
// They are then stored as if typed on the Hardware page. The caller's mode is restored first, so
// the final Recompute runs under it.
void UpdateHardwareFromAdvanced(CConfig& plan) {
    const std::int32_t hardwareMode = plan.Get(kHardwareMode);
    plan.Set(kHardwareMode, 0);
    plan.Recompute();
    const HardwarePageValues derived = LoadHardwarePage(plan);
    plan.Set(kHardwareMode, hardwareMode);
    StoreHardwarePage(derived, plan);
    plan.Recompute();
}

// --- Inductive Modem page ------------------------------------------------------------------------

ModemPageValues LoadModemPage(const CConfig& plan) {
    ModemPageValues v;
    // The modem is shown off while raw magnetometer output is on, even if kImmEnabled is set.
    v.enabled = plan.IsOn(kImmEnabled) && !plan.IsOn(kRawMagnetometer);
    v.deviceId = plan.Get(kImmDeviceId);
    v.lowPower = plan.Get(kImmLowPower);
    v.ascii = plan.Get(kImmAscii);
    v.assumedDuration = plan.Get(kAssumedDuration);
    return v;
}

void StoreModemPage(const ModemPageValues& v, CConfig& plan) {
    plan.SetOn(kImmEnabled, v.enabled);
    plan.Set(kImmDeviceId, v.deviceId);
    plan.Set(kImmLowPower, v.lowPower);
    plan.Set(kImmAscii, v.ascii);
    plan.Set(kAssumedDuration, v.assumedDuration);
}

bool ModemSettingsEnabled(const ModemPageValues& v) { return v.enabled; }

// --- Fields, results and leaving
// -------------------------------------------------------------------

std::string FormatDiagnosticsField(long long seconds) {
    char text[32];
    // Four characters of minutes and two zero-padded seconds: 125 gives "   2:05".
    std::snprintf(text, sizeof text, "%4lld:%2.2lld", seconds / kSecondsPerMinute,
                  seconds % kSecondsPerMinute);
    return text;
}

// Reverses FormatDiagnosticsField: "   2:05" gives 2*60+5 = 125. Text of five characters or fewer
// has no seconds, so "12" gives 720.
long long ParseDiagnosticsField(std::string_view text) {
    const std::string_view minutes = text.substr(0, kMinuteDigits);
    const std::string_view seconds = text.size() > kMinuteDigits + 1
                                         ? text.substr(kMinuteDigits + 1, kSecondDigits)
                                         : std::string_view{};
    return LeadingNumber(minutes) * kSecondsPerMinute + LeadingNumber(seconds);
}

// The whole trimmed text must parse as an integer, so "", "1.5" and "12x" are refused. Both limits
// are inclusive.
FieldEntry<long long> ReadWholeEntry(std::string_view text, long long lowest, long long highest) {
    FieldEntry<long long> entry;
    const std::string_view t = Trimmed(text);
    const char* end = t.data() + t.size();
    const auto parsed = std::from_chars(t.data(), end, entry.value);
    if (t.empty() || parsed.ec != std::errc{} || parsed.ptr != end || entry.value < lowest ||
        entry.value > highest) {
        entry.error = "Please enter an integer between " + FormatInteger(lowest) + " and " +
                      FormatInteger(highest) + ".";
    }
    return entry;
}

// Text that is not a finite number and a number outside the range get different messages. The
// limits are printed with up to 15 significant digits.
FieldEntry<double> ReadNumberEntry(std::string_view text, double lowest, double highest) {
    FieldEntry<double> entry;
    const std::string_view t = Trimmed(text);
    const char* end = t.data() + t.size();
    const auto parsed = std::from_chars(t.data(), end, entry.value);
    if (t.empty() || parsed.ec != std::errc{} || parsed.ptr != end || !std::isfinite(entry.value)) {
        entry.error = "Please enter a number.";
    } else if (entry.value < lowest || entry.value > highest) {
        entry.error = "Please enter a number between " + FormatGeneral(lowest) + " and " +
                      FormatGeneral(highest) + ".";
    }
    return entry;
}

PlanResultTexts ResultTexts(const CConfig& plan) {
    // Battery utilization is rounded to whole numbers and the others to one decimal, so 12.46
    // shows as "12.5".
    return {FormatFixed(plan.Get(kBatteryUtilization), 0),
            FormatFixed(plan.Get(kMemoryRequired), 1), FormatFixed(plan.Get(kVerticalPrecision), 1),
            FormatFixed(plan.Get(kHorizontalPrecision), 1)};
}

// A negative result shows the message and keeps the page open. Any other result besides kPlanValid
// shows the message only when closing, and never keeps the page open.
PageLeaveDecision DecidePageLeave(int result, bool closing) {
    PageLeaveDecision decision;
    decision.showMessage = result != kPlanValid && (result < 0 || closing);
    decision.stay = result < 0;
    return decision;
}

}  // namespace hydrel
