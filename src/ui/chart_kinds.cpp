/*
 * Maps a chart kind number and an OnlineSnapshot to what a chart shows. LayoutOf gives the title,
 * the axis units, the series names, a flag and the y ranges, and ValuesOf gives one value per
 * series for the current snapshot. The two must agree in series count and order: for velocity and
 * amplitude both derive the count from the beams and inertialVelocity of the same plan.
 * TitleWithCell adds a one-based cell number to a title.
 */
#include "ui/chart_kinds.h"

#include <algorithm>
#include <array>

namespace hydrel::ui {

namespace {

// coordinateSystem is clamped to 0..2 to pick a row of names, so any other value uses the nearest
// row. Beams are clamped to 1..kMaxBeams.
std::vector<std::string> VelocityNames(const OnlineSnapshot& s) {
    static const std::array<std::array<const char*, kMaxBeams>, 3> kNames = {{
        {"East", "North", "Up", "Up2"},
        {"X", "Y", "Z", "Z2"},
        {"Beam 1", "Beam 2", "Beam 3", "Beam 4"},
    }};
    const auto system =
        static_cast<std::size_t>(std::clamp(static_cast<int>(s.plan.coordinateSystem), 0, 2));
    const int beams = std::clamp(s.plan.beams, 1, kMaxBeams);
    std::vector<std::string> names;
    // With inertial velocity there are always six names, whatever the beam count, matching the six
    // values ValuesOf returns.
    if (s.plan.inertialVelocity) {
        // Three velocity components, then the inertial sensor's three delta velocities.
        for (int b = 0; b < 3; ++b) names.emplace_back(kNames[system][static_cast<std::size_t>(b)]);
        for (const char* n : {"dVelX", "dVelY", "dVelZ"}) names.emplace_back(n);
        return names;
    }
    for (int b = 0; b < beams; ++b) names.emplace_back(kNames[system][static_cast<std::size_t>(b)]);
    return names;
}

// Names are one-based, so 3 beams give "Beam 1" to "Beam 3", and zero or fewer beams give one
// name.
std::vector<std::string> BeamNames(int beams) {
    std::vector<std::string> names;
    for (int b = 1; b <= std::clamp(beams, 1, kMaxBeams); ++b)
        names.push_back("Beam " + std::to_string(b));
    return names;
}

// The y range comes from DisplaySpan of that input's scaling at the plan's salinity.
AxisRange AnalogRange(const OnlineSnapshot& s, int input) {
    const AnalogSpan span =
        DisplaySpan(s.analog.inputs[static_cast<std::size_t>(input)], s.plan.salinity);
    return {span.low, span.high};
}

// A negative cell becomes 0 and a cell past the end falls back to the first cell. The cells vector
// must not be empty.
const CellValues& CellOf(const OnlineSnapshot& s, int cell) {
    const auto index = static_cast<std::size_t>(std::max(cell, 0));
    return index < s.cells.size() ? s.cells[index] : s.cells.front();
}

// Only settings 1 and 3 of an input give a value, and any other setting gives no-data, so the
// chart shows a gap. The raw count is scaled with the snapshot's temperature and the plan's
// salinity.
double AnalogValue(const OnlineSnapshot& s, int input) {
    const int setting = input == 0 ? s.plan.externalInput1 : s.plan.externalInput2;
    if (setting != 1 && setting != 3) return kNoData;
    const double count = input == 0 ? s.analogIn1 : s.analogIn2;
    return s.analog.inputs[static_cast<std::size_t>(input)].ScaledValue(s.temperature,
                                                                        s.plan.salinity, count);
}

}  // namespace

// An unknown kind gives an empty title, one unnamed series and a range of -5 to 5, matching the
// single kNoData that ValuesOf returns for it.
ChartLayout LayoutOf(int kind, const OnlineSnapshot& s) {
    switch (kind) {
        case kVelocityChart:
            return {"Velocity", "m/s", "", VelocityNames(s), true, {-1, 1}, {}};
        case kAmplitudeChart:
            return {"Amplitude", "counts", "", BeamNames(s.plan.beams), true, {0, 256}, {}};
        case kSpeedDirectionChart:
            return {"Speed & Direction",
                    "Velocity (m/s)",
                    "Direction (deg)",
                    {"Velocity", "Direction"},
                    false,
                    {0, 2},
                    {0, 360}};
        case kSoundSpeedChart:
            // Single-series charts use one empty name, and Chart hides the legend when no series
            // has a name.
            return {"Sound speed", "m/s", "", {""}, false, {1450, 1550}, {}};
        case kTemperatureChart:
            return {"Temperature", "deg C", "", {""}, false, {-5, 30}, {}};
        case kPressureChart:
            return {"Pressure", "dbar", "", {""}, false, {0, 100}, {}};
        case kBatteryChart:
            return {"Battery", "Volts", "", {""}, false, {5, 20}, {}};
        case kPitchChart:
            return {"Pitch", "deg", "", {""}, false, {-45, 45}, {}};
        case kRollChart:
            return {"Roll", "deg", "", {""}, false, {-45, 45}, {}};
        case kHeadingChart:
            return {"Heading", "deg", "", {""}, false, {0, 360}, {}};
        // The left unit and range belong to input 1 and the right ones to input 2.
        case kAnalogChart:
            return {"Analog inputs",
                    s.analog.units[0],
                    s.analog.units[1],
                    {s.analog.labels[0], s.analog.labels[1]},
                    false,
                    AnalogRange(s, 0),
                    AnalogRange(s, 1)};
        case kMagnetometerChart:
            return {"Magnetometer", "counts",      "", {"CompHx", "CompHy", "CompHz"},
                    false,          {-1000, 1000}, {}};
        default:
            return {"", "", "", {""}, false, {-5, 5}, {}};
    }
}

// Everything from the first " - " is dropped, so a repeated call replaces the cell instead of
// adding another. "Velocity - Cell 2" with cell 4 gives "Velocity - Cell 5".
std::string TitleWithCell(const std::string& title, int cell) {
    const std::string base = title.substr(0, title.find(" - "));
    return base + " - Cell " + std::to_string(cell + 1);
}

// The cell matters only for velocity, amplitude and speed and direction; the other kinds read the
// whole snapshot.
std::vector<double> ValuesOf(int kind, const OnlineSnapshot& s, int cell) {
    const CellValues& values = CellOf(s, cell);
    switch (kind) {
        case kVelocityChart: {
            std::vector<double> v;
            const int components =
                s.plan.inertialVelocity ? 3 : std::clamp(s.plan.beams, 1, kMaxBeams);
            for (int b = 0; b < components; ++b)
                v.push_back(values.velocity[static_cast<std::size_t>(b)]);
            // All of inertialDeltaVelocity is appended after the three components, matching the
            // three dVel names.
            if (s.plan.inertialVelocity) {
                v.insert(v.end(), s.inertialDeltaVelocity.begin(), s.inertialDeltaVelocity.end());
            }
            return v;
        }
        case kAmplitudeChart: {
            std::vector<double> v;
            for (int b = 0; b < std::clamp(s.plan.beams, 1, kMaxBeams); ++b) {
                v.push_back(values.amplitude[static_cast<std::size_t>(b)]);
            }
            return v;
        }
        case kSpeedDirectionChart: {
            const lines::SpeedDirection sd = SpeedAndDirection(values);
            return {sd.speed, sd.direction};
        }
        case kSoundSpeedChart:
            return {s.soundSpeed};
        case kTemperatureChart:
            return {s.temperature};
        case kPressureChart:
            return {DisplayedPressure(s)};
        case kBatteryChart:
            return {s.battery};
        case kPitchChart:
            return {s.pitch};
        case kRollChart:
            return {s.roll};
        case kHeadingChart:
            return {s.heading};
        case kAnalogChart:
            return {AnalogValue(s, 0), AnalogValue(s, 1)};
        case kMagnetometerChart:
            return {double(s.magnetometer[0]), double(s.magnetometer[1]),
                    double(s.magnetometer[2])};
        default:
            // This single no-data value fills the one unnamed series that LayoutOf gives an
            // unknown kind.
            return {kNoData};
    }
}

}  // namespace hydrel::ui
