// The CT sensor link against the simulated sensor: the four set-up sequences and their
// fallbacks, the averaging count as the form allows it, and the samples it then takes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/ct_sensor_setup.h"
#include "link/link_test_support.h"
#include "link/micro_cat_comm.h"
#include "sim/ct_sensor_runner.h"
#include "sim/in_process_instrument.h"

namespace hydrel::link::test {
namespace {

using Lines = std::vector<std::string>;

// Connects a CMicroCatComm link to an in-process simulated CT sensor. The link takes the host end
// of the sensor's port, the ShortSleep sleeper, a queued sink for its notifications, and device
// index 2.
struct CtBench {
    explicit CtBench(sim::CtSensorOptions options) : sensor(options) {
        link.SetPort(sensor.TakeHostEnd());
        link.SetSleeper(ShortSleep);
        link.SetMessageSink(&sink);
        link.SetDeviceIndex(2);
    }
    // Runs StartCtSensor with the given model and averaging count. An empty result means the start
    // succeeded, and any other string is the error text the tests compare against.
    std::string Start(CtSensorModel model, int average) {
        CtSensorSetup setup;
        setup.portName = "sensor";
        setup.model = model;
        setup.samplesToAverage = average;
        return StartCtSensor(link, setup);
    }
    // Copies the sensor's command log through its With accessor. The result includes STOP lines,
    // which WithoutStops removes.
    Lines Commands() {
        return sensor.With([](sim::CtSensor& s) { return s.Commands(); });
    }
    // Reads back a named setting as the sensor now holds it, so a test can see which of two tried
    // commands took effect.
    std::string Setting(const std::string& name) {
        return sensor.With([&](sim::CtSensor& s) { return s.Setting(name); });
    }

    sim::InProcessCtSensor sensor;
    QueuedMessageSink sink;
    CMicroCatComm link;
};

// The model and the firmware age of the simulated sensor decide which set-up sequence the link
// ends up with.
sim::CtSensorOptions Sensor(sim::CtModel model, bool newer) {
    sim::CtSensorOptions options;
    options.model = model;
    options.newerFirmware = newer;
    return options;
}

// The commands as the sensor saw them: the wake-up lines first, then the set-up.
Lines WithoutStops(const Lines& commands) {
    Lines out;
    // Only exact "STOP" lines are dropped, and every other command keeps its place, so the
    // expected lists below check order as well as content.
    for (const std::string& c : commands)
        if (c != "STOP") out.push_back(c);
    return out;
}

// Older firmware accepts the first FORMAT=1, so the link goes on with the older SM lines. An
// averaging count of 30 reaches the sensor as NAVG=10, and SamplesToAverage reports that same 10.
TEST(CtSensorLink, SmWithOlderFirmwareGetsTheOlderSequenceWithItsAveragingClamped) {
    CtBench bench(Sensor(sim::CtModel::kSm, false));
    ASSERT_EQ(bench.Start(CtSensorModel::kSm, 30), "");
    EXPECT_EQ(bench.link.Sequence(), CtSequence::kSmOlder);
    EXPECT_EQ(bench.link.SamplesToAverage(), 10);
    EXPECT_EQ(WithoutStops(bench.Commands()),
              (Lines{"FORMAT=1", "NAVG=10", "SAMPLENUM=0", "FORMAT=1", "REFPRESS=1", "STORETIME=N",
                     "SYNCWAIT=0", "SYNCMODE=Y", "QS"}));
    StopCtSensor(bench.link);
}

// Here the first FORMAT=1 is refused and the link switches to the newer SM lines. That sequence
// has no averaging command, so the count of 4 never shows in the log.
TEST(CtSensorLink, SmWhoseFirmwareRefusesFormatGetsTheNewerSequence) {
    CtBench bench(Sensor(sim::CtModel::kSm, true));
    ASSERT_EQ(bench.Start(CtSensorModel::kSm, 4), "");
    EXPECT_EQ(bench.link.Sequence(), CtSequence::kSmNewer);
    EXPECT_EQ(WithoutStops(bench.Commands()),
              (Lines{"FORMAT=1", "OUTPUTFORMAT=1", "REFERENCEPRESSURE=1", "OUTPUTSAL=N",
                     "OUTPUTSV=N", "SYNCMODE=Y", "QS"}));
    StopCtSensor(bench.link);
}

// The SI's older sequence passes the count through unchanged: 30 goes out as NCYCLES=30, where the
// SM had it clamped to 10.
TEST(CtSensorLink, SiWithOlderFirmware) {
    CtBench bench(Sensor(sim::CtModel::kSi, false));
    ASSERT_EQ(bench.Start(CtSensorModel::kSi, 30), "");
    EXPECT_EQ(bench.link.Sequence(), CtSequence::kSiOlder);
    EXPECT_EQ(
        WithoutStops(bench.Commands()),
        (Lines{"FORMAT=1", "NCYCLES=30", "SINGLESAMPLE=Y", "AUTORUN=Y", "FORMAT=1", "REFPRESS=1",
               "OUTPUTTIME=N", "OUTPUTBINARY=N", "OUTPUTSAL=N", "OUTPUTSV=N", "QS"}));
    StopCtSensor(bench.link);
}

// The sensor refuses OUTPUTFORMAT=4, so the link sends OUTPUTFORMAT=1 in its place and carries on.
// The setting read back afterwards shows that 1 is what the sensor holds.
TEST(CtSensorLink, SiWithNewerFirmwareFallsBackToOutputFormatOne) {
    sim::CtSensorOptions options = Sensor(sim::CtModel::kSi, true);
    options.refusesOutputFormat4 = true;
    CtBench bench(options);
    ASSERT_EQ(bench.Start(CtSensorModel::kSi, 5), "");
    EXPECT_EQ(bench.link.Sequence(), CtSequence::kSiNewer);
    EXPECT_EQ(WithoutStops(bench.Commands()),
              (Lines{"FORMAT=1", "OUTPUTEXECUTEDTAG=N", "SAMPLEMODE=1", "OUTPUTFORMAT=4",
                     "OUTPUTFORMAT=1", "OUTPUTTIME=N", "OUTPUTSAL=N", "OUTPUTSV=N", "STOREDATA=N",
                     "AUTORUN=Y", "START"}));
    EXPECT_EQ(bench.Setting("OUTPUTFORMAT"), "1");
    StopCtSensor(bench.link);
}

TEST(CtSensorLink, ARefusalLaterInTheFallbackFailsTheStart) {
    // An SI of newer firmware taken for an SM: the SM's newer set-up breaks off at its second
    // command, and nothing more is tried.
    CtBench bench(Sensor(sim::CtModel::kSi, true));
    // A failed start returns the error text and leaves acquisition stopped and the port closed.
    EXPECT_EQ(bench.Start(CtSensorModel::kSm, 4), "Unable to start device communication!");
    EXPECT_EQ(WithoutStops(bench.Commands()),
              (Lines{"FORMAT=1", "OUTPUTFORMAT=1", "REFERENCEPRESSURE=1"}));
    EXPECT_FALSE(bench.link.AcquisitionRunning());
    EXPECT_FALSE(bench.link.Port()->IsOpen());
}

// With an averaging count of 1, the test waits up to five seconds for the first notification. The
// expected lParam is 3 + 65536 * 2, which puts 2 in the upper 16 bits and 3 in the lower; the
// record read after it carries the simulated values.
TEST(CtSensorLink, SamplesArriveOnceASecondWithTheirValuesAndNotifications) {
    CtBench bench(Sensor(sim::CtModel::kSm, false));
    ASSERT_EQ(bench.Start(CtSensorModel::kSm, 1), "");
    const auto message = bench.sink.Take(std::chrono::seconds(5));
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->id, kWmAuxData);
    EXPECT_EQ(message->wParam, 0u);
    EXPECT_EQ(message->lParam, 3 + 65536 * 2);
    const CtRecord record = bench.link.Record();
    EXPECT_TRUE(record.valid);
    EXPECT_DOUBLE_EQ(record.temperature, 12.3456);
    EXPECT_DOUBLE_EQ(record.conductivity, 3.45678);
    EXPECT_EQ(FormatCtDisplay(record).conductivity, "3.45678");
    StopCtSensor(bench.link);
    // Once StopCtSensor returns, acquisition is reported as stopped.
    EXPECT_FALSE(bench.link.AcquisitionRunning());
}

// The set-up started on the current meter's port by mistake: the meter is recognised before any
// set-up line goes out, and it is left in the state it was found in.
struct MeterCase {
    // The naming lambda below turns this into the instantiated test's suffix, so each case needs a
    // unique name that is a valid identifier.
    const char* name;
    bool asleep;
    bool measuring;
    CtSensorModel model;
    // The text StartCtSensor is expected to return for this case.
    std::string_view message;
    // A measuring meter woken by the SM's break waits for confirmation, then measures on.
    protocol::Mode modeAfter;
};

// A parameterised fixture: each MeterCase runs the single test below.
class CtSensorOnTheMetersPort : public ::testing::TestWithParam<MeterCase> {};

TEST_P(CtSensorOnTheMetersPort, IsRefusedAndTheMeterKeepsItsState) {
    const MeterCase& c = GetParam();
    sim::InstrumentOptions options = QuietInstrument();
    options.asleep = c.asleep;
    options.measuring = c.measuring;
    sim::InProcessInstrument meter(options);
    // This link gets no message sink and no device index; only the returned text and the meter's
    // mode afterwards are checked.
    CMicroCatComm link;
    link.SetPort(meter.TakeHostEnd());
    link.SetSleeper(ShortSleep);
    CtSensorSetup setup;
    setup.portName = "meter";
    setup.model = c.model;
    EXPECT_EQ(StartCtSensor(link, setup), c.message);
    EXPECT_FALSE(link.AcquisitionRunning());
    // The meter's mode after the attempt shows whether the start disturbed it.
    EXPECT_EQ(meter.With([](sim::Instrument& i) { return i.CurrentMode(); }), c.modeAfter);
    // Nothing reached the meter as a command: its log holds line events only.
    for (const std::string& entry : meter.Log().Commands())
        EXPECT_TRUE(entry == "WAKE" || entry == "BREAK") << entry;
}

constexpr auto kCommand = protocol::Mode::kCommand;
constexpr auto kMeasuring = protocol::Mode::kMeasurement;

// Only the awake SI and the measuring SI expect kTextCtNoSensor; the asleep SI and all three SM
// cases expect kTextCtIsCurrentMeter. The measuring SM is the one case expected to end in
// kConfirmation.
INSTANTIATE_TEST_SUITE_P(
    States, CtSensorOnTheMetersPort,
    ::testing::Values(
        MeterCase{"AwakeSi", false, false, CtSensorModel::kSi, kTextCtNoSensor, kCommand},
        MeterCase{"AsleepSi", true, false, CtSensorModel::kSi, kTextCtIsCurrentMeter, kCommand},
        MeterCase{"MeasuringSi", false, true, CtSensorModel::kSi, kTextCtNoSensor, kMeasuring},
        MeterCase{"AwakeSm", false, false, CtSensorModel::kSm, kTextCtIsCurrentMeter, kCommand},
        MeterCase{"AsleepSm", true, false, CtSensorModel::kSm, kTextCtIsCurrentMeter, kCommand},
        MeterCase{"MeasuringSm", false, true, CtSensorModel::kSm, kTextCtIsCurrentMeter,
                  protocol::Mode::kConfirmation}),
    [](const ::testing::TestParamInfo<MeterCase>& param) { return std::string(param.param.name); });

// A default link has no port set, so the start fails when it tries to open the port, before any
// set-up.
TEST(CtSensorLink, APortThatCannotOpenIsReported) {
    CMicroCatComm link;
    CtSensorSetup setup;
    EXPECT_EQ(StartCtSensor(link, setup), "Unable to open port.");
}

}  // namespace
}  // namespace hydrel::link::test
