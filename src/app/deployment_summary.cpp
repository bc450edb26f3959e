// The deployment summary: shown for confirmation before the start and appended to the log.

#include <cmath>
#include <cstdio>

#include "app/date_time_text.h"
#include "app/deploy_doc.h"
#include "link/imm.h"

namespace hydrel::app {
namespace {

// Every summary line ends with carriage return plus line feed.
constexpr const char* kEol = "\r\n";
// One MB here is 1024 × 1024 bytes, so a recorder of 536870912 bytes shows as 512.
constexpr std::uint64_t kBytesPerMb = 1048576;

// Which overload runs depends on the argument's type, and the format must match it: "%d" with an
// int, "%.2lf" with a double. Output longer than 63 characters is cut off.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Printf(const char* format, int value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string OnOff(bool on) { return on ? "ON" : "OFF"; }

// Levels 0 to 2 have their own names; any other value, negatives included, shows as LOW.
std::string PowerLevelName(int level) {
    switch (level) {
        case 0:
            return "HIGH";
        case 1:
            return "HIGH-";
        case 2:
            return "LOW+";
        default:
            return "LOW";
    }
}

// 0 is ENU and 1 is XYZ; every other value shows as BEAM.
std::string CoordinateName(int system) {
    switch (system) {
        case 0:
            return "ENU";
        case 1:
            return "XYZ";
        default:
            return "BEAM";
    }
}

// Lines of "label: value" built in order.
class SummaryText {
public:
    // Text that holds its own line breaks, such as the comment or the IMM report, is appended
    // unchanged and then closed with one more line end.
    void Line(std::string_view text) {
        text_ += text;
        text_ += kEol;
    }
    // Each label carries its own colon and padding, so the values line up in one column.
    void Value(std::string_view label, std::string_view value) {
        text_ += label;
        text_ += value;
        text_ += kEol;
    }
    // A rule of 60 copies of the character.
    void Separator(char c) { Line(std::string(60, c)); }
    // Moves the text out and leaves the builder's string moved-from, so it is called once, at the
    // end.
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

}  // namespace

// Reads the plan, the link's instrument configuration, the settings and the measured run state. It
// replaces summary_ completely on each call. instrumentTime is the instrument clock that is shown
// as the current time.
void CDeployDoc::BuildSummary(double instrumentTime) {
    const CConfig& p = plan_;
    const CTsConf& conf = link_.Conf();
    SummaryText s;
    s.Separator('=');
    s.Value("Deployment   : ", p.Get(plan::kDeploymentName));
    s.Value("Current time : ", DateTimeText(instrumentTime));
    s.Value("Start at     : ", DateTimeText(p.Get(plan::kDeploymentStart)));
    s.Line("Comment:");
    s.Line(p.Get(plan::kComments));
    s.Separator('-');

    // These are read once because more than one row depends on each of them.
    const bool diagnostics = p.IsOn(plan::kDiagnostics);
    const int diagSeconds = p.Get(plan::kDiagnosticsInterval);
    const bool fixedSound = p.IsOn(plan::kFixedSoundSpeed);
    const int input2 = p.Get(plan::kInput2);
    s.Value("Measurement interval  (s) : ", Printf("%d", p.Get(plan::kMeasurementInterval)));
    s.Value("Average interval      (s) : ", Printf("%d", p.Get(plan::kAverageInterval)));
    // The stored blanking is scaled by 0.01 for the metre figure: a stored 35 prints as 0.35.
    s.Value("Blanking distance     (m) : ", Printf("%.2lf", p.Get(plan::kBlanking) * 0.01));
    s.Value("Measurement load      (%) : ", Printf("%d", p.Get(plan::kMeasurementLoad)));
    s.Value("Power level               : ", PowerLevelName(p.Get(plan::kPowerLevel)));
    // Seconds are shown as minutes:seconds with two-digit seconds: 150 gives "2:30" and 65 gives
    // "1:05".
    s.Value(
        "Diagnostics interval(min) : ",
        diagnostics ? Printf("%d", diagSeconds / 60) + Printf(":%2.2d", diagSeconds % 60) : "N/A");
    s.Value("Diagnostics samples       : ",
            diagnostics ? Printf("%d", p.Get(plan::kDiagnosticsSamples)) : "N/A");
    s.Value("Compass upd. rate     (s) : ", Printf("%d", p.Get(plan::kCompassUpdateRate)));
    s.Value("Coordinate System         : ", CoordinateName(p.Get(plan::kCoordinateSystem)));
    // With a fixed sound speed, the speed is shown (truncated to whole m/s) and salinity is N/A.
    // Otherwise the speed reads MEASURED and the salinity is shown.
    s.Value("Speed of sound      (m/s) : ",
            fixedSound ? Printf("%d", static_cast<int>(p.Get(plan::kSoundSpeed))) : "MEASURED");
    s.Value("Salinity            (ppt) : ",
            fixedSound ? "N/A" : Printf("%d", static_cast<int>(p.Get(plan::kSalinity))));
    s.Value("Analog input 1            : ", p.Get(plan::kInput1) ? "STANDARD" : "NONE");
    // Input 2 value 1 is the serial CT sensor, any other nonzero value is STANDARD, and 0 is NONE.
    s.Value("Analog input 2            : ", input2 == 1 ? "SERIAL CT"
                                            : input2    ? "STANDARD"
                                                        : "NONE");
    s.Value("Analog input power out    : ", p.IsOn(plan::kOutputPower) ? "ENABLED" : "DISABLED");
    s.Value("Raw magnetometer out      : ", OnOff(p.IsOn(plan::kRawMagnetometer)));
    s.Value("File wrapping             : ", OnOff(p.IsOn(plan::kWrapMode)));
    s.Value("TellTale                  : ", OnOff(settings_.tellTale));
    s.Value("AcousticModem             : ", OnOff(settings_.acousticModem));
    s.Value("Serial output             : ", OnOff(settings_.serialOutput));
    s.Value("Baud rate                 : ", Printf("%d", settings_.baudRate));
    s.Separator('-');

    // A battery voltage below 0.01 V counts as not measured, as after ResetState sets it to 0.
    // Battery level and free space then show "--".
    const bool measured = batteryVolts_ >= 0.01;
    // Integer division truncates, so a recorder under 1 MB gives 0 and shows "--".
    const std::uint64_t recorderMb = conf.RecorderBytes() / kBytesPerMb;
    // Rounded to one decimal before printing: 12.26 becomes 122.6, rounds to 123 and prints as
    // 12.3.
    s.Value("Assumed duration   (days) : ",
            Printf("%.1lf", std::round(p.Get(plan::kAssumedDuration) * 10.0) / 10.0));
    s.Value("Battery utilization   (%) : ", Printf("%.1lf", p.Get(plan::kBatteryUtilization)));
    s.Value("Battery level         (V) : ", measured ? Printf("%.1lf", batteryVolts_) : "--");
    s.Value("Recorder size        (MB) : ",
            recorderMb ? std::to_string(static_cast<long long>(recorderMb)) : "--");
    // Free space is printed with three decimals: 1572864 bytes shows as 1.500.
    s.Value("Recorder free space  (MB) : ",
            measured ? Printf("%.3lf", static_cast<double>(recorderFreeBytes_) / 1024.0 / 1024.0)
                     : "--");
    s.Value("Memory required      (MB) : ", Printf("%.1lf", p.Get(plan::kMemoryRequired)));
    s.Value("Vertical vel. prec (cm/s) : ", Printf("%.1lf", p.Get(plan::kVerticalPrecision)));
    s.Value("Horizon. vel. prec (cm/s) : ", Printf("%.1lf", p.Get(plan::kHorizontalPrecision)));
    s.Separator('-');
    s.Value("Instrument ID             : ", conf.SerialNumber());
    s.Value("Head ID                   : ", conf.HeadSerialNumber());
    s.Value("Firmware version          : ", conf.FirmwareText());

    // The modem section depends on the hardware, not on the plan. Device ID, power and format are
    // listed even when the modem is disabled.
    if (conf.HasImmHardware()) {
        const bool enabled = p.IsOn(plan::kImmEnabled);
        s.Separator('-');
        s.Value("Inductive modem           : ", enabled ? "ENABLED" : "DISABLED");
        s.Value("Device ID                 : ", Printf("%d", p.Get(plan::kImmDeviceId)));
        s.Value("Transmit power level      : ", p.IsOn(plan::kImmLowPower) ? "LOW" : "HIGH");
        s.Value("Data format               : ", p.IsOn(plan::kImmAscii) ? "ASCII" : "BINARY");
        // Only values 1 to 3 name cancelled tests. Any other value, such as the -1 set by
        // ResetState, gives empty text, and that row is skipped.
        const char* couplerText = couplerState_ == 1   ? "Test 1 cancelled"
                                  : couplerState_ == 2 ? "Test 2 cancelled"
                                  : couplerState_ == 3 ? "Test 1 and 2 cancelled"
                                                       : "";
        if (*couplerText) s.Value("Coupler test              : ", couplerText);
        // A negative last impedance shows the first test's value as ignored. ResetState sets both
        // to -1.
        s.Value("Coupler impedance         : ", !enabled ? "N/A"
                                                : lastImpedance_ < 0
                                                    ? Printf("Test ignored (Z = %d)", couplerTest1_)
                                                    : Printf("Z = %d", lastImpedance_));
        // The report is copied verbatim under a blank line and a heading, only when the modem is
        // enabled and the report is not empty.
        const std::string& report = link_.Online().ImmReport();
        if (enabled && !report.empty()) {
            s.Line("");
            s.Line("IMM configuration:");
            s.Line(report);
        }
    }
    s.Separator('-');
    // Footer: product, variant and version joined by single spaces.
    s.Line(std::string(kProductName) + " " + std::string(kVariantText) + " " +
           std::string(kVersionText));
    s.Separator('=');
    summary_ = s.Take();
}

}  // namespace hydrel::app
