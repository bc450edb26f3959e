// hydrel-cli calibrate against hydrel-sim on deck: a second run after an update finds the
// instrument calibrated, a failed run offers the previous calibration back, and wrong usage is
// refused before connecting.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cli/status_sim_process.h"

namespace hydrel::cli::test {
namespace {

// The number printed after `label` in `text`; NaN when it is not there.
double NumberAfter(const std::string& text, const std::string& label) {
    const auto at = text.rfind(label);
    if (at == std::string::npos) return std::nan("");
    return std::stod(text.substr(at + label.size()));
}

TEST(CalibrateCommand, CompassUpdateLeavesNoResidualOffset) {
    // The offsets come from the extremes of the samples averaged in groups of eight. A sample
    // every 0.72 degrees keeps each group within 6 degrees of the turn, so the groups nearest
    // the extremes read them within three counts wherever the run's first sample falls; a turn a
    // second shows each run of two seconds both ends of each axis even when samples come late.
    SimulatedInstrument sim({"--hard-iron", "300,-200,0", "--turn-rate", "360", "--sensor-interval",
                             "2", "--mag-noise", "4"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun first =
        RunCli({"calibrate", "compass", "--seconds", "2", "--yes", "--port", sim.Device()});
    ASSERT_EQ(first.exitCode, kExitOk) << first.err;
    EXPECT_NE(first.out.find("Rotate the instrument slowly"), std::string::npos);
    EXPECT_NE(first.out.find("Samples = "), std::string::npos);
    EXPECT_NEAR(NumberAfter(first.out, "dX = "), 3.0, 0.06);
    EXPECT_NEAR(NumberAfter(first.out, "dY = "), -2.0, 0.06);
    EXPECT_NE(first.out.find("The instrument was updated."), std::string::npos);

    const CliRun second =
        RunCli({"calibrate", "compass", "--seconds", "2", "--port", sim.Device()});
    ASSERT_EQ(second.exitCode, kExitOk) << second.err;
    EXPECT_NEAR(NumberAfter(second.out, "dX = "), 0.0, 0.06);
    EXPECT_NEAR(NumberAfter(second.out, "dY = "), 0.0, 0.06);
    EXPECT_NE(second.out.find("The instrument was not updated."), std::string::npos)
        << "without --yes nobody answers Yes";
}

TEST(CalibrateCommand, FailedMagnetometerRunOffersThePreviousCalibrationBack) {
    // The first rotation upright instead of with the Z axis down: the orientation check stops
    // the calibration after it.
    SimulatedInstrument sim({"--turn-rate", "180", "--sensor-interval", "10"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run =
        RunCli({"calibrate", "magnetometer", "--seconds", "2", "--yes", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_NE(run.out.find("Z-axis pointing DOWN"), std::string::npos);
    EXPECT_NE(run.err.find("Instrument orientation should be\nwith the Z axis pointing DOWN."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Z-axis pointing UP"), std::string::npos) << "not taken further";
    EXPECT_NE((run.out + run.err).find("Write its previous compass calibration back?"),
              std::string::npos)
        << run.out << run.err;
}

TEST(CalibrateCommand, TemperatureUpdateMakesTheInstrumentReadTheKnownTemperature) {
    // A reading every 0.2 s: a second's collection holds several.
    SimulatedInstrument sim({"--water-temperature", "15", "--online-interval", "200"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun first = RunCli({"calibrate", "temperature", "--known", "15", "--seconds", "1",
                                 "--yes", "--port", sim.Device()});
    ASSERT_EQ(first.exitCode, kExitOk) << first.err;
    EXPECT_NEAR(NumberAfter(first.out, "Temperature  "), 15.75, 0.011);
    EXPECT_NE(first.out.find("The instrument was updated."), std::string::npos);

    const CliRun second = RunCli(
        {"calibrate", "temperature", "--known", "15", "--seconds", "1", "--port", sim.Device()});
    EXPECT_EQ(second.exitCode, kExitOk) << second.err;
    EXPECT_NEAR(NumberAfter(second.out, "Temperature  "), 15.0, 0.011);
}

TEST(CalibrateCommand, PressureOffsetMakesTheInstrumentReadTheDepth) {
    // The sensor reads 0.5 dbar too deep until its A0 word is corrected.
    SimulatedInstrument sim({"--depth", "10", "--online-interval", "50"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun first = RunCli({"calibrate", "pressure", "--depth", "10", "--seconds", "60",
                                 "--yes", "--port", sim.Device()});
    ASSERT_EQ(first.exitCode, kExitOk) << first.err;
    EXPECT_NE(first.out.find("Collecting data...              Pressure: "), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("Offset OK!"), std::string::npos);
    EXPECT_NEAR(NumberAfter(first.out, "Pressure: "), 10.0, 0.002);
    EXPECT_NE(first.out.find("The instrument was updated."), std::string::npos);

    const CliRun second = RunCli(
        {"calibrate", "pressure", "--depth", "10", "--seconds", "5", "--port", sim.Device()});
    EXPECT_EQ(second.exitCode, kExitOk) << second.err;
    EXPECT_EQ(second.out.find("10.500 dbar"), std::string::npos) << "calibrated from the start";
    EXPECT_NEAR(NumberAfter(second.out, "Pressure: "), 10.0, 0.002);
}

TEST(CalibrateCommand, ZeroPressureRunInAirSucceeds) {
    SimulatedInstrument sim({"--bench", "--online-interval", "50"});
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"calibrate", "pressure", "--zero", "--yes", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_NE(run.out.find("Successful calibration!\nDifference: "), std::string::npos)
        << run.out << run.err;
}

TEST(CalibrateCommand, WrongUsageIsRefusedBeforeConnecting) {
    EXPECT_EQ(RunCli({"calibrate", "--port", "/dev/null"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"calibrate", "gyro", "--port", "/dev/null"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"calibrate", "pressure", "--depth", "-1"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"calibrate", "temperature", "--zero"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"calibrate", "compass", "--known", "15"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"calibrate", "temperature", "--known", "99"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"calibrate", "compass", "--seconds", "0"}).exitCode, kExitUsage);
    EXPECT_EQ(RunCli({"calibrate", "--help"}).exitCode, kExitOk);
}

}  // namespace
}  // namespace hydrel::cli::test
