/*
 * Tests `TabularBoxes`, which turns an `OnlineSnapshot` into titled boxes of labelled rows holding
 * ready-formatted strings, one per column. The helpers find a box by title (several titles end in
 * a space) and a row by label, recording a failure and returning an empty value when none matches.
 * The last full test fills the snapshot from a velocity record encoded by the instrument simulator
 * and decoded by `CCurrentData` and `CSensorData`, through `TakeConfiguration` and `TakeRecords`.
 */
#include "ui/tabular_text.h"

#include <gtest/gtest.h>

#include <string>

#include "config/ts_conf.h"
#include "data/current_data.h"
#include "data/sensor_data.h"
#include "sim/instrument_config.h"
#include "sim/record_encoder.h"

namespace hydrel::ui {
namespace {

// The pointer points into `boxes`, so it is valid only while that vector lives.
const TabularBox* Find(const std::vector<TabularBox>& boxes, const std::string& title) {
    for (const TabularBox& box : boxes) {
        if (box.title == title) return &box;
    }
    return nullptr;
}

// A copy of the box with `title` of the snapshot's table.
TabularBox BoxOf(const OnlineSnapshot& s, const std::string& title, bool xSwitch = false) {
    const auto boxes = TabularBoxes(s, xSwitch);
    const TabularBox* box = Find(boxes, title);
    if (box == nullptr) {
        ADD_FAILURE() << "no box " << title;
        return {};
    }
    // Copied because `boxes` is local and goes away on return.
    return *box;
}

TabularRow Row(const TabularBox& box, const std::string& label) {
    for (const TabularRow& row : box.rows) {
        if (row.label == label) return row;
    }
    ADD_FAILURE() << "no row " << label;
    return {};
}

// Speed is sqrt(0.1² + 0.1²) ≈ 0.1414, shown with three decimals right-aligned to width 8.
// Components 0.1 and -0.1 give a direction of 135.0.
TEST(TabularView, SpeedAndDirectionOfTheFirstTwoComponents) {
    OnlineSnapshot s;
    s.cells[0].velocity = {0.1, -0.1, 0.0, 0.0};
    const TabularBox current = BoxOf(s, "Current ");
    EXPECT_EQ(Row(current, "Speed (m/s)").values[0], "   0.141");
    EXPECT_EQ(Row(current, "Direction (deg)").values[0], " 135.0");
    EXPECT_EQ(Row(current, "Velocity (m/s)").values[0], "   0.100");
}

TEST(TabularView, ZeroVelocityPointsNorth) {
    OnlineSnapshot s;
    const TabularBox current = BoxOf(s, "Current ");
    EXPECT_EQ(Row(current, "Direction (deg)").values[0], "   0.0");
}

// Each coordinate system names its own columns. XYZ with 4 beams labels the fourth column " Z "
// again, and every row has one value per column.
TEST(TabularView, ColumnsFollowTheCoordinateSystemAndBeams) {
    struct Case {
        CoordinateSystem system;
        int beams;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {CoordinateSystem::BEAM, 3, {" Beam 1 ", " Beam 2 ", " Beam 3 "}},
        {CoordinateSystem::ENU, 3, {" East ", " North ", " Up "}},
        {CoordinateSystem::XYZ, 4, {" X ", " Y ", " Z ", " Z "}},
    };
    for (const Case& c : cases) {
        OnlineSnapshot s;
        s.plan.coordinateSystem = c.system;
        s.plan.beams = c.beams;
        const TabularBox current = BoxOf(s, "Current ");
        EXPECT_EQ(current.columnLabels, c.labels);
        EXPECT_EQ(Row(current, "Amplitude (counts)").values.size(), c.labels.size());
    }
}

// Setting 1 takes the sensor record's value, 0 shows N/A, and 2 takes the velocity record's value.
TEST(TabularView, AnalogInputsNotInUseShowNA) {
    OnlineSnapshot s;
    s.instrument.analogIn1Setting = 1;  // sensor record
    s.instrument.analogIn2Setting = 0;  // not in use
    s.analogIn1 = 32768;
    s.analogIn2 = 1000;
    const TabularBox sensors = BoxOf(s, "Sensors ");
    // 0-65535 counts scale onto 0-65535 by default.
    EXPECT_EQ(Row(sensors, "Ain1, Ain2").values[0], "32768.0, N/A");

    s.instrument.analogIn2Setting = 2;  // the velocity record's value
    s.velocityAnalogIn2 = 12;
    const TabularBox again = BoxOf(s, "Sensors ");
    EXPECT_EQ(Row(again, "Ain1, Ain2").values[0], "32768.0,  12.0");
}

// Mode 0 shows the sensor pressure and mode 20 shows the velocity record's pressure.
TEST(TabularView, PressureFromTheVelocityRecordWhenMeasuring) {
    OnlineSnapshot s;
    s.pressure = 1.0;
    s.velocityPressure = 2.0;
    s.instrument.measurementMode = 0;
    EXPECT_EQ(Row(BoxOf(s, "Sensors "), "Pressure (dBar)").values[0], "   1.000");
    s.instrument.measurementMode = 20;
    EXPECT_EQ(Row(BoxOf(s, "Sensors "), "Pressure (dBar)").values[0], "   2.000");
}

// Without a data logger there is no SD card, logger or magnetometer box. With one, the SD flags
// are read from the hardware configuration word.
TEST(TabularView, LoggerBoxesOnlyWithADataLogger) {
    OnlineSnapshot s;
    auto boxes = TabularBoxes(s, false);
    EXPECT_EQ(Find(boxes, "Marbix "), nullptr);
    EXPECT_EQ(Find(boxes, "SD card "), nullptr);
    EXPECT_EQ(Find(boxes, "Magnetometer"), nullptr);

    s.instrument.hasDataLogger = true;
    s.instrument.loggerId = 42;
    // Inserted (bit 10), ready (11), SDHC (12); revision bits 5-8 = 2 gives 'C'.
    s.instrument.hardwareConfigWord = (1 << 10) | (1 << 11) | (1 << 12) | (2 << 5) | 0x10;
    boxes = TabularBoxes(s, true);
    const TabularBox& sd = *Find(boxes, "SD card ");
    EXPECT_EQ(Row(sd, "Inserted").values[0], "YES");
    EXPECT_EQ(Row(sd, "Ready").values[0], "YES");
    EXPECT_EQ(Row(sd, "Write prot.").values[0], "NO");
    EXPECT_EQ(Row(sd, "Type").values[0], "SDHC");
    EXPECT_EQ(Row(sd, "Supported").values[0], "NO");
    const TabularBox& logger = *Find(boxes, "Marbix ");
    EXPECT_EQ(Row(logger, "Serial no").values[0], "42");
    EXPECT_EQ(Row(logger, "Hardware").values, std::vector<std::string>{"C"});
    // Without the service switch the revision is not shown.
    EXPECT_TRUE(Row(BoxOf(s, "Marbix "), "Hardware").values.empty());
}

// Raw sensor counts are scaled for display: 253 shows as 2.53 and 1735 as 173.5. Velocities 100
// and -100 give the same 0.141 m/s as 0.1 and -0.1. The serial number is right-aligned in 10
// characters.
TEST(TabularView, ValuesOfARecordDecodedFromTheInstrument) {
    // A velocity record as the simulated instrument sends it, through the program's decoders.
    CTsConf conf = sim::BuildInstrumentConfig({}, 46000.5);
    sim::SensorValues sensors;
    sensors.temperature = 253;  // 2.53 deg C
    sensors.battery = 134;
    sensors.heading = 1735;
    sim::BeamValues beams;
    beams.velocity = {100, -100, 5, 0};
    beams.amplitude = {96, 80, 75, 0};
    CalendarFields when{2025, 12, 0, 9, 18, 30, 0, 0};
    const auto record = sim::EncodeVelocityLongHeader(EncodeClock(when), sensors, 1, beams);
    CCurrentData current;
    CSensorData sensor;
    ASSERT_TRUE(current.Decode(nullptr, record.data(), record.size()));
    ASSERT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));

    OnlineSnapshot s;
    TakeConfiguration(s, conf);
    TakeRecords(s, current, sensor);
    const auto boxes = TabularBoxes(s, false);
    EXPECT_EQ(Row(*Find(boxes, "Current "), "Speed (m/s)").values[0], "   0.141");
    EXPECT_EQ(Row(*Find(boxes, "Current "), "Amplitude (counts)").values[1], " 80");
    EXPECT_EQ(Row(*Find(boxes, "Status "), "Time").values[0], "25/12/09  18:30:00");
    EXPECT_EQ(Row(*Find(boxes, "Sensors "), "Temp. (deg C)").values[0], "    2.53");
    EXPECT_EQ(Row(*Find(boxes, "Sensors "), "Heading (deg)").values[0], "173.5");
    EXPECT_EQ(Row(*Find(boxes, "System "), "Serial no").values[0],
              std::string(10 - conf.SerialNumber().size(), ' ') + conf.SerialNumber());
}

// 10 × 1024 + 5 bytes shows as 10 whole kB, but only while recording; otherwise 0.
TEST(TabularView, DiskFileSizeOnlyWhileRecording) {
    OnlineSnapshot s;
    s.recordedBytes = 10 * 1024 + 5;
    EXPECT_EQ(Row(BoxOf(s, "Status "), "Disk file (kB)").values[0], "0");
    s.recording = true;
    EXPECT_EQ(Row(BoxOf(s, "Status "), "Disk file (kB)").values[0], "10");
}

}  // namespace
}  // namespace hydrel::ui
