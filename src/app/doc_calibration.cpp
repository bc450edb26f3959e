// The document's side of the field calibrations: the connection around each dialog, the
// firmware check, and the faster line for the compass and magnetometer dialogs, which is put
// back however the dialog ends (done, cancelled, the line lost, a failed computation or an
// error thrown out of it) so that the next command finds the instrument at the stored rate.

#include "app/calibration_pressure.h"
#include "app/command_ids.h"
#include "app/deploy_doc.h"
#include "app/firmware_capabilities.h"

namespace hydrel::app {

namespace {

// The magnetometer streams its samples faster than 9600 Bd carries them.
constexpr std::uint32_t kCalibrationBaud = 38400;

constexpr const char* kNoCompassSupport =
    "The instrument does not support\rcompass calibration.\r\rContact Brenvik for firmware "
    "upgrade.";
constexpr const char* kNoMagnetometerSupport =
    "The instrument does not support\rmagnetometer calibration.\r\rContact Brenvik for "
    "firmware upgrade.";
constexpr const char* kUnableToChangeBaud = "Unable to change baud rate!";
constexpr const char* kPlaceInAir =
    "Place the instrument in air and press OK.\r\rPlease be aware that all data on the recorder "
    "will be erased when calibrating the pressure sensor.";

}  // namespace

bool CalibrationCommandOffered(int commandId, const CCmdLineInfo& switches) {
    if (commandId == command::kMagnetometerCalibration) return switches.Has("mag");
    if (commandId == command::kTemperatureCalibration) return switches.Has("prod");
    return true;
}

CalibrationDialog CDeployDoc::MakeCalibrationDialog(CalibrationKind kind) {
    CalibrationDialog dialog;
    dialog.kind = kind;
    dialog.link = &link_;
    dialog.headSerial = link_.Conf().HeadSerialNumber();
    dialog.colorScheme = settings_.colorScheme;
    dialog.magSwitch = switches_.Has("mag");
    dialog.hardwareSettings = switches_.noVersionCheck;
    dialog.diagnostic = switches_.Has("diag");
    return dialog;
}

void CDeployDoc::RunCompassDialog(CalibrationKind kind) {
    if (!EnsureCommandMode(true, false)) return;
    if (!SupportsMagnetometerFeatures(link_.Conf())) {
        ui_.MessageBox(
            kind == CalibrationKind::kCompass ? kNoCompassSupport : kNoMagnetometerSupport,
            link::MessageButtons::kOk);
        return;
    }
    // The compass dialog keeps the stored rate when the rate is not searched for at connect:
    // the instrument would not be found at 38400 Bd next time.
    const bool faster = !(kind == CalibrationKind::kCompass && settings_.baudSearch == 0) &&
                        !switches_.acousticModemLink && !HasDataLogger() && !link_.ModemCallUp();
    if (faster && !ChangeBaudRate(kCalibrationBaud)) {
        ReconfigurePort();
        Disconnect();
        ui_.MessageBox(kUnableToChangeBaud, link::MessageButtons::kOk);
        return;
    }
    // Puts the stored rate back and disconnects on every way out of the dialog.
    struct Back {
        CDeployDoc& doc;
        bool faster;
        ~Back() {
            try {
                const auto baud = static_cast<std::uint32_t>(doc.settings_.baudRate);
                // A lost line leaves the instrument where it is; the port at least goes back.
                if (faster && !doc.ChangeBaudRate(baud)) doc.ReconfigurePort();
                doc.Disconnect();
            } catch (...) {
                doc.ReconfigurePort();
            }
        }
    } back{*this, faster};
    CalibrationDialog dialog = MakeCalibrationDialog(kind);
    ui_.RunCalibration(dialog);
}

void CDeployDoc::OnCompassCalibration() { RunCompassDialog(CalibrationKind::kCompass); }

void CDeployDoc::OnMagnetometerCalibration() {
    if (!CalibrationCommandOffered(command::kMagnetometerCalibration, switches_)) return;
    RunCompassDialog(CalibrationKind::kMagnetometer);
}

void CDeployDoc::RunConnectedDialog(CalibrationKind kind) {
    if (!EnsureCommandMode(true, false)) return;
    struct Back {
        CDeployDoc& doc;
        ~Back() { doc.Disconnect(); }
    } back{*this};
    CalibrationDialog dialog = MakeCalibrationDialog(kind);
    ui_.RunCalibration(dialog);
}

void CDeployDoc::OnSetPressureOffset() { RunConnectedDialog(CalibrationKind::kPressureOffset); }

void CDeployDoc::OnTemperatureCalibration() {
    if (!CalibrationCommandOffered(command::kTemperatureCalibration, switches_)) return;
    RunConnectedDialog(CalibrationKind::kTemperature);
}

bool CDeployDoc::OnZeroPressure() {
    if (ui_.MessageBox(kPlaceInAir, link::MessageButtons::kOkCancel) != link::MessageAnswer::kOk)
        return false;
    if (!EnsureCommandMode(true, false)) return false;
    const ZeroPressureOutcome outcome = RunZeroPressure(link_, ui_, switches_.Has("diag"));
    Disconnect();
    return outcome.succeeded;
}

}  // namespace hydrel::app
