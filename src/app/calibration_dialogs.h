#pragma once
// What the document hands the window of a field calibration: which calibration, the link the
// dialog drives through the calibration runs (calibration_compass.h, calibration_pressure.h,
// calibration_temperature.h), and the start-up options that change what the dialog shows.

#include <string>

#include "app/command_line_info.h"
#include "link/ts_comm.h"

namespace hydrel::app {

enum class CalibrationKind { kCompass, kMagnetometer, kPressureOffset, kTemperature };

struct CalibrationDialog {
    CalibrationKind kind = CalibrationKind::kCompass;
    link::CTsComm* link = nullptr;
    std::string headSerial;
    int colorScheme = 2;
    bool magSwitch = false;         // "mag": the compass dialog's extra results
    bool hardwareSettings = false;  // "x": "Reset axis scaling" and "Sa&ve..." shown
    bool diagnostic = false;        // "diag": the pressure words in the graph's subtitle
    // The temperature and pressure graphs' axis at the start, and the water's temperature.
    double graphMin = -10.0;
    double graphMax = 40.0;
    double knownTemperature = 20.0;
};

// Whether the calibration command `commandId` is offered with these start-up switches:
// Magnetometer Calibration only with "mag", Temperature Calibration only with "prod".
bool CalibrationCommandOffered(int commandId, const CCmdLineInfo& switches);

}  // namespace hydrel::app
