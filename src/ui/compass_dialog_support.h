#pragma once
// What the compass and magnetometer calibration windows share: the live values of the newest
// sensor record, the value texts, and "Sa&ve..." (the head configuration into a file).

#include <QLabel>
#include <QString>
#include <array>

#include "link/ts_comm.h"
#include "link/user_interface.h"

namespace hydrel::ui {

// The newest sensor record as the calibration windows show it: the magnetometer triple in
// counts (as the stream corrected it) and the orientation in degrees.
struct LiveCompass {
    std::array<double, 3> field{};  // counts
    double heading = 0.0;
    double pitch = 0.0;
    double roll = 0.0;
};

// Copied under the link's record lock.
LiveCompass ReadLiveCompass(link::CTsComm& link);

// `value` with a printf `format` ("%.2lf"), with "." as decimal point.
QString Formatted(const char* format, double value);

// A bold value field with a fixed width.
QLabel* ValueField(QWidget* parent);

// Asks for a file and writes the 224-byte head configuration with its checksum recomputed; a
// file error is shown with the system's text. False when nothing was written.
bool SaveHeadConfiguration(QWidget& parent, link::CTsComm& link, link::UserInterface& ui);

// The texts shown in the windows: "\r" as line breaks.
QString Shown(const char* text);

}  // namespace hydrel::ui
