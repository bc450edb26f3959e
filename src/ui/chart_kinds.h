#pragma once
// The quantities the time charts show: for each kind its title, axis labels, series names,
// default ranges, and the value of each series taken from a snapshot.

#include <string>
#include <vector>

#include "ui/chart.h"
#include "ui/online_snapshot.h"

namespace hydrel::ui {

enum ChartKind {
    kVelocityChart = 0,
    kAmplitudeChart = 1,
    kBatteryChart = 4,
    kSoundSpeedChart = 5,
    kTemperatureChart = 6,
    kPressureChart = 7,
    kHeadingChart = 8,
    kPitchChart = 9,
    kRollChart = 10,
    kAnalogChart = 15,
    kSpeedDirectionChart = 19,
    kMagnetometerChart = 22,
};

struct ChartLayout {
    std::string title;  // without the cell suffix
    std::string leftLabel;
    std::string rightLabel;           // empty: no right axis
    std::vector<std::string> series;  // one name per series; one empty name for a single series
    bool cellSuffix = false;          // title gets " - Cell n"
    AxisRange left;
    AxisRange right;
};

ChartLayout LayoutOf(int kind, const OnlineSnapshot& snapshot);

// "Velocity - Cell 2": the base title up to any earlier " - ", then the cell (1-based).
std::string TitleWithCell(const std::string& title, int cell);

// The y value of each series for the chart of `kind`, from the selected cell (0-based). A
// series without a value holds the no-data value.
std::vector<double> ValuesOf(int kind, const OnlineSnapshot& snapshot, int cell);

}  // namespace hydrel::ui
