#pragma once
// The start-up switches that change what the main window offers: "x" (service: Start Test,
// logger hardware revision, every rate in the baud list), "mag" (Magnetometer Calibration) and
// "prod" (Temperature Calibration). A switch is the text after "/" or "-"; "x" is any switch
// beginning with x, the others are compared whole without regard to case.

#include <QStringList>

namespace hydrel::ui {

struct FrameSwitches {
    bool x = false;
    bool mag = false;
    bool prod = false;
};

FrameSwitches ParseFrameSwitches(const QStringList& arguments);

}  // namespace hydrel::ui
