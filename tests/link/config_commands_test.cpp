// Configuration records and status words against the simulated instrument, and the record
// checks on crafted replies.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "link/link_errors.h"
#include "link/link_test_support.h"
#include "sim/instrument_config.h"

namespace hydrel::link::test {
namespace {

namespace fs = std::filesystem;

// The configuration the simulated instrument starts with.
CTsConf FactoryConfig() { return sim::BuildInstrumentConfig(QuietInstrument(), 45000.0); }

// Builds a Bytes from any record with begin() and end(), so a test can alter single bytes of a
// record (a header, a checksum) and serve the result as a peer's reply.
Bytes RecordBytes(const auto& record) { return Bytes(record.begin(), record.end()); }

// A folder of its own for each test, removed afterwards.
struct TempFolder {
    // The folder name joins gtest's random seed with the current test's name, so each test gets a
    // folder of its own; create_directories does not fail if the folder is already there.
    TempFolder() {
        path = fs::temp_directory_path() /
               ("hydrel-link-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(path);
    }
    // The error_code overload of remove_all reports a failure in the code instead of throwing, so
    // a folder that cannot be deleted never throws from the destructor.
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // Writes the bytes as a binary file in the folder and returns its path; the stream is a
    // temporary, so it is closed and the file is complete before the path is returned.
    fs::path Write(const std::string& name, const Bytes& bytes) const {
        const fs::path file = path / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        return file;
    }
    fs::path path;
};

// WriteConfig must send both CC and GC, and the user record the simulated instrument then holds
// must equal the link's byte for byte.
TEST(WriteConfig, WritesAndReadsBack) {
    SimBench bench;
    bench.ConnectInCommandMode();
    bench.link.Conf().SetMeasurementInterval(1200);
    bench.link.Conf().SetAverageInterval(600);
    ASSERT_TRUE(bench.link.WriteConfig()) << bench.link.ErrorText();
    EXPECT_TRUE(bench.Sent("CC"));
    EXPECT_TRUE(bench.Sent("GC"));
    // With runs the lambda on the simulated instrument and returns its result, here the
    // instrument's configuration.
    const CTsConf held = bench.instrument.With([](sim::Instrument& i) { return i.Config(); });
    EXPECT_EQ(held.MeasurementInterval(), 1200);
    EXPECT_EQ(held.User(), bench.link.Conf().User());
}

// The simulated instrument refuses two cells. The error text joins the command name, the
// instrument's numbered reason fetched with GE and a hint, and the same text is shown once as a
// message.
TEST(WriteConfig, ARefusedConfigurationCarriesTheInstrumentsReason) {
    SimBench bench;
    bench.ConnectInCommandMode();
    bench.link.Conf().SetCells(2);
    EXPECT_FALSE(bench.link.WriteConfig());
    EXPECT_EQ(bench.link.ErrorCode(), kErrConfigurationInvalid);
    const std::string text =
        "Command failed! (WriteConfig)\r[17] Maximum number of cells exceeded.\r\rThe "
        "configuration may be invalid.\rPlease check your configuration parameters.";
    EXPECT_EQ(bench.link.ErrorText(), text);
    EXPECT_EQ(bench.ui.MessageTexts(), (std::vector<std::string>{text}));
    EXPECT_TRUE(bench.Sent("GE"));
}

// With the hardware record's revision word set to 1, the same refused write gets an extra hint
// about the clock battery at the end of the text.
TEST(WriteConfig, AWeakClockBatteryIsHinted) {
    SimBench bench;
    bench.ConnectInCommandMode();
    WriteU16(bench.link.Conf().Hardware().data() + config::hw::kRevision, 1);
    bench.link.Conf().SetCells(2);
    EXPECT_FALSE(bench.link.WriteConfig());
    EXPECT_TRUE(bench.link.ErrorText().ends_with(
        "\r\rThis could also be due to a low RTC battery condition.\rPlease recharge for 12 "
        "hours."));
}

// The interval is changed only in the link's copy, so the record read back cannot match it and
// ReadConfig fails with kErrReadBackDiffers.
TEST(ReadConfig, ReportsADifferenceFromWhatWasWritten) {
    SimBench bench;
    bench.ConnectInCommandMode();
    bench.link.Conf().SetMeasurementInterval(1234);  // not written
    EXPECT_FALSE(bench.link.ReadConfig());
    EXPECT_EQ(bench.link.ErrorCode(), kErrReadBackDiffers);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (ReadConfig)\rConfiguration check failed.\rData read back "
              "differs.");
}

// The peer replies to GC with the user record, its word at offset 2 set to 255, followed by an
// acknowledge, and ReadConfig refuses the header without reading further.
TEST(ReadConfig, RefusesARecordOfTheWrongSize) {
    PeerBench bench;
    CTsConf conf = FactoryConfig();
    Bytes user = RecordBytes(conf.User());
    WriteU16(user.data() + 2, 255);
    bench.peer.On(B("GC"), Cat(user, Ack()));
    bench.peer.Start();
    EXPECT_FALSE(bench.link.ReadConfig());
    EXPECT_EQ(bench.link.ErrorCode(), kErrInvalidHeader);
    EXPECT_EQ(bench.link.ErrorText(), "Command failed! (ReadConfig)\rInvalid data header.");
}

// In data retrieval mode ReadConfig fails on the mode check alone: the peer receives no byte at
// all.
TEST(ReadConfig, RefusesOutsideCommandModeWithoutSending) {
    PeerBench bench;
    bench.peer.Start();
    bench.link.SetMode(kModeDataRetrieval);
    EXPECT_FALSE(bench.link.ReadConfig());
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotCommandMode);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (ReadConfig)\rInstrument not in command mode.");
    EXPECT_TRUE(bench.peer.Received().empty());
}

// The head record follows the hardware record in the set, so this offset hits the head's checksum.
// With checks off the head is still taken, and the comparison leaves out the head's last two
// bytes.
TEST(ReadAllConfig, TakesAHeadWithABadChecksumWhenNotVerifying) {
    PeerBench bench;
    CTsConf conf = FactoryConfig();
    Bytes set = RecordBytes(conf.ConfigSet());
    set[config::kHardwareBytes + config::head::kChecksum] ^= 0x55;
    bench.peer.On(B("GA"), Cat(set, Ack()));
    bench.peer.Start();
    bench.link.Conf().SetVerifyChecksums(false);
    ASSERT_TRUE(bench.link.ReadAllConfig()) << bench.link.ErrorText();
    EXPECT_EQ(bench.link.Conf().HeadSerialNumber(), "DWL 1043");
    EXPECT_TRUE(
        std::equal(conf.Head().begin(), conf.Head().end() - 2, bench.link.Conf().Head().begin()));
    EXPECT_TRUE(bench.link.ConfigLoaded());
}

// Checks stay on here, so the same corrupted head fails. The peer's GE reply supplies reason 204,
// shown in brackets; the hardware record read before the head is kept, but the configuration does
// not count as loaded.
TEST(ReadAllConfig, ABadHeadChecksumFailsWithTheInstrumentsReason) {
    PeerBench bench;
    CTsConf conf = FactoryConfig();
    Bytes set = RecordBytes(conf.ConfigSet());
    set[config::kHardwareBytes + config::head::kChecksum] ^= 0x55;
    bench.peer.On(B("GA"), Cat(set, Ack()));
    bench.peer.On(B("GE"), Bytes{204, 0, 0x06, 0x06});
    bench.peer.Start();
    EXPECT_FALSE(bench.link.ReadAllConfig());
    EXPECT_EQ(bench.link.ErrorCode(), kErrChecksum);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (ReadAllConfig)\r[204] Invalid checksum in head file.\rChecksum "
              "error. ");
    EXPECT_FALSE(bench.link.ConfigLoaded());
    // The hardware record before the failing one was taken.
    EXPECT_EQ(bench.link.Conf().Hardware(), conf.Hardware());
}

// The second byte of a record holds its id (the file test below checks kUserId there), so
// overwriting it in the hardware record makes the whole set an invalid header.
TEST(ReadAllConfig, AMissingHardwareHeaderIsAnInvalidHeader) {
    PeerBench bench;
    Bytes set = RecordBytes(FactoryConfig().ConfigSet());
    set[1] = 0x06;
    bench.peer.On(B("GA"), Cat(set, Ack()));
    bench.peer.Start();
    EXPECT_FALSE(bench.link.ReadAllConfig());
    EXPECT_EQ(bench.link.ErrorText(), "Command failed! (ReadAllConfig)\rInvalid data header.");
}

// The simulated instrument reports a battery of 13400 and an offset of -10000. A new offset reads
// back at once, and reading the head and production records raises no message.
TEST(StatusWords, ReadBatteryPressureOffsetAndHeadRecord) {
    SimBench bench;
    bench.ConnectInCommandMode();
    EXPECT_EQ(bench.link.GetBattery(), 13400);
    EXPECT_EQ(bench.link.GetPressOffset(), -10000);
    EXPECT_TRUE(bench.link.SetPressOffset(-9950));
    EXPECT_EQ(bench.link.GetPressOffset(), -9950);
    EXPECT_EQ(bench.link.GetConfErr(), 0);
    EXPECT_TRUE(bench.link.ReadHeadConfig(true)) << bench.link.ErrorText();
    EXPECT_TRUE(bench.link.ReadProdConfig()) << bench.link.ErrorText();
    EXPECT_TRUE(bench.ui.Messages().empty());
}

// GetCRC works only in command or firmware upgrade mode. It zeroes its output even when it refuses
// (1 becomes 0) and sends no command.
TEST(GetCRC, RefusesInCommandModeWithoutSending) {
    SimBench bench;
    bench.ConnectInCommandMode();
    const auto before = bench.Commands().size();
    std::uint16_t crc = 1;
    EXPECT_FALSE(bench.link.GetCRC(&crc));
    EXPECT_EQ(crc, 0);
    EXPECT_EQ(bench.link.ErrorCode(), kErrNotCommandOrUpgradeMode);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (GetCRC)\rInstrument not in command or firmware upgrade mode.");
    EXPECT_EQ(bench.Commands().size(), before);
}

// A 225-byte file has an odd length, so it is refused as corrupted before anything is sent, and
// the error text is also shown as a message.
TEST(WriteHeadConfig, RefusesAFileOfAnOddLength) {
    SimBench bench;
    bench.ConnectInCommandMode();
    TempFolder folder;
    const fs::path file = folder.Write("head.bin", Bytes(225, 0));
    EXPECT_FALSE(bench.link.WriteHeadConfig(file, false));
    EXPECT_EQ(bench.link.ErrorCode(), kErrCorruptedFile);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (WriteHeadConfig:1)\rInvalid or corrupted file.");
    EXPECT_EQ(bench.ui.MessageTexts(), (std::vector<std::string>{bench.link.ErrorText()}));
}

// A missing file is named in full in the error text, between the command name and "File not
// found.".
TEST(WriteHeadConfig, NamesAMissingFile) {
    SimBench bench;
    bench.ConnectInCommandMode();
    TempFolder folder;
    const fs::path file = folder.path / "none.bin";
    EXPECT_FALSE(bench.link.WriteHeadConfig(file, false));
    EXPECT_EQ(bench.link.ErrorCode(), kErrFileNotFound);
    EXPECT_EQ(bench.link.ErrorText(),
              "Command failed! (WriteHeadConfig)\r\r" + file.string() + "\rFile not found.");
}

// The head file has a changed frequency and a spoiled checksum, yet it is written. The instrument
// ends up with a valid checksum, checksum verification on the link stays on, and with false as the
// second argument the follow-up callback is not called.
TEST(WriteHeadConfig, LoadsAHeadFileWithoutTrustingItsChecksum) {
    SimBench bench;
    bench.ConnectInCommandMode();
    Bytes head = RecordBytes(bench.link.Conf().Head());
    WriteU16(head.data() + config::head::kFrequency, 1000);
    head[config::head::kChecksum] ^= 0x5A;  // a hand-edited file
    TempFolder folder;
    bool followed = false;
    bench.link.SetHeadFollowUp([&followed] { followed = true; });
    ASSERT_TRUE(bench.link.WriteHeadConfig(folder.Write("head.bin", head), false))
        << bench.link.ErrorText();
    EXPECT_FALSE(followed);
    const CTsConf held = bench.instrument.With([](sim::Instrument& i) { return i.Config(); });
    EXPECT_EQ(held.HeadFrequency(), 1000);
    EXPECT_TRUE(HasValidChecksum(held.Head().data(), held.Head().size()));
    EXPECT_TRUE(bench.link.Conf().VerifyChecksums());
}

// No port is needed to write a file. The output holds the hardware record and then the user
// record, each with a valid checksum and with kUserId as the user record's second byte.
TEST(WriteConfigFile, WritesTheSelectedRecordsWithTheirChecksums) {
    CTsComm link;
    link.Conf() = FactoryConfig();
    link.Conf().SetComments("changed");
    TempFolder folder;
    const fs::path file = folder.path / "plan.pcf";
    ASSERT_TRUE(link.WriteConfigFile(file, kConfigFileHardware | kConfigFileUser));
    std::ifstream in(file, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), config::kHardwareBytes + config::kUserBytes);
    EXPECT_TRUE(HasValidChecksum(bytes.data(), config::kHardwareBytes));
    EXPECT_TRUE(HasValidChecksum(bytes.data() + config::kHardwareBytes, config::kUserBytes));
    EXPECT_EQ(bytes[config::kHardwareBytes + 1], config::kUserId);
}

// The parent folder "missing" does not exist, so opening fails, and the only message names the
// path and the failure.
TEST(WriteConfigFile, AFileThatCannotBeWrittenIsAFailure) {
    CTsComm link;
    ScriptedUserInterface ui;
    link.SetUserInterface(&ui);
    TempFolder folder;
    const fs::path file = folder.path / "missing" / "plan.pcf";
    EXPECT_FALSE(link.WriteConfigFile(file, kConfigFileUser));
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{file.string() + "\rUnable to open file."}));
}

}  // namespace
}  // namespace hydrel::link::test
