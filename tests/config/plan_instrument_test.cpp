// The plan written into an instrument's user configuration record and read back from one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string_view>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"

namespace hydrel {
namespace {

using namespace plan;
namespace user = config::user;
namespace hw = config::hw;

// A connected deep-water Hydrel: logger HYQ..., head with a 'K' as third serial character.
CTsConf HydrelConf(std::string_view firmware = "3.20", bool immHardware = false,
                   std::string_view serial = "HYQ1234") {
    // The hardware record is zeroed and given its header, serial, firmware and config word.
    // StoreChecksum runs after the last write so the checksum covers the final content, and
    // Classify runs after the head defaults so both records are in place when the instrument type
    // is decided.
    CTsConf conf;
    config::HardwareRecord& record = conf.Hardware();
    record.fill(0);
    config::WriteRecordHeader(record.data(), config::kHardwareId, config::kHardwareBytes);
    // The serial is copied up to the field width and no further.
    std::memcpy(record.data() + hw::kSerial, serial.data(),
                std::min(serial.size(), hw::kSerialWidth));
    std::memcpy(record.data() + hw::kFirmware, firmware.data(), hw::kFirmwareWidth);
    WriteU16(record.data() + hw::kConfigWord, immHardware ? hw::kImmFitted : 0);
    StoreChecksum(record.data(), record.size());
    conf.SetHeadDefaults("AAK0001", 2000, 3);
    conf.Classify();
    return conf;
}

// The exported values are those of a default plan. For example, the compass update rate equals the
// 600 s measurement interval, and the diagnostics interval is 720 minutes, that is 43200 s.
TEST(PlanInstrument, DefaultPlanExportsItsTimingAndSettings) {
    CConfig plan;
    plan.Set(kDeploymentName, "DEEP01");
    plan.Set(kComments, "Mooring A");
    CTsConf conf = HydrelConf();
    plan.ExportToInstrument(conf);
    EXPECT_EQ(conf.Type(), InstrumentType::Hydrel);
    EXPECT_EQ(conf.MeasurementInterval(), 600);
    EXPECT_EQ(conf.AverageInterval(), 60);
    EXPECT_EQ(conf.CompassUpdateRate(), 600);
    EXPECT_EQ(conf.TimingControl(), 0);  // HIGH, not continuous, timing mode flag set
    EXPECT_EQ(conf.ModeWord(), user::kModeBit5 | user::kModeDiagnostics);
    EXPECT_EQ(conf.FixedSoundSpeedWord(), 16657);  // rounded(1525 * 16384 / 1500)
    EXPECT_EQ(conf.SalinityWord(), 350);
    EXPECT_EQ(conf.DiagnosticsInterval(), 43200u);
    EXPECT_EQ(conf.DiagnosticsSamples(), 20);
    EXPECT_EQ(conf.WrapMode(), 0);
    EXPECT_EQ(conf.AnalogInputWord(), 0);
    EXPECT_EQ(conf.ModeTestWord(), 0);
    EXPECT_EQ(conf.Cells(), 1);
    EXPECT_EQ(conf.CellSize(), 32);
    EXPECT_EQ(conf.DiagnosticsCell(), 1);
    EXPECT_EQ(conf.DiagnosticsPings(), 20);
    EXPECT_EQ(conf.CoordinateSystem(), 0);
    EXPECT_EQ(conf.T1(), 125);
    EXPECT_EQ(conf.T2(), 55);
    EXPECT_EQ(conf.T3(), 32);
    EXPECT_EQ(conf.T4(), 437);
    EXPECT_EQ(conf.T5(), 512);
    EXPECT_EQ(conf.Pings(), 1);
    EXPECT_EQ(conf.Beams(), 3);
    EXPECT_EQ(conf.WaveWord(), 42);
    EXPECT_EQ(conf.AssumedDuration(), 30);
    EXPECT_EQ(conf.DeploymentName(), "DEEP01");
    EXPECT_EQ(conf.Comments(), "Mooring A");
    EXPECT_NEAR(conf.DeploymentDate(), plan.Get(kDeploymentStart), 1.0 / 86400);
    // Words the plan does not own keep the record defaults.
    EXPECT_EQ(conf.MeasurementMode(), user::kMeasurementFromPlanning);
}

// kTimingModeFlag is cleared after Recompute, so the cleared value is the one exported, and
// TimingControl gains kTimingModeClear.
TEST(PlanInstrument, OptionsSetTheirBits) {
    CConfig plan;
    plan.Set(kPowerLevel, 3);
    plan.Set(kMeasurementInterval, 60);
    plan.Set(kAverageInterval, 60);
    plan.Set(kDiagnostics, 0);
    plan.Set(kFixedSoundSpeed, 1);
    plan.Set(kRawMagnetometer, 1);
    plan.Set(kOutputPower, 1);
    plan.Set(kInput1, 1);
    plan.Set(kInput2, 1);
    plan.Set(kSerialCt, 1);
    plan.Set(kSondeOnInput3, 1);
    plan.Set(kModelFlag, 1);
    plan.Set(kWrapMode, 1);
    plan.Set(kCoordinateSystem, 2);
    plan.Recompute();
    plan.Set(kTimingModeFlag, 0);
    CTsConf conf = HydrelConf();
    plan.ExportToInstrument(conf);
    EXPECT_EQ(conf.TimingControl(), 0x60 | user::kProfileContinuous | user::kTimingModeClear);
    EXPECT_EQ(conf.ModeWord(), user::kModeBit5 | user::kModeFixedSoundSpeed |
                                   user::kModeRawMagnetometer | user::kModeOutputPower |
                                   user::kModeSerialCt);
    EXPECT_EQ(conf.AnalogInputWord(), 0x0021);
    EXPECT_EQ(conf.ModeTestWord(), user::kTestSondeMs5 | user::kTestModelFlag);
    EXPECT_EQ(conf.WrapMode(), 1);
    EXPECT_EQ(conf.CoordinateSystem(), 2);
}

// The values are chosen to show what the record stores exactly and what it rounds. Recompute must
// first accept the plan as valid.
TEST(PlanInstrument, ExportAndImportReproduceThePlan) {
    CConfig plan;
    plan.Set(kMeasurementInterval, 900);
    plan.Set(kAverageInterval, 120);
    plan.Set(kCompassUpdateRate, 300);
    plan.Set(kPowerLevel, 2);
    plan.Set(kFixedSoundSpeed, 1);
    plan.Set(kSoundSpeed, 1490.4);
    plan.Set(kSalinity, 34.96);
    plan.Set(kDiagnosticsInterval, 1800);
    plan.Set(kDiagnosticsSamples, 30);
    plan.Set(kWrapMode, 1);
    plan.Set(kInput1, 1);
    plan.Set(kOutputPower, 1);
    plan.Set(kCoordinateSystem, 1);
    plan.Set(kAssumedDuration, 45.7);
    plan.Set(kAutomaticLoad, 0);
    plan.Set(kMeasurementLoad, 50);
    ASSERT_EQ(plan.Recompute(), kPlanValid);

    CTsConf conf = HydrelConf();
    plan.ExportToInstrument(conf);
    CConfig back;
    // The second argument becomes kHardwareMode of the imported plan.
    EXPECT_EQ(back.ImportFromInstrument(conf, 0), 0);
    EXPECT_EQ(back.Get(kImported), 1);
    EXPECT_EQ(back.Get(kHardwareMode), 0);
    for (const U16Field field :
         {kMeasurementInterval, kAverageInterval, kCompassUpdateRate, kDiagnosticsSamples,
          kWrapMode, kT1, kT2, kT3, kT4, kT5, kPings, kBeams, kDiagnosticsCell, kDiagnosticsPings,
          kMeasurementLoad, kWaveWord}) {
        EXPECT_EQ(back.Get(field), plan.Get(field)) << field.offset;
    }
    for (const I32Field field :
         {kPowerLevel, kFixedSoundSpeed, kDiagnosticsInterval, kInput1, kInput2, kOutputPower,
          kCoordinateSystem, kSerialCt, kRawMagnetometer, kProfileContinuous, kTimingModeFlag}) {
        EXPECT_EQ(back.Get(field), plan.Get(field)) << field.offset;
    }
    EXPECT_EQ(back.Get(kDiagnostics), 1);
    // Sound speed comes back in whole metres per second (1490.4 becomes 1490). Salinity comes back
    // in tenths (34.96 × 10 = 349.6, which rounds to 350, that is 35.0). The assumed duration
    // comes back in whole days (45.7 becomes 45).
    EXPECT_EQ(back.Get(kSoundSpeed), 1490.0);
    EXPECT_NEAR(back.Get(kSalinity), 35.0, 1e-12);
    EXPECT_EQ(back.Get(kAssumedDuration), 45.0);
    // The plan never set blanking or cell size, and the frequency is the 2000 given to
    // SetHeadDefaults, in hertz.
    EXPECT_EQ(back.Get(kBlanking), 50.0);
    EXPECT_EQ(back.Get(kAutomaticLoad), 0);
    EXPECT_EQ(back.Get(kCellSize), 0.75);
    EXPECT_EQ(back.Frequency(), 2000000.0);
}

// The modem is fitted in both records. The firmware 3.20 record receives no modem bits or device
// id, while the supporting record receives all of them, and importing it gives them back.
TEST(PlanInstrument, InductiveModemTravelsOnlyWhenTheInstrumentSupportsIt) {
    CConfig plan;
    plan.Set(kImmEnabled, 1);
    plan.Set(kImmLowPower, 1);
    plan.Set(kImmAscii, 1);
    plan.Set(kImmDeviceId, 7);
    plan.Recompute();

    CTsConf old = HydrelConf("3.20", true);
    plan.ExportToInstrument(old);
    EXPECT_EQ(old.ModeTestWord(), 0);
    EXPECT_EQ(old.ImmDeviceId(), 0);

    CTsConf modem = HydrelConf("3340", true);  // firmware 3.40 with the modem fitted
    ASSERT_TRUE(modem.SupportsImm());
    plan.ExportToInstrument(modem);
    EXPECT_EQ(modem.ModeTestWord(),
              user::kTestImmEnabled | user::kTestImmLowPower | user::kTestImmAscii);
    EXPECT_EQ(modem.ImmDeviceId(), 7);

    CConfig back;
    back.ImportFromInstrument(modem, 0);
    EXPECT_EQ(back.Get(kImmEnabled), 1);
    EXPECT_EQ(back.Get(kImmLowPower), 1);
    EXPECT_EQ(back.Get(kImmAscii), 1);
    EXPECT_EQ(back.Get(kImmDeviceId), 7);
}

// Importing with T5 at 128 turns on 4 Hz mode, and an assumed duration of 0 comes back as 30 days.
TEST(PlanInstrument, ImportReadsTheFourHzModeAndTheHeadFrequency) {
    CTsConf conf = HydrelConf();
    conf.SetUserDefaults(InstrumentType::Hydrel);
    conf.SetT5(128);
    conf.SetHeadFrequency(200);  // stored by older heads for 190 kHz
    conf.SetAssumedDuration(0);
    CConfig plan;
    EXPECT_EQ(plan.ImportFromInstrument(conf, 1), 1);
    EXPECT_EQ(plan.Get(kFourHzMode), 1);
    EXPECT_EQ(plan.Get(kBurstValue), 128.0);
    EXPECT_EQ(plan.Frequency(), 190000.0);
    EXPECT_EQ(plan.Get(kAssumedDuration), 30.0);
    EXPECT_EQ(plan.Get(kHardwareMode), 1);
}

// The plan takes the smaller of the head's 3 beams and the record's 2. With beams and both
// intervals at zero, the derived energy and precision must still be finite numbers.
TEST(PlanInstrument, BeamsAreTheSmallerOfHeadAndRecordAndZeroIsSafe) {
    CTsConf conf = HydrelConf();
    conf.SetUserDefaults(InstrumentType::Hydrel);
    conf.SetBeams(2);
    CConfig plan;
    plan.ImportFromInstrument(conf, 0);
    EXPECT_EQ(plan.Get(kHeadBeams), 3);
    EXPECT_EQ(plan.Get(kBeams), 2);

    conf.SetBeams(0);
    conf.SetMeasurementInterval(0);
    conf.SetAverageInterval(0);
    CConfig zero;
    zero.ImportFromInstrument(conf, 0);
    EXPECT_EQ(zero.Get(kBeams), 0);
    EXPECT_TRUE(std::isfinite(zero.Get(kEnergy)));
    EXPECT_TRUE(std::isfinite(zero.Get(kHorizontalPrecision)));
}

// The serial marks the plan with the VX9SR and variant flags, and the plan reports the Cirrova
// type.
TEST(PlanInstrument, Vx9srLoggersAreMarkedAndNotChecked) {
    CTsConf conf = HydrelConf("3.20", false, "VX9SR001");
    conf.SetUserDefaults(conf.Type());
    CConfig plan;
    plan.ImportFromInstrument(conf, 0);
    EXPECT_EQ(plan.Get(kVx9srSerial), 1);
    EXPECT_EQ(plan.Get(kVariantA), 1);
    EXPECT_EQ(plan.Type(), InstrumentType::Cirrova);
}

}  // namespace
}  // namespace hydrel
