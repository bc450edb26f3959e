#pragma once
// The planning pages without their windows: the values each page's controls hold between a
// load from the plan and a store into it, the rules that decide which controls may be edited,
// the handlers' effects on those values, the diagnostics interval field, the range checks of
// the entries, the results as the pages show them and the check made when a page is left.
// The desktop program's pages only move these values in and out of their widgets.

#include <optional>
#include <string>
#include <string_view>

#include "config/deployment_plan.h"

namespace hydrel {

// --- Standard page ---------------------------------------------------------------------------

struct StandardPageValues {
    long long measurementInterval = 0;  // s
    bool fourHz = false;
    long long averageInterval = 0;  // s
    long long measurementLoad = 0;  // %
    bool autoLoad = false;
    double blankingMetres = 0.0;
    long long compassUpdateRate = 0;  // s
    int coordinateSystem = 0;         // 0 ENU, 1 XYZ, 2 Beam
    bool fileWrapping = false;
    bool rawMagnetometer = false;
    bool fixedSoundSpeed = false;
    double salinity = 0.0;    // ppt
    double soundSpeed = 0.0;  // m/s
    bool diagnostics = false;
    std::string diagnosticsInterval;  // the masked field, "%4d:%2.2d"
    long long diagnosticsSamples = 0;
    int input1 = 0;  // "NONE", "ANALOG"
    int input2 = 0;  // "NONE", "ANALOG", "SERIAL CT"
    bool outputPower = false;
    bool hardwareMode = false;
    int batteryPack = 0;
    double batteryCapacity = 0.0;  // Wh
    double assumedDuration = 0.0;  // days
};

// Which controls of the Standard page may be edited after the enable rules.
struct StandardPageEnables {
    bool intervals = true;          // measurement and average interval fields
    bool diagnosticsBox = true;     // "Enable" of the diagnostics
    bool load = true;               // the load field
    bool soundSpeed = true;         // the fixed sound speed field
    bool salinity = true;           // the salinity field
    bool diagnosticsFields = true;  // diagnostics interval and samples
    bool outputPower = true;
    bool capacity = true;
};

// Index of "SERIAL CT" in the list of input 2.
inline constexpr int kInput2SerialCt = 2;

StandardPageValues LoadStandardPage(const CConfig& plan);
void StoreStandardPage(const StandardPageValues& values, CConfig& plan);
// The enable rules, in their order. The battery rule also puts the chosen pack's capacity into
// the capacity field (the next store writes it into the plan).
StandardPageEnables ApplyStandardEnableRules(StandardPageValues& values, const CConfig& plan);
// "4 Hz" ticked: both intervals 1 s and the diagnostics off.
void TickFourHz(StandardPageValues& values);
// A new choice in input 2: the serial CT sensor is powered from the instrument, any other
// choice switches the output power off. Returns the notice to show for the serial CT sensor.
std::optional<std::string> ChooseInput2(StandardPageValues& values, int index);

// --- Hardware page (service use) -------------------------------------------------------------

struct HardwarePageValues {
    long long t1 = 0, t2 = 0, t3 = 0, t4 = 0, t5 = 0;  // counts
    bool continuousProfile = false;
    long long beams = 0;
    long long pings = 0;
    long long diagnosticsCell = 0;
    long long diagnosticsPings = 0;
    double assumedDuration = 0.0;
};

HardwarePageValues LoadHardwarePage(const CConfig& plan);
void StoreHardwarePage(const HardwarePageValues& values, CConfig& plan);
// "Update from Advanced": the counts derived from the user-level settings replace the raw
// ones; the plan keeps its hardware mode.
void UpdateHardwareFromAdvanced(CConfig& plan);

// --- Inductive Modem page --------------------------------------------------------------------

struct ModemPageValues {
    bool enabled = false;
    long long deviceId = 0;  // 0-99
    int lowPower = 0;        // "HIGH", "LOW"
    int ascii = 0;           // "BINARY", "ASCII"
    double assumedDuration = 0.0;
};

// While raw magnetometer output is on the modem is shown off, so the next store switches it off.
ModemPageValues LoadModemPage(const CConfig& plan);
void StoreModemPage(const ModemPageValues& values, CConfig& plan);
// Device id, power level and data format may be edited only while the modem is enabled.
bool ModemSettingsEnabled(const ModemPageValues& values);

// --- Fields, results and leaving ---------------------------------------------------------------

// The diagnostics interval field: seconds shown as "%4d:%2.2d" of minutes and seconds, read
// back as the first four characters (minutes) times 60 plus the two after the separator.
std::string FormatDiagnosticsField(long long seconds);
long long ParseDiagnosticsField(std::string_view text);

// An entry read from a field: the value, or the message that keeps the focus in the field.
template <typename T>
struct FieldEntry {
    T value{};
    std::string error;  // empty when the entry is good
};
FieldEntry<long long> ReadWholeEntry(std::string_view text, long long lowest, long long highest);
FieldEntry<double> ReadNumberEntry(std::string_view text, double lowest, double highest);

// The read-only results as the pages (and "hydrel-cli plan show") show them.
struct PlanResultTexts {
    std::string batteryUtilization;  // % of capacity
    std::string memoryRequired;      // MB
    std::string verticalPrecision;   // cm/s
    std::string horizontalPrecision;
};
PlanResultTexts ResultTexts(const CConfig& plan);

// What happens when a page is left with the result of its last Recompute: `closing` is true
// when the sheet is being closed or applied (OK, Update, Apply). A warning is shown only then;
// an error is always shown and keeps the page.
struct PageLeaveDecision {
    bool showMessage = false;
    bool stay = false;
};
PageLeaveDecision DecidePageLeave(int result, bool closing);

}  // namespace hydrel
