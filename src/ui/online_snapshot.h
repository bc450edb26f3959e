#pragma once
// The newest online values as the views show them: a plain copy taken from the link's record
// objects (under their locks), the configuration set and the plan, handed to the tabular view
// and the charts after every record. The views never read the link themselves.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/analog_input.h"
#include "data/coord_trans.h"
#include "data/record_framing.h"
#include "data/system_time.h"
#include "files/line_columns.h"

namespace hydrel {
class CConfig;
class CCurrentData;
class CSensorData;
class CTsConf;
}  // namespace hydrel

namespace hydrel::ui {

// Velocity (m/s) and amplitude (counts) of each beam in one cell.
struct CellValues {
    std::array<double, kMaxBeams> velocity{};
    std::array<int, kMaxBeams> amplitude{};
};

// The plan's settings that change what the views show.
struct PlanView {
    int beams = 3;  // 1 to 4
    CoordinateSystem coordinateSystem = CoordinateSystem::ENU;
    bool rawMagnetometer = false;
    bool fourHz = false;
    bool inertialVelocity = false;     // inertial output on with data format 2 or 3
    double measurementInterval = 1.0;  // s
    double salinity = 35.0;            // ppt
    int externalInput1 = 0;            // 0 none, 1-3 as planned
    int externalInput2 = 0;
};

// What the configuration set says about the instrument.
struct InstrumentView {
    std::string serialNumber;
    std::string headSerialNumber;
    std::string firmware;
    std::uint64_t recorderBytes = 0;
    std::uint16_t measurementMode = 0;  // 0: sensors only
    int analogIn1Setting = 0;           // 1 sensor record, 2 velocity record, else unused
    int analogIn2Setting = 0;
    bool hasDataLogger = false;
    int loggerId = 0;
    std::string loggerFirmware;
    std::uint16_t hardwareConfigWord = 0;
};

// The two analog inputs as the person set them up: scaling, chart labels and units, and the
// plain scale and offset of the profile chart.
struct AnalogView {
    std::array<CAnalogInput, 2> inputs;
    std::array<std::string, 2> labels{"Analog In1", "Analog In2"};
    std::array<std::string, 2> units{"counts", "counts"};
    std::array<double, 2> profileScale{1.0, 1.0};
    std::array<double, 2> profileOffset{0.0, 0.0};
};

struct OnlineSnapshot {
    PlanView plan;
    InstrumentView instrument;
    AnalogView analog;

    // Newest velocity record.
    std::vector<CellValues> cells = std::vector<CellValues>(1);
    double velocityPressure = 0.0;  // dbar
    std::uint16_t velocityAnalogIn1 = 0;
    std::uint16_t velocityAnalogIn2 = 0;
    std::array<double, 3> inertialDeltaVelocity{};

    // Newest sensor values.
    CalendarFields time;
    std::int16_t error = 0;
    std::uint8_t status = 0;
    double temperature = 0.0;  // deg C
    double pressure = 0.0;     // dbar
    double battery = 0.0;      // V
    double soundSpeed = 0.0;   // m/s
    double pitch = 0.0;        // deg
    double roll = 0.0;
    double heading = 0.0;
    std::uint16_t analogIn1 = 0;
    std::uint16_t analogIn2 = 0;
    std::array<int, 3> magnetometer{};  // raw Hx, Hy, Hz

    // Disk recording.
    bool recording = false;
    std::uint64_t recordedBytes = 0;
};

// Copies the newest values of the record objects, each under its own lock.
void TakeRecords(OnlineSnapshot& snapshot, const CCurrentData& current, const CSensorData& sensor);
// Copies the plan's settings that change what the views show.
void TakePlan(PlanView& view, const CConfig& plan);
// Copies what the views show of the configuration set.
void TakeConfiguration(OnlineSnapshot& snapshot, const CTsConf& conf);

// The pressure the views show: the velocity record's while a measurement mode is set, the
// sensor record's in sensors-only mode.
double DisplayedPressure(const OnlineSnapshot& snapshot);
// Speed (m/s) and direction (deg, 0 to 360, 0 for a zero velocity) of the first two velocity
// components of `cell`; the views show them in every coordinate system.
lines::SpeedDirection SpeedAndDirection(const CellValues& cell);

}  // namespace hydrel::ui
