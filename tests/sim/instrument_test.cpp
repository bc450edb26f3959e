// Conversations with the simulated instrument, byte by byte, through a raw client: what goes
// in, what must come out.

#include "sim/instrument.h"

#include <gtest/gtest.h>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/crc16.h"
#include "data/instrument_protocol.h"
#include "data/record_checksum.h"
#include "sim/data_file_writer.h"
#include "sim_test_support.h"

namespace hydrel::sim::test {
namespace {

using namespace config;

TEST(InstrumentProtocol, BaudCodesRoundTrip) {
    struct Case {
        std::uint32_t rate;
        const char* code;
        std::uint32_t back;
    };
    // Rates without a code of their own map to a nearby one: 110 to the 300 code, 56000 to 57600,
    // 128000 to 115200, 1250000 to 1200000, and 14400 to 9600. Decoding the code gives the rate
    // the instrument really sets.
    const Case cases[] = {{300, "00", 300},       {110, "00", 300},         {9600, "55", 9600},
                          {38400, "77", 38400},   {56000, "88", 57600},     {128000, "99", 115200},
                          {600000, "10", 600000}, {1250000, "12", 1200000}, {14400, "55", 9600}};
    for (const Case& c : cases) {
        const auto code = protocol::BaudCodeForRate(c.rate);
        EXPECT_EQ(std::string(code.begin(), code.end()), c.code) << c.rate;
        EXPECT_EQ(protocol::RateForBaudCode(code[0], code[1]), c.back) << c.rate;
    }
    // The pair '5','6' is no valid code, so no rate comes back.
    EXPECT_FALSE(protocol::RateForBaudCode('5', '6'));
}

TEST(Instrument, BreakWakesWithDeepWaterBanner) {
    Bench bench;
    bench.instrument.LineBreak();
    const Bytes banner = bench.instrument.TakeOutput();
    EXPECT_TRUE(Contains(banner, "DW-A"));
    EXPECT_TRUE(Contains(banner, "mode"));
    EXPECT_TRUE(EndsWithAck(banner));

    // The soft break: the preamble is ignored, the token breaks.
    EXPECT_TRUE(bench.Send("@@@@@@").empty());
    const Bytes soft = bench.Send("K7!ZQB");
    EXPECT_TRUE(Contains(soft, "DW-A"));
    EXPECT_TRUE(EndsWithAck(soft));
    // After the soft break the bench reports mode 2, the same mode the log shows for ordinary
    // commands.
    EXPECT_EQ(bench.Mode(), 2);
}

TEST(Instrument, OtherFirmwareHasNoDeepWaterMark) {
    InstrumentOptions o = FixedOptions();
    o.deepWaterFirmware = false;
    o.firmware = "1.37";
    Bench bench(o);
    bench.instrument.LineBreak();
    const Bytes banner = bench.instrument.TakeOutput();
    EXPECT_FALSE(Contains(banner, "DW-A"));
    EXPECT_TRUE(Contains(banner, "1.37"));
}

TEST(Instrument, CommandsAnswerWithReplyAndAcknowledge) {
    Bench bench;
    struct Case {
        const char* sent;
        Bytes answer;
    };
    const Case cases[] = {
        {"II", Cat(Word(2), Ack())},
        {"ID", Cat(B("HYQ 2417"), Ack())},
        {"RP", Cat(B("DWL 1043"), Ack())},
        {"BV", Cat(Word(13400), Ack())},
        {"OG", Cat(Word(static_cast<std::uint16_t>(-10000)), Ack())},
        {"GE", Cat(Word(0), Ack())},
        {"MC", Ack()},
        {"XY", Nak()},  // unknown
        {"CR", Nak()},  // boot loader only
        {"RM", Nak()},  // only after a break out of measurement
        {"CO", Nak()},  // nothing to continue
        {"GT", Nak()},  // no extended head record
        {"WG", {}},     // the refusal waits for the end of the table
    };
    for (const Case& c : cases) EXPECT_EQ(bench.Send(c.sent), c.answer) << c.sent;
    // After 300 ms with no table bytes, the refusal of WG arrives.
    EXPECT_EQ(bench.Advance(300), Nak());
}

TEST(Instrument, ConfigurationRecordsAreFramedAndChecksummed) {
    Bench bench;
    const Bytes all = bench.Send("GA");
    // GA answers with the whole configuration set plus the 2-byte acknowledge.
    ASSERT_EQ(all.size(), kConfigSetBytes + 2);
    EXPECT_TRUE(EndsWithAck(all));
    const std::uint8_t* hw = all.data();
    const std::uint8_t* head = hw + kHardwareBytes;
    const std::uint8_t* user = head + kHeadBytes;
    // Each record starts with sync 0xA5 and an id, followed by its size in 16-bit words, low byte
    // first: 24 words for hardware, 112 for head and 256 for user.
    EXPECT_EQ(Bytes(hw, hw + 4), (Bytes{0xA5, 0x05, 24, 0}));
    EXPECT_EQ(Bytes(head, head + 4), (Bytes{0xA5, 0x04, 112, 0}));
    EXPECT_EQ(Bytes(user, user + 4), (Bytes{0xA5, 0x00, 0, 1}));
    EXPECT_TRUE(HasValidChecksum(hw, kHardwareBytes));
    EXPECT_TRUE(HasValidChecksum(head, kHeadBytes));
    EXPECT_TRUE(HasValidChecksum(user, kUserBytes));
    // The head of a deep-water Hydrel: third serial character 'L', compass fitted.
    EXPECT_EQ(head[head::kSerial + 2], 'L');
    EXPECT_TRUE(ReadU16(head + head::kConfigWord) & head::kCompass);
    const Bytes gh = bench.Send("GH");
    // GH answers with exactly the head bytes that GA carried.
    EXPECT_EQ(Bytes(all.begin() + kHardwareBytes, all.begin() + kHardwareBytes + kHeadBytes),
              Bytes(gh.begin(), gh.end() - 2));
}

TEST(Instrument, WrittenUserConfigurationReadsBack) {
    Bench bench;
    Bytes user = bench.Send("GC");
    ASSERT_EQ(user.size(), kUserBytes + 2);
    user.resize(kUserBytes);
    WriteU16(user.data() + user::kMeasurementInterval, 600);
    WriteU16(user.data() + user::kAverageInterval, 60);
    std::copy_n("DEEP01", 6, user.begin() + user::kDeploymentName);
    // The checksum must be stored again after any edit, or the record is refused, as the checksum
    // case of the next test shows.
    StoreChecksum(user.data(), user.size());
    EXPECT_EQ(bench.Send(Cat(B("CC"), user)), Ack());
    // The stored user record reads back byte for byte.
    EXPECT_EQ(bench.Send("GC"), Cat(user, Ack()));
    EXPECT_EQ(bench.instrument.Config().DeploymentName(), "DEEP01");
}

TEST(Instrument, RefusedUserConfigurationLeavesErrorCode) {
    Bench bench;
    Bytes good = bench.Send("GC");
    good.resize(kUserBytes);
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint16_t value;
        bool fixChecksum;
        std::uint16_t error;
    };
    // The expected error codes are 101 for a bad checksum, 18 for an average of 61 s above a 60 s
    // interval, 19 for a zero interval and 17 for two cells.
    const Case cases[] = {
        {"checksum", user::kT1, 99, false, 101},
        {"average above interval", user::kAverageInterval, 61, true, 18},
        {"interval zero", user::kMeasurementInterval, 0, true, 19},
        {"two cells", user::kCells, 2, true, 17},
    };
    for (const Case& c : cases) {
        Bytes user = good;
        // Each case starts from a valid 60/60 record with a correct checksum and applies one
        // change. The checksum is restored only when the change itself is meant to be the fault.
        WriteU16(user.data() + user::kMeasurementInterval, 60);
        WriteU16(user.data() + user::kAverageInterval, 60);
        StoreChecksum(user.data(), user.size());
        WriteU16(user.data() + c.offset, c.value);
        if (c.fixChecksum) StoreChecksum(user.data(), user.size());
        EXPECT_EQ(bench.Send(Cat(B("CC"), user)), Nak()) << c.what;
        EXPECT_EQ(bench.Send("GE"), Cat(Word(c.error), Ack())) << c.what;
        // A refused record leaves the stored configuration as it was.
        EXPECT_EQ(bench.Send("GC"), Cat(good, Ack())) << c.what;
    }
}

TEST(Instrument, EnuWithoutCompassIsRefused) {
    InstrumentOptions o = FixedOptions();
    o.compass = false;
    Bench bench(o);
    Bytes user = bench.Send("GC");
    user.resize(kUserBytes);
    EXPECT_EQ(ReadU16(user.data() + user::kCoordinateSystem), 1);  // XYZ by default
    WriteU16(user.data() + user::kCoordinateSystem, 0);
    StoreChecksum(user.data(), user.size());
    EXPECT_EQ(bench.Send(Cat(B("CC"), user)), Nak());
    // Coordinate system 0 without a compass leaves error 20.
    EXPECT_EQ(bench.Send("GE"), Cat(Word(20), Ack()));
}

TEST(Instrument, ClockRunsAndCanBeSet) {
    Bench bench;
    EXPECT_EQ(bench.Send("RC"), Cat(Bytes{0x08, 0x09, 0x06, 0x07, 0x24, 0x05}, Ack()));
    const Bytes set{0x59, 0x58, 0x31, 0x23, 0x24, 0x12};  // 2024-12-31 23:59:58
    EXPECT_EQ(bench.Send(Cat(B("SC"), set)), Ack());
    bench.Advance(3000);
    // 3000 ms after the time that was set, the clock has crossed midnight into the next year.
    EXPECT_EQ(bench.Send("RC"), Cat(Bytes{0x00, 0x01, 0x01, 0x00, 0x25, 0x01}, Ack()));
    // A value that is not a valid calendar time is refused.
    EXPECT_EQ(bench.Send(Cat(B("SC"), Bytes{0x00, 0x00, 0x31, 0x00, 0x24, 0x02})), Nak());
}

TEST(Instrument, PressureOffsetIsStored) {
    Bench bench;
    EXPECT_EQ(bench.Send(Cat(B("OS"), Word(static_cast<std::uint16_t>(-9500)))), Ack());
    EXPECT_EQ(bench.Send("OG"), Cat(Word(static_cast<std::uint16_t>(-9500)), Ack()));
}

TEST(Instrument, BaudRateChangesAfterTheAcknowledge) {
    Bench bench;
    // BR77 switches to 38400, matching the code table above; 5X is no valid code.
    EXPECT_EQ(bench.Send("BR77"), Ack());
    EXPECT_EQ(bench.instrument.BaudRate(), 38400u);
    EXPECT_EQ(bench.Send("BR5X"), Nak());
    // SB takes exactly the guard STOR; a near miss is refused.
    EXPECT_EQ(bench.Send("SBSTOR"), Ack());
    EXPECT_EQ(bench.Send("SBSTOP"), Nak());
}

TEST(Instrument, MeasurementStreamsAndBreaksToConfirmation) {
    Bench bench;
    EXPECT_EQ(bench.Send("ST"), Ack());
    EXPECT_TRUE(bench.Send("II").empty());  // measuring: commands are not heard
    // The first record comes after 5 s: 42 bytes, a size word of 21.
    const Bytes record = bench.Advance(5000);
    ASSERT_EQ(record.size(), 42u);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 4), (Bytes{0xA5, 0x01, 21, 0}));
    EXPECT_TRUE(HasValidChecksum(record.data(), record.size()));
    // The record's clock: five seconds after the start.
    EXPECT_EQ(Bytes(record.begin() + 4, record.begin() + 10),
              (Bytes{0x08, 0x14, 0x06, 0x07, 0x24, 0x05}));

    bench.instrument.LineBreak();
    const Bytes banner = bench.instrument.TakeOutput();
    EXPECT_TRUE(Contains(banner, "Confirm"));
    // A break during measurement leaves the bench in mode 5.
    EXPECT_EQ(bench.Mode(), 5);
    EXPECT_TRUE(bench.Advance(10000).empty());  // suspended
    EXPECT_EQ(bench.Send("RM"), Ack());
    // RM moves to mode 4, and CO then resumes the 5 s records.
    EXPECT_EQ(bench.Mode(), 4);
    EXPECT_EQ(bench.Send("CO"), Ack());
    EXPECT_EQ(bench.Advance(5000).size(), 42u);
    bench.instrument.LineBreak();
    bench.instrument.TakeOutput();
    // MC ends measurement and returns to mode 2, after which no records come.
    EXPECT_EQ(bench.Send("MC"), Ack());
    EXPECT_EQ(bench.Mode(), 2);
    EXPECT_TRUE(bench.Advance(10000).empty());
}

TEST(Instrument, ConfirmationTimesOutIntoMeasurement) {
    InstrumentOptions o = FixedOptions();
    o.confirmTimeoutMs = 30000;
    Bench bench(o);
    bench.Send("ST");
    bench.instrument.LineBreak();
    bench.instrument.TakeOutput();
    bench.Advance(30000);
    // With no answer within confirmTimeoutMs, the confirmation goes back to measuring.
    EXPECT_EQ(bench.instrument.CurrentMode(), Mode::kMeasurement);
}

TEST(Instrument, StartKindsMakeTheirRecords) {
    struct Case {
        const char* start;
        std::int64_t wait;
        std::uint8_t id;
        std::size_t size;
    };
    // Each start command is acknowledged, and its first record has the id and size given here
    // after the given wait.
    const Case cases[] = {
        {"SS", 250, 0x02, 32},    // sensors only
        {"AA", 1000, 0x07, 394},  // probe check: 3 beams x 128 samples
        {"DD", 5000, 0x01, 42},   // test
        {"SR", 5000, 0x01, 42},   // online with recording
    };
    for (const Case& c : cases) {
        Bench bench;
        EXPECT_EQ(bench.Send(c.start), Ack()) << c.start;
        const Bytes record = bench.Advance(c.wait);
        ASSERT_EQ(record.size(), c.size) << c.start;
        EXPECT_EQ(record[1], c.id) << c.start;
        EXPECT_TRUE(HasValidChecksum(record.data(), record.size())) << c.start;
    }
    Bench sdi;
    EXPECT_EQ(sdi.Send(Cat(B("DI"), Cat(Word(2), Word(1)))), Ack());
    // DI is acknowledged but sends no record within a minute.
    EXPECT_TRUE(sdi.Advance(60000).empty());
    Bench stage;
    // CS and AD are refused on this configuration.
    EXPECT_EQ(stage.Send("CS"), Nak());
    EXPECT_EQ(stage.Send("AD"), Nak());
}

TEST(Instrument, SleepingInstrumentLosesTheCommandThatWakesIt) {
    Bench bench;
    bench.instrument.Sleep();
    EXPECT_TRUE(bench.Send("I").empty());
    bench.clock.Advance(50);
    EXPECT_TRUE(bench.Send("I").empty());
    // The WAKEUP line comes 100 ms later, and only then is a complete II answered.
    EXPECT_EQ(bench.Advance(100), B("WAKEUP\r\n"));
    EXPECT_EQ(bench.Send("II"), Cat(Word(2), Ack()));
}

TEST(Instrument, FallsAsleepWhenIdle) {
    InstrumentOptions o = FixedOptions();
    o.sleepAfterMs = 60000;
    Bench bench(o);
    bench.Advance(59000);
    EXPECT_FALSE(bench.instrument.Asleep());
    bench.Advance(1000);
    // Idle for 59 s it is still awake; at 60 s it sleeps.
    EXPECT_TRUE(bench.instrument.Asleep());
    // A hardware break wakes it at once with the banner.
    bench.instrument.LineBreak();
    EXPECT_TRUE(Contains(bench.instrument.TakeOutput(), "DW-A"));
}

TEST(Instrument, InductiveModemReportPrecedesDeploymentAcknowledge) {
    InstrumentOptions o = FixedOptions();
    o.inductiveModem = true;
    Bench bench(o);
    Bytes user = bench.Send("GC");
    user.resize(kUserBytes);
    // The user record enables the inductive modem with device id 3, which the SD answer then
    // reports before its acknowledge.
    WriteU16(user.data() + user::kModeTestWord, user::kTestImmEnabled);
    WriteU16(user.data() + user::kImmDeviceId, 3);
    StoreChecksum(user.data(), user.size());
    ASSERT_EQ(bench.Send(Cat(B("CC"), user)), Ack());
    const Bytes answer = bench.Send("SD");
    EXPECT_TRUE(Contains(answer, "ModemPrompt='IM>'"));
    EXPECT_TRUE(Contains(answer, "DeviceID='3'"));
    EXPECT_TRUE(Contains(answer, "EnableFullPwrTX='1'"));
    EXPECT_TRUE(EndsWithAck(answer));

    Bench coupler(o);
    EXPECT_EQ(coupler.Send("CT"), Cat(Word(120), Ack()));
    // Two CT calls on the same instrument answer differently, 120 and then 1500.
    EXPECT_EQ(coupler.Send("CT"), Cat(Word(1500), Ack()));
    Bench without;
    // Without an inductive modem, CT is refused.
    EXPECT_EQ(without.Send("CT"), Nak());
}

TEST(Instrument, FatChecksumAndFileConfiguration) {
    Bench bench;
    DataFileOptions file;
    file.records = 30;
    const Bytes data = BuildDataFile(file);
    std::string error;
    ASSERT_TRUE(bench.instrument.AddRecorderFile(data, &error)) << error;

    const Bytes fat = bench.Send("RF");
    ASSERT_EQ(fat.size(), 514u);
    std::uint16_t sum = 0;
    // The table's check word is the 16-bit sum of its first 255 words, XORed with 0x21B7 and
    // stored in its last word.
    for (std::size_t i = 0; i < 510; i += 2)
        sum = static_cast<std::uint16_t>(sum + ReadU16(&fat[i]));
    EXPECT_EQ(ReadU16(&fat[510]), sum ^ 0x21B7);
    EXPECT_EQ(Bytes(fat.begin(), fat.begin() + 6), B("SIMDEP"));
    EXPECT_EQ(fat[7], 3 << 2);  // a .HYQ file, not wrapped
    EXPECT_EQ(ReadU32(&fat[8]), 0x7000u);
    // The end address is the start plus the file minus its configuration set, so the recorder
    // holds only the records.
    EXPECT_EQ(ReadU32(&fat[12]), 0x7000u + data.size() - kConfigSetBytes);
    // Entries are 16 bytes apart, and the second entry's end address reads 0.
    EXPECT_EQ(ReadU32(&fat[16 + 12]), 0u);  // slot 1 unused

    // FC 0 returns the configuration set stored with file 0. FC 1 names no file, and 0xFFFF is out
    // of range.
    EXPECT_EQ(bench.Send(Cat(B("FC"), Word(0))),
              Cat(Bytes(data.begin(), data.begin() + kConfigSetBytes), Ack()));
    EXPECT_EQ(bench.Send(Cat(B("FC"), Word(1))), Nak());
    EXPECT_EQ(bench.Send(Cat(B("FC"), Word(0xFFFF))), Nak());
}

TEST(Instrument, DataBlocksCarryCrc) {
    Bench bench;
    DataFileOptions file;
    file.records = 300;
    const Bytes data = BuildDataFile(file);
    ASSERT_TRUE(bench.instrument.AddRecorderFile(data, nullptr));
    const Bytes expected(data.begin() + kConfigSetBytes, data.begin() + kConfigSetBytes + 4096);

    const Bytes answer = bench.Send(Cat(B("DC"), Cat(Long(0x7000), Long(0x7000 + 4096))));
    // A DC answer is ack, 4096 data bytes, CRC word, ack: 4102 bytes.
    ASSERT_EQ(answer.size(), 2 + 4096 + 2 + 2u);
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 2), Ack());
    EXPECT_EQ(Bytes(answer.begin() + 2, answer.begin() + 4098), expected);
    // The CRC is CRC-16/XMODEM over the data block alone.
    EXPECT_EQ(ReadU16(&answer[4098]), Crc16Xmodem(expected.data(), expected.size()));
    EXPECT_TRUE(EndsWithAck(answer));

    // The probe the program uses to learn whether CRC reads work.
    EXPECT_EQ(bench.Send(Cat(B("DC"), Cat(Long(0x7000), Long(0x7002)))).size(), 8u);

    // RD answers with ack, data and ack, with no CRC, and serves 10000 bytes in one answer.
    const Bytes plain = bench.Send(Cat(B("RD"), Cat(Long(0x7000), Long(0x7000 + 10000))));
    EXPECT_EQ(plain, Cat(Cat(Ack(), Bytes(data.begin() + kConfigSetBytes,
                                          data.begin() + kConfigSetBytes + 10000)),
                         Ack()));
}

TEST(Instrument, OutOfRangeAddressesAreRefused) {
    Bench bench;
    const std::uint32_t end = static_cast<std::uint32_t>(bench.instrument.Config().RecorderBytes());
    struct Case {
        std::uint32_t from, to;
    };
    const Case cases[] = {
        {0x7100, 0x7000}, {0x7000, 0x7000}, {end - 2, end + 2}, {0xFFFFFFF0, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        EXPECT_EQ(bench.Send(Cat(B("DC"), Cat(Long(c.from), Long(c.to)))), Nak()) << c.from;
        EXPECT_EQ(bench.Send(Cat(B("RD"), Cat(Long(c.from), Long(c.to)))), Nak()) << c.from;
    }
    // Unwritten memory reads as erased.
    const Bytes erased = bench.Send(Cat(B("RD"), Cat(Long(end - 4), Long(end))));
    // The four bytes just below the end are 0xFF.
    EXPECT_EQ(erased, Cat(Cat(Ack(), Bytes(4, 0xFF)), Ack()));
}

TEST(Instrument, RawMemoryBeginsWithTheFat) {
    Bench bench;
    DataFileOptions file;
    file.records = 30;
    ASSERT_TRUE(bench.instrument.AddRecorderFile(BuildDataFile(file), nullptr));
    const Bytes fat = bench.Send("RF");
    ASSERT_EQ(fat.size(), 514u);
    // A service dump reads the tables below the data area too, the FAT at address 0.
    const Bytes dump = bench.Send(Cat(B("RD"), Cat(Long(0), Long(0x7000))));
    // The dump from address 0 to 0x7000 comes as ack, 0x7000 bytes and ack.
    ASSERT_EQ(dump.size(), 2 + 0x7000 + 2u);
    EXPECT_EQ(Bytes(dump.begin() + 2, dump.begin() + 514), Bytes(fat.begin(), fat.end() - 2));
    // A CRC read below the data area is also accepted: 4102 bytes.
    EXPECT_EQ(bench.Send(Cat(B("DC"), Cat(Long(0x2A00), Long(0x2A00 + 4096)))).size(), 4102u);
}

TEST(Instrument, SystemLogIsATextFileWithoutConfiguration) {
    Bench bench;
    std::string error;
    ASSERT_TRUE(bench.instrument.AddSystemLog(&error)) << error;
    const Bytes fat = bench.Send("RF");
    EXPECT_EQ(Bytes(fat.begin(), fat.begin() + 6), B("SYSLOG"));
    EXPECT_EQ(fat[7], 1 << 2);  // a .TXT file
    // A text file has no configuration set, so FC 0 is refused.
    EXPECT_EQ(bench.Send(Cat(B("FC"), Word(0))), Nak());
    const std::string text = bench.instrument.SystemLogText();
    // The log's text sits at the start of the data area.
    const Bytes data = bench.Send(Cat(B("RD"), Cat(Long(0x7000), Long(0x7000 + text.size()))));
    EXPECT_EQ(data, Cat(Cat(Ack(), B(text)), Ack()));
}

TEST(Instrument, OldFirmwareReadsWithoutCrc) {
    InstrumentOptions o = FixedOptions();
    o.firmware = "2.11";
    Bench bench(o);
    // Firmware 2.11 refuses DC. RD still works, and its 6-byte answer is ack, 2 bytes and ack.
    EXPECT_EQ(bench.Send(Cat(B("DC"), Cat(Long(0x7000), Long(0x7002)))), Nak());
    EXPECT_EQ(bench.Send(Cat(B("RD"), Cat(Long(0x7000), Long(0x7002)))).size(), 6u);
}

TEST(Instrument, RecorderDeploymentRecordsAndIsRetrieved) {
    Bench bench;
    EXPECT_EQ(bench.Send("SD"), Ack());
    // Serial output is on in the default configuration: the records also stream.
    const Bytes streamed = bench.Advance(5000);
    EXPECT_EQ(streamed.size(), 42u);
    // Nine more intervals make ten records in all.
    for (int i = 0; i < 9; ++i) bench.Advance(5000);
    bench.instrument.LineBreak();
    bench.instrument.TakeOutput();
    EXPECT_EQ(bench.Send("RM"), Ack());
    const Bytes fat = bench.Send("RF");
    // The file grows by exactly the ten 42-byte records.
    EXPECT_EQ(ReadU32(&fat[12]) - ReadU32(&fat[8]), 10u * 42u);
    const Bytes first = bench.Send(Cat(B("DC"), Cat(Long(0x7000), Long(0x7000 + 42))));
    // The recorded bytes equal the streamed record.
    EXPECT_EQ(Bytes(first.begin() + 2, first.begin() + 44), streamed);
    // After RM, CO resumes the deployment.
    EXPECT_EQ(bench.Send("CO"), Ack());
    EXPECT_EQ(bench.Advance(5000).size(), 42u);
}

TEST(Instrument, DeploymentWaitsForItsStartTime) {
    Bench bench;
    Bytes user = bench.Send("GC");
    user.resize(kUserBytes);
    const Bytes start{0x10, 0x00, 0x06, 0x07, 0x24, 0x05};  // 07:10:00, 111 s ahead
    std::copy(start.begin(), start.end(), user.begin() + user::kDeploymentStart);
    StoreChecksum(user.data(), user.size());
    ASSERT_EQ(bench.Send(Cat(B("CC"), user)), Ack());
    EXPECT_EQ(bench.Send("SD"), Ack());
    // At 110 s nothing has come yet; the first record arrives within the next second.
    EXPECT_TRUE(bench.Advance(110000).empty());
    const Bytes record = bench.Advance(1000);
    ASSERT_EQ(record.size(), 42u);
    // The first record's clock equals the configured start.
    EXPECT_EQ(Bytes(record.begin() + 4, record.begin() + 10), start);
}

TEST(Instrument, RecorderWrapsAroundWhenFull) {
    InstrumentOptions o = FixedOptions();
    o.recorderUnits = 1;  // 64 KiB: a data area of 36864 bytes
    Bench bench(o);
    ASSERT_EQ(bench.instrument.Config().WrapMode(), 1);
    DataFileOptions first;
    first.records = 500;  // 21000 bytes
    ASSERT_TRUE(bench.instrument.AddRecorderFile(BuildDataFile(first), nullptr));
    // 500 more records, another 21000 bytes, exceed the 15864 bytes left in the data area.
    ASSERT_TRUE(bench.instrument.FillRecorder(500, nullptr));  // runs past the end
    const Bytes fat = bench.Send("RF");
    // The second entry of the table, at offset 16, is the newest.
    const std::uint8_t* newest = &fat[16];
    EXPECT_EQ(newest[7] & 0x01, 0x01);  // wrapped
    EXPECT_EQ(ReadU32(newest + 8), 0x7000u + 21000u);
    // The end address wraps to 21000 - 15864 = 5136 bytes into the data area, just past the newest
    // file's start at 0x7000 + 21000.
    EXPECT_EQ(ReadU32(newest + 12), 0x7000u + 21000u - (36864u - 21000u));
    // Filling once more overwrites the file's own start: it then covers the whole data area.
    ASSERT_TRUE(bench.instrument.FillRecorder(0, nullptr));
    // The third entry, at offset 32, is the one the appended bytes extend.
    bench.instrument.RecorderMemory().ContinueLastFile(true);
    const Bytes more(40000, 0x11);
    bench.instrument.RecorderMemory().Append(more.data(), more.size());
    const Bytes fat2 = bench.Send("RF");
    const std::uint8_t* last = &fat2[32];
    EXPECT_EQ(last[7] & 0x03, 0x03);
    // 40000 bytes exceed the 36864-byte area, so the file covers it all: start equals end, and
    // both low flag bits are set.
    EXPECT_EQ(ReadU32(last + 8), ReadU32(last + 12));
}

TEST(Instrument, FormatNeedsItsGuard) {
    Bench bench;
    ASSERT_TRUE(bench.instrument.FillRecorder(10, nullptr));
    // FO takes exactly the guard ERSE; FOERAS is refused, and nothing is erased.
    EXPECT_EQ(bench.Send("FOERAS"), Nak());
    EXPECT_EQ(bench.instrument.RecorderMemory().FileCount(), 1u);
    EXPECT_EQ(bench.Send("FOERSE"), Ack());
    EXPECT_EQ(bench.instrument.RecorderMemory().FileCount(), 0u);
}

TEST(Instrument, BootLoaderTakesImageAndReportsItsCrc) {
    Bench bench;
    EXPECT_EQ(bench.Send("BLBOTT"), Nak());
    EXPECT_EQ(bench.Send("BLBOOT"), Ack());
    // BL with the guard BOOT enters mode 0, where normal commands such as GC are refused.
    EXPECT_EQ(bench.Mode(), 0);
    EXPECT_EQ(bench.Send("GC"), Nak());
    const Bytes factory = bench.Send("CR");
    // CR answers with a CRC word and an acknowledge.
    ASSERT_EQ(factory.size(), 4u);

    // An image of 10000 bytes whose last two are the CRC of the others.
    Bytes image(10000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 31);
    const std::uint16_t crc = Crc16Xmodem(image.data(), image.size() - 2);
    WriteU16(&image[image.size() - 2], crc);
    EXPECT_TRUE(bench.Send("UG").empty());
    EXPECT_TRUE(bench.Send(Bytes(image.begin(), image.end() - 2)).empty());
    bench.clock.Advance(250);
    // A shorter image is acknowledged only once the line has stayed quiet after its last bytes,
    // here 500 ms after they arrive.
    EXPECT_TRUE(bench.Send(Bytes(image.end() - 2, image.end())).empty());
    EXPECT_EQ(bench.Advance(500), Ack());
    // CR now reports the CRC of the new image.
    EXPECT_EQ(bench.Send("CR"), Cat(Word(crc), Ack()));
    // FW returns the whole image, its CRC word included.
    EXPECT_EQ(bench.Send("FW"), Cat(Cat(Ack(), image), Ack()));
    EXPECT_EQ(bench.Send("BUUPGX"), Nak());
    // BU with the guard UPGR leaves the boot loader for mode 2.
    EXPECT_EQ(bench.Send("BUUPGR"), Ack());
    EXPECT_EQ(bench.Mode(), 2);
}

TEST(Instrument, FullSizeImageIsTakenWithoutWaiting) {
    Bench bench;
    bench.Send("BLBOOT");
    bench.Send("UG");
    const Bytes image(protocol::kFirmwareMainPartMax, 0x3C);
    // An image of the maximum size is acknowledged at once, with no quiet period.
    EXPECT_EQ(bench.Send(image), Ack());
    EXPECT_EQ(bench.instrument.Firmware().Size(), protocol::kFirmwareMainPartMax);
    // Read back: the 64 blocks, without the CRC word that followed them.
    EXPECT_EQ(bench.Send("FW"), Cat(Cat(Ack(), Bytes(protocol::kFirmwareImageMax, 0x3C)), Ack()));
}

TEST(Instrument, LoggerBoardUpgradeThroughTransparentMode) {
    InstrumentOptions o = FixedOptions();
    o.sdLogger = true;
    Bench bench(o);
    // TS with the word 3 is accepted only when an SD logger is fitted. RR 0 then reads 0x12.
    EXPECT_EQ(bench.Send(Cat(B("TS"), Word(3))), Ack());
    EXPECT_EQ(bench.Send(Cat(B("RR"), Word(0))), Cat(Word(0x12), Ack()));
    EXPECT_EQ(bench.Send("INFWUG"), Ack());
    // After INFWUG and a break, RR 0 reads 0x10 instead of 0x12.
    bench.instrument.LineBreak();
    bench.instrument.TakeOutput();
    EXPECT_EQ(bench.Send(Cat(B("TS"), Word(3))), Ack());
    EXPECT_EQ(bench.Send(Cat(B("RR"), Word(0))), Cat(Word(0x10), Ack()));
    Bytes block(4096);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
    // UG with the block number 0 and 4096 bytes is acknowledged.
    EXPECT_EQ(bench.Send(Cat(Cat(B("UG"), Word(0)), block)), Ack());
    const std::uint16_t crc = Crc16Xmodem(block.data(), block.size());
    // BU carries the length and the CRC of the block. A CRC with one bit flipped is refused, and
    // the right one is acknowledged and counts one boot.
    EXPECT_EQ(bench.Send(Cat(Cat(B("BU"), Long(4096)), Word(crc ^ 1))), Nak());
    EXPECT_EQ(bench.Send(Cat(Cat(B("BU"), Long(4096)), Word(crc))), Ack());
    EXPECT_EQ(bench.instrument.Logger().BootCount(), 1u);

    Bench plain;
    EXPECT_EQ(plain.Send(Cat(B("TS"), Word(3))), Nak());
    // NIPL is accepted only with the logger fitted.
    EXPECT_EQ(plain.Send("NIPL"), Nak());
    Bench logger(o);
    EXPECT_EQ(logger.Send("NIPL"), Ack());
}

TEST(InstrumentFaults, CorruptsTheCrcOfTheNamedBlockAnswers) {
    auto crcOk = [](const Bytes& a) {
        // Checks the CRC word 4 bytes from the end against the data between the leading ack and
        // the CRC, a.size() - 6 bytes.
        return ReadU16(&a[a.size() - 4]) == Crc16Xmodem(a.data() + 2, a.size() - 6);
    };
    const Bytes dc = Cat(B("DC"), Cat(Long(0x7000), Long(0x7100)));
    struct Case {
        std::uint64_t times;
        std::vector<bool> good;  // CRC intact in answers 1, 2, ...
    };
    for (const Case& c :
         {Case{1, {true, false, true, true}}, Case{3, {true, false, false, false, true}}}) {
        FaultPlan faults;
        faults.corruptDataBlock = 2;
        faults.corruptDataBlockTimes = c.times;
        Bench bench(FixedOptions(), faults);
        ASSERT_TRUE(bench.instrument.FillRecorder(100, nullptr));
        for (std::size_t i = 0; i < c.good.size(); ++i)
            EXPECT_EQ(crcOk(bench.Send(dc)), c.good[i]) << c.times << " answer " << i + 1;
    }
}

TEST(InstrumentFaults, RefusesNamedCommandAndDelaysAnswers) {
    FaultPlan faults;
    faults.refuse = {"BV"};
    faults.commandDelayMs["RC"] = 2000;
    Bench bench(FixedOptions(), faults);
    EXPECT_EQ(bench.Send("BV"), Nak());
    EXPECT_TRUE(bench.Send("RC").empty());
    EXPECT_TRUE(bench.Advance(1999).empty());
    // The delayed RC answer arrives exactly at 2000 ms: six clock bytes plus the acknowledge.
    EXPECT_EQ(bench.Advance(1).size(), 8u);
    // Commands outside the fault plan answer normally.
    EXPECT_EQ(bench.Send("II"), Cat(Word(2), Ack()));
}

TEST(InstrumentFaults, GoesSilentAfterSomeBytes) {
    FaultPlan faults;
    faults.silentAfterBytes = 5;
    Bench bench(FixedOptions(), faults);
    EXPECT_EQ(bench.Send("II").size(), 4u);
    // Five bytes in all get out: the first 4-byte answer, then one byte of the next.
    EXPECT_EQ(bench.Send("II"), Bytes{0x02});
    EXPECT_TRUE(bench.Send("II").empty());
}

TEST(InstrumentFaults, BadFatEntryAndStuckLogger) {
    FaultPlan faults;
    faults.badFatEntry = true;
    faults.loggerStuck = true;
    InstrumentOptions o = FixedOptions();
    o.sdLogger = true;
    Bench bench(o, faults);
    const Bytes fat = bench.Send("RF");
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 510; i += 2)
        sum = static_cast<std::uint16_t>(sum + ReadU16(&fat[i]));
    EXPECT_EQ(ReadU16(&fat[510]), sum ^ 0x21B7);  // a valid table with an impossible entry
    // The entry starts below the data area and ends past the recorder's memory.
    EXPECT_LT(ReadU32(&fat[8]), 0x7000u);
    EXPECT_GT(ReadU32(&fat[12]), bench.instrument.Config().RecorderBytes());

    EXPECT_EQ(bench.Send(Cat(B("TS"), Word(3))), Ack());
    EXPECT_EQ(bench.Send("INFWUG"), Ack());
    // With the logger stuck, RR 0 still reads 0x12 after INFWUG, where a working logger reads
    // 0x10.
    EXPECT_EQ(bench.Send(Cat(B("RR"), Word(0))), Cat(Word(0x12), Ack()));
}

TEST(InstrumentLog, OneLinePerCommandWithModeAndAnswer) {
    Bench bench;
    bench.Send("II");
    bench.clock.Advance(1500);
    bench.Send("XY");
    bench.Send("FOERSE");
    const auto lines = bench.log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Tab-separated fields: seconds with milliseconds, mode, command, and a summary of the answer.
    EXPECT_EQ(lines[0], "0.000\t2\tII\t2 bytes + ack");
    EXPECT_EQ(lines[1], "1.500\t2\tXY\tnak (unknown command)");
    // A guarded command is logged with a space between the command and its guard.
    EXPECT_EQ(lines[2], "1.500\t2\tFO ERSE\tack");
    EXPECT_EQ(bench.log.Commands(), (std::vector<std::string>{"II", "XY", "FO ERSE"}));
}

TEST(InstrumentRobustness, ShortCommandsAreDroppedAfterAPause) {
    Bench bench;
    // A lone G gets no answer and is dropped after the 300 ms pause, so the next II parses
    // cleanly.
    EXPECT_TRUE(bench.Send("G").empty());
    bench.clock.Advance(300);
    EXPECT_EQ(bench.Send("II"), Cat(Word(2), Ack()));
    // A CC cut short never executes: the rest of the bytes are dropped with it.
    EXPECT_TRUE(bench.Send(Cat(B("CC"), Bytes(100, 0xA5))).empty());
    bench.clock.Advance(300);
    EXPECT_EQ(bench.Send("II"), Cat(Word(2), Ack()));
}

TEST(InstrumentRobustness, StreamNobodyReadsStaysBounded) {
    // A day of 4 Hz sensor records with nobody on the line: the instrument drops what the
    // line cannot take instead of piling it up.
    Bench bench;
    bench.Send("SS");
    for (int minute = 0; minute < 24 * 60; ++minute) {
        bench.clock.Advance(60000);
        bench.instrument.Poll();
    }
    // The queue is bounded at 256 KiB at most.
    EXPECT_LE(bench.instrument.TakeOutput().size(), 256u * 1024u);
}

TEST(InstrumentRobustness, RandomBytesNeverBreakIt) {
    // Random traffic in every mode the instrument can reach: it must answer or stay silent,
    // never crash, and its queued output stays bounded.
    InstrumentOptions o = FixedOptions();
    o.sdLogger = true;
    o.inductiveModem = true;
    Bench bench(o);
    std::uint64_t x = 0x1234567;
    // A xorshift generator with a fixed seed makes every run send the same traffic.
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    const char* const words[] = {"II", "MC", "RM", "CO",     "BLBOOT", "BUUPGR", "ST", "SD", "TS",
                                 "RF", "DC", "UG", "K7!ZQB", "FC",     "CC",     "WG", "GA"};
    std::size_t total = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes chunk;
        // One chunk in three begins with a known command word, followed by up to 11 random bytes.
        if (next() % 3 == 0) {
            chunk = B(words[next() % std::size(words)]);
        }
        const std::size_t n = next() % 12;
        for (std::size_t i = 0; i < n; ++i) chunk.push_back(static_cast<std::uint8_t>(next()));
        bench.instrument.Receive(chunk.data(), chunk.size());
        if (next() % 50 == 0) bench.instrument.LineBreak();
        bench.clock.Advance(static_cast<std::int64_t>(next() % 400));
        // Each drain takes at most 4096 bytes.
        total += bench.instrument.TakeOutput(4096).size();
    }
    EXPECT_GT(total, 0u);
    bench.instrument.LineBreak();
    bench.instrument.TakeOutput();
    bench.Send("MC");
    bench.clock.Advance(1000);
    // After a break and MC, II must get its full 4-byte answer again.
    EXPECT_EQ(bench.Send("II").size(), 4u);
}

}  // namespace
}  // namespace hydrel::sim::test
