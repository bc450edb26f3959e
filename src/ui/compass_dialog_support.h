#pragma once
// What the compass and magnetometer calibration windows share: the live values of the newest
// sensor record, the value texts, and "Sa&ve..." (the head configuration into a file).

#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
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

// Mx, My, Mz (counts / 100), Heading, Pitch and Roll into their six fields.
void ShowLive(const LiveCompass& live, const std::array<QLabel*, 6>& fields);

// Lays the window out: `left` and `right` side by side above a row with the recorder `notice`,
// "Sa&ve..." (shown only with the hardware settings) and "&Done".
void LayOutCompassWindow(QDialog& window, QLayout* left, QLayout* right, const char* notice,
                         QPushButton* save, QPushButton* done, bool hardwareSettings);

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
