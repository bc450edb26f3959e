// hydrel-cli firmware, ports and imm-impedance end to end against hydrel-sim on a
// pseudo-terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/status_sim_process.h"
#include "data/crc16.h"

namespace hydrel::cli::test {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A firmware file named `name` in the temporary folder: an image and its CRC word.
std::filesystem::path WriteFirmware(const std::string& name, bool damaged) {
    // The image is 20000 bytes of i * 131 kept to its low 8 bits (0, 131, 6, 137, ...). Its
    // Crc16Xmodem word follows, low byte first, making a 20002-byte file.
    std::vector<std::uint8_t> bytes(20000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131);
    const std::uint16_t crc = Crc16Xmodem(bytes.data(), bytes.size());
    bytes.push_back(static_cast<std::uint8_t>(crc));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    // The bit is flipped after the CRC was computed, so a damaged file's stored CRC no longer
    // matches its image.
    if (damaged) bytes[100] ^= 1;
    const auto folder =
        std::filesystem::temp_directory_path() / ("hydrel_cli_fw_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(FirmwareCommand, UpgradesTheInstrument) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    const auto file = WriteFirmware("HYDREL_337.bin", false);
    const CliRun run = RunCli({"firmware", file.string(), "--port", sim.Device(), "--yes"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.out, "Firmware upgraded from")) << run.out;
    EXPECT_TRUE(Has(run.err, "Successful firmware upgrade!")) << run.err;
    std::filesystem::remove_all(file.parent_path());
}

TEST(FirmwareCommand, RefusesADamagedFile) {
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    const auto file = WriteFirmware("HYDREL_337.bin", true);
    const CliRun run = RunCli({"firmware", file.string(), "--port", sim.Device(), "--yes"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "CRC checksum differs!")) << run.err;
    EXPECT_TRUE(Has(run.err, "Invalid or corrupted file.")) << run.err;
    // Shown once: the upgrade's own message is not repeated as the command's error.
    EXPECT_EQ(run.err.find("Invalid or corrupted file."),
              run.err.rfind("Invalid or corrupted file."))
        << run.err;
    std::filesystem::remove_all(file.parent_path());
}

TEST(FirmwareCommand, AMissingFileFailsBeforeTheEraseQuestion) {
    // The missing file must be reported before anything about erasing is printed, so no erase
    // question is asked for it.
    const CliRun run = RunCli({"firmware", "/nonexistent.bin", "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "hydrel-cli: /nonexistent.bin\nhydrel-cli: File not found.\n"))
        << run.err;
    EXPECT_FALSE(Has(run.err, "erased")) << run.err;
}

TEST(FirmwareCommand, ASecondRunCompletesAnUpgradeLeftInTheBootLoader) {
    // The simulator starts in its boot loader. The upgrade must succeed without any SetCommandMode
    // failure being reported, and the status command afterwards must find the instrument ready.
    SimulatedInstrument sim({"--boot-loader"});
    ASSERT_FALSE(sim.Device().empty());
    const auto file = WriteFirmware("HYDREL_337.bin", false);
    const CliRun run = RunCli({"firmware", file.string(), "--port", sim.Device(), "--yes"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_TRUE(Has(run.err, "the instrument waits in its boot loader")) << run.err;
    EXPECT_FALSE(Has(run.err, "(SetCommandMode)")) << run.err;
    // Booted: the instrument answers in command mode again.
    const CliRun status = RunCli({"status", "--port", sim.Device()});
    EXPECT_EQ(status.exitCode, kExitOk) << status.err;
    std::filesystem::remove_all(file.parent_path());
}

TEST(FirmwareCommand, NeedsAFile) {
    const CliRun run = RunCli({"firmware", "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, kExitUsage);
}

TEST(FirmwareCommand, RefusesARateTheInstrumentHasNoCodeFor) {
    // The file does not exist and the port is /dev/null, yet a usage error is expected. The rate
    // is therefore checked before the file or the port.
    const CliRun run =
        RunCli({"firmware", "HYDREL_337.bin", "--rate", "12345", "--port", "/dev/null"});
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_TRUE(Has(run.err, "--rate 12345: not a line speed of the instrument")) << run.err;
}

TEST(PortsCommand, ListsAndExits) {
    const CliRun run = RunCli({"ports"});
    EXPECT_EQ(run.exitCode, kExitOk);
    // The listed ports are not checked; only the driver line must appear.
    EXPECT_TRUE(Has(run.out, "High-rate adapter driver: ")) << run.out;
}

TEST(ImmImpedanceCommand, AnInstrumentWithoutModemRefuses) {
    // A simulator started without options has no inductive modem. stderr must name the failed
    // command and give that reason.
    SimulatedInstrument sim;
    ASSERT_FALSE(sim.Device().empty());
    const CliRun run = RunCli({"imm-impedance", "--port", sim.Device()});
    EXPECT_EQ(run.exitCode, kExitFailure);
    EXPECT_TRUE(Has(run.err, "(GetIMMImpedance)")) << run.err;
    EXPECT_TRUE(Has(run.err, "the instrument has no inductive modem")) << run.err;
}

}  // namespace
}  // namespace hydrel::cli::test
