/*
 * Copies decoded record values, the deployment plan and the instrument configuration into the
 * plain snapshot structures the views read. TakeRecords reads the velocity decoder first and then
 * the sensor decoder, each under its own guard. It clamps the counts so the snapshot's arrays stay
 * in range. TakePlan and TakeConfiguration fill the plan and instrument parts. DisplayedPressure
 * and SpeedAndDirection derive shown values from a filled snapshot.
 */
#include "ui/online_snapshot.h"

#include <algorithm>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/current_data.h"
#include "data/sensor_data.h"

namespace hydrel::ui {

namespace {

// Bit 4 of the hardware configuration word: the instrument records through a data logger
// (memory card), on the current meters with firmware above 3.1.
constexpr std::uint16_t kDataLoggerBit = 0x10;
constexpr double kFirstLoggerFirmware = 3.1;

// Requires a type from 0 to 3, firmware strictly greater than 3.1, and the bit set. For example,
// type 2 with firmware 3.2 and config word 0x13 passes, since 0x13 & 0x10 is 0x10. Firmware of
// exactly 3.1 fails even with the bit set.
bool HasDataLogger(const CTsConf& conf) {
    const auto type = static_cast<int>(conf.Type());
    return type >= 0 && type <= 3 && conf.FirmwareVersion() > kFirstLoggerFirmware &&
           (conf.HardwareConfigWord() & kDataLoggerBit) != 0;
}

}  // namespace

void TakeRecords(OnlineSnapshot& snapshot, const CCurrentData& current, const CSensorData& sensor) {
    {
        // The velocity guard lives only inside this block, so it is released before the sensor
        // guard is taken and the two are never held together.
        auto lock = current.Guard();
        // Cells are clamped to at least 1, so the table always has one row. Beam slots from the
        // record's beam count up to kMaxBeams are zeroed, so an earlier record with more beams
        // leaves no stale values.
        const int cells = std::clamp(current.RecordCells, 1, kMaxCells);
        const int beams = std::clamp(current.RecordBeams, 0, kMaxBeams);
        snapshot.cells.resize(static_cast<std::size_t>(cells));
        for (int cell = 0; cell < cells; ++cell) {
            CellValues& values = snapshot.cells[static_cast<std::size_t>(cell)];
            for (int beam = 0; beam < kMaxBeams; ++beam) {
                const auto b = static_cast<std::size_t>(beam);
                values.velocity[b] = beam < beams ? current.Velocity(beam, cell) : 0.0;
                values.amplitude[b] = beam < beams ? current.Amplitude(beam, cell) : 0;
            }
        }
        snapshot.velocityPressure = current.Pressure;
        snapshot.velocityAnalogIn1 = current.AnalogIn1;
        snapshot.velocityAnalogIn2 = current.AnalogIn2;
    }
    auto lock = sensor.Guard();
    snapshot.time = sensor.Time;
    snapshot.error = sensor.Error;
    snapshot.status = sensor.Status;
    snapshot.temperature = sensor.Temperature;
    snapshot.pressure = sensor.Pressure;
    snapshot.battery = sensor.Battery;
    snapshot.soundSpeed = sensor.SoundSpeed;
    snapshot.pitch = sensor.Pitch;
    snapshot.roll = sensor.Roll;
    snapshot.heading = sensor.Heading;
    snapshot.analogIn1 = sensor.AnalogIn1;
    snapshot.analogIn2 = sensor.AnalogIn2;
    snapshot.magnetometer = {sensor.RawX, sensor.RawY, sensor.RawZ};
}

void TakePlan(PlanView& view, const CConfig& plan) {
    // An out-of-range plan value is pulled into range: the beam count to 1..kMaxBeams, and the
    // coordinate system to 0..BEAM, so -1 becomes 0.
    view.beams = std::clamp(static_cast<int>(plan.Get(plan::kBeams)), 1, kMaxBeams);
    view.coordinateSystem = static_cast<CoordinateSystem>(
        std::clamp(plan.Get(plan::kCoordinateSystem), 0, static_cast<int>(CoordinateSystem::BEAM)));
    view.rawMagnetometer = plan.IsOn(plan::kRawMagnetometer);
    view.fourHz = plan.IsOn(plan::kFourHzMode);
    // A zero or negative interval shows as 1.
    view.measurementInterval = std::max(1, static_cast<int>(plan.Get(plan::kMeasurementInterval)));
    view.salinity = plan.Get(plan::kSalinity);
    view.externalInput1 = plan.Get(plan::kInput1);
    view.externalInput2 = plan.Get(plan::kInput2);
}

void TakeConfiguration(OnlineSnapshot& snapshot, const CTsConf& conf) {
    InstrumentView& view = snapshot.instrument;
    view.serialNumber = conf.SerialNumber();
    view.headSerialNumber = conf.HeadSerialNumber();
    view.firmware = conf.FirmwareText();
    view.recorderBytes = conf.RecorderBytes();
    view.measurementMode = conf.MeasurementMode();
    const AnalogInputs inputs = conf.DecodeAnalogInputs();
    view.analogIn1Setting = inputs.in1;
    view.analogIn2Setting = inputs.in2;
    view.hasDataLogger = HasDataLogger(conf);
    view.loggerId = conf.LoggerBoardId();
    view.loggerFirmware = conf.LoggerFirmwareText();
    view.hardwareConfigWord = conf.HardwareConfigWord();
}

double DisplayedPressure(const OnlineSnapshot& snapshot) {
    // A nonzero measurement mode takes the pressure from the velocity record. Mode 0 takes it from
    // the sensor record.
    return snapshot.instrument.measurementMode != 0 ? snapshot.velocityPressure : snapshot.pressure;
}

lines::SpeedDirection SpeedAndDirection(const CellValues& cell) {
    // Uses only the cell's first two velocity slots, passed as ENU components.
    return lines::ComputeSpeedDirection(cell.velocity[0], cell.velocity[1], CoordinateSystem::ENU);
}

}  // namespace hydrel::ui
