// The record objects follow the configuration a connect reads, so that online records are
// decoded with the instrument's analog inputs, sound speed and velocity scale.

#include <gtest/gtest.h>

#include <mutex>

#include "config/config_records.h"
#include "link/link_test_support.h"

namespace hydrel::link::test {
namespace {

TEST(ConnectRecordObjects, PreparedFromTheConfigurationReadAtConnect) {
    SimBench bench;
    bench.ConnectInCommandMode();
    CTsConf& conf = bench.link.Conf();
    conf.SetModeWord(conf.ModeWord() | config::user::kModeFixedSoundSpeed);
    conf.SetSoundSpeed(1480.0);
    conf.SetSalinity(20.0);
    conf.EncodeAnalogInputs(1, 1);
    ASSERT_TRUE(bench.link.WriteConfig()) << bench.link.ErrorText();
    ASSERT_TRUE(bench.link.Disconnect());
    // What the link holds now is only what the next connect reads back.
    conf.SetUserDefaults(conf.Type());

    bench.ConnectInCommandMode();
    const AnalogInputs analog = bench.link.Conf().DecodeAnalogInputs();
    ASSERT_NE(analog.in1, 0);
    std::lock_guard lock(bench.link.RecordLock());
    const CSensorData& sensor = bench.link.Online().Sensor();
    EXPECT_EQ(sensor.SoundSpeedMode, 1);
    EXPECT_DOUBLE_EQ(sensor.FixedSoundSpeed, bench.link.Conf().FixedSoundSpeed());
    EXPECT_DOUBLE_EQ(sensor.Salinity, 20.0);
    EXPECT_EQ(sensor.AnalogIn1Mode, analog.in1);
    EXPECT_EQ(sensor.AnalogIn2Mode, analog.in2);
    const CCurrentData& current = bench.link.Online().Current();
    EXPECT_EQ(current.AnalogIn1Mode, analog.in1);
    EXPECT_EQ(current.Beams, 3);
}

}  // namespace
}  // namespace hydrel::link::test
