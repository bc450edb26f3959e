/*
 * Tests CTsConf, which holds the hardware, head, user and extended head records as byte arrays and
 * reads and writes fields at fixed offsets in them. Each load checks the frame: the sync byte, the
 * record id and the size word, which counts 16-bit words. Unless verification is switched off, it
 * also checks the checksum in the last word before copying. LoadRecords takes hardware, head and
 * user in that order and stops at the first refusal. A loaded hardware and head pair classifies
 * the instrument, and the firmware text, recorder size and IMM support then depend on that type as
 * well as on hardware words.
 */
#include "config/ts_conf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "config/ts_conf_test_util.h"

namespace hydrel {
namespace {

using namespace config;
using test::MakeHardware;
using test::MakeHead;
using test::MakeRecord;

// Copies a fixed record array into a vector so it compares directly with the vectors the test
// builds.
template <std::size_t N>
std::vector<std::uint8_t> Bytes(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

// --- Frames and checksums --------------------------------------------------------------------

TEST(TsConfChecksum, StoredAtTheLastWordOfEachRecord) {
    // WriteRecordHeader writes only the frame, and UpdateChecksum fills the last word. 0x14661
    // keeps 0x4661 modulo 65536 and is stored low byte first: 0x61 at byte 94, 0x46 at byte 95.
    // That is the last word of a 96-byte record whose size word 0x30 counts 48 words.
    CTsConf conf;
    WriteRecordHeader(conf.HeadExt().data(), kHeadExtId, kHeadExtBytes);
    conf.UpdateChecksum(CTsConf::Record::HeadExt);
    // 0xB58C + 0x90A5 + 0x0030, modulo 65536.
    EXPECT_EQ(conf.HeadExt()[94], 0x61);
    EXPECT_EQ(conf.HeadExt()[95], 0x46);

    conf.SetUserDefaults(InstrumentType::Hydrel, 45000.0);
    conf.UpdateChecksum(CTsConf::Record::User);
    EXPECT_TRUE(HasValidChecksum(conf.User().data(), kUserBytes));
    conf.UpdateChecksum(CTsConf::Record::Hardware);
    // The stored value equals kChecksumSeed, so the other words of a new object's hardware record
    // add nothing to the sum.
    EXPECT_EQ(ReadU16(conf.Hardware().data() + hw::kChecksum), kChecksumSeed);
}

TEST(TsConfLoad, TakesAllThreeRecordsAndClassifies) {
    CTsConf conf;
    const auto hardware = MakeHardware("HYQ1234");
    const auto head = MakeHead("AAK001");
    const auto user = MakeRecord(kUserId, kUserBytes, 0x55);
    // Longra is set first; the HYQ logger with an AAK head must reclassify as Hydrel during the
    // load.
    conf.SetType(InstrumentType::Longra);
    ASSERT_TRUE(conf.LoadRecords(hardware, head, user));
    EXPECT_EQ(Bytes(conf.Hardware()), hardware);
    EXPECT_EQ(Bytes(conf.Head()), head);
    EXPECT_EQ(Bytes(conf.User()), user);
    EXPECT_EQ(conf.Type(), InstrumentType::Hydrel);
}

TEST(TsConfLoad, ConfigSetSurvivesByteForByte) {
    std::vector<std::uint8_t> set = MakeHardware("HYQ1234");
    const auto head = MakeHead("AAK001");
    const auto user = MakeRecord(kUserId, kUserBytes, 0x55);
    set.insert(set.end(), head.begin(), head.end());
    set.insert(set.end(), user.begin(), user.end());
    // The three records laid end to end make exactly one config set.
    ASSERT_EQ(set.size(), kConfigSetBytes);

    CTsConf conf;
    ASSERT_TRUE(conf.LoadConfigSet(set));
    EXPECT_EQ(Bytes(conf.ConfigSet()), set);

    // A copy carries every record and the leading words.
    conf.SetVerifyChecksums(false);
    conf.SetProbeFlag(1);
    const CTsConf copy = conf;
    EXPECT_EQ(Bytes(copy.ConfigSet()), set);
    EXPECT_FALSE(copy.VerifyChecksums());
    EXPECT_EQ(copy.ProbeFlag(), 1);
    EXPECT_EQ(copy.Type(), InstrumentType::Hydrel);

    // One byte short, the whole set is refused.
    set.pop_back();
    EXPECT_FALSE(conf.LoadConfigSet(set));
}

// Which of the three records a corruption hits, and how.
enum class Damage { Sync, Id, Size, Byte, Short };

struct RefusalCase {
    int record;  // 0 hardware, 1 head, 2 user
    Damage damage;
};

class TsConfRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(TsConfRefusal, KeepsHeldRecordsAndStopsAtTheFirstFailure) {
    std::vector<std::uint8_t> records[3] = {MakeHardware("HYQ1234"), MakeHead("AAK001"),
                                            MakeRecord(kUserId, kUserBytes, 0x55)};
    // The damage goes into one record only. Sync replaces the first byte. Id and Size flip a bit
    // in bytes 1 and 2. Byte flips byte 20, which only the checksum can catch. Short drops the
    // last byte.
    std::vector<std::uint8_t>& bad = records[GetParam().record];
    switch (GetParam().damage) {
        case Damage::Sync:
            bad[0] = 0xA4;
            break;
        case Damage::Id:
            bad[1] ^= 0x01;
            break;
        case Damage::Size:
            bad[2] ^= 0x01;
            break;
        case Damage::Byte:
            bad[20] ^= 0x01;
            break;
        case Damage::Short:
            bad.pop_back();
            break;
    }

    CTsConf conf;
    // SetHeadDefaults gives the held head record known contents, and the copy taken next is the
    // reference for what must stay.
    conf.SetHeadDefaults("HELD", 2000, 3);
    const CTsConf before = conf;
    EXPECT_FALSE(conf.LoadRecords(records[0], records[1], records[2]));

    // Records before the damaged one are taken, the damaged one and those after stay.
    const bool hardware_taken = GetParam().record > 0;
    const bool head_taken = GetParam().record > 1;
    EXPECT_EQ(Bytes(conf.Hardware()), hardware_taken ? records[0] : Bytes(before.Hardware()));
    EXPECT_EQ(Bytes(conf.Head()), head_taken ? records[1] : Bytes(before.Head()));
    EXPECT_EQ(Bytes(conf.User()), Bytes(before.User()));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, TsConfRefusal,
    ::testing::Values(RefusalCase{0, Damage::Sync}, RefusalCase{0, Damage::Id},
                      RefusalCase{0, Damage::Size}, RefusalCase{0, Damage::Byte},
                      RefusalCase{0, Damage::Short}, RefusalCase{1, Damage::Sync},
                      RefusalCase{1, Damage::Id}, RefusalCase{1, Damage::Byte},
                      RefusalCase{2, Damage::Size}, RefusalCase{2, Damage::Byte},
                      RefusalCase{2, Damage::Short}));

TEST(TsConfLoad, ChangedByteIsAcceptedOnlyWithoutVerification) {
    // Flipping byte 300 makes the checksum fail while the frame stays intact, and the held user
    // record remains as it was.
    auto user = MakeRecord(kUserId, kUserBytes);
    user[300] ^= 0x40;
    CTsConf conf;
    const CTsConf before = conf;
    EXPECT_FALSE(conf.LoadUser(user));
    EXPECT_EQ(Bytes(conf.User()), Bytes(before.User()));

    // With verification off, the same altered bytes are taken.
    conf.SetVerifyChecksums(false);
    EXPECT_TRUE(conf.LoadUser(user));
    EXPECT_EQ(Bytes(conf.User()), user);

    // The frame is checked whatever the switch says.
    user[1] = kHeadId;
    EXPECT_FALSE(conf.LoadUser(user));
}

TEST(TsConfLoad, HardwareTakesProductionRecordAndClassifiesOnlyWithHead) {
    // Byte 1 is set to the production id and the checksum stored again so the record is well
    // formed. LoadHardware accepts it, but the type stays Hydrel.
    auto production = MakeHardware("SWV0001");
    production[1] = kProductionId;
    StoreChecksum(production.data(), production.size());

    CTsConf conf;
    ASSERT_TRUE(conf.LoadHardware(production));
    EXPECT_EQ(Bytes(conf.Hardware()), production);
    EXPECT_EQ(conf.Type(), InstrumentType::Hydrel);  // no head record held yet

    // A production record is no hardware record to classify the head against.
    ASSERT_TRUE(conf.LoadHead(MakeHead("X")));
    EXPECT_EQ(conf.Type(), InstrumentType::Hydrel);
    // Classify still reports Swivo from the SWV serial, while the stored type was not changed by
    // loading the head.
    EXPECT_EQ(conf.Classify(), InstrumentType::Swivo);

    auto other = MakeHardware("JFW0001");
    // A record carrying the head id is refused by LoadHardware, and the production record stays
    // held.
    other[1] = kHeadId;
    StoreChecksum(other.data(), other.size());
    EXPECT_FALSE(conf.LoadHardware(other));
    EXPECT_EQ(Bytes(conf.Hardware()), production);

    // A real hardware record with the held head "X" now classifies as Cirrova.
    ASSERT_TRUE(conf.LoadHardware(MakeHardware("JFW0001")));
    EXPECT_EQ(conf.Type(), InstrumentType::Cirrova);
}

TEST(TsConfLoad, ExtendedHeadRecord) {
    CTsConf conf;
    const auto ext = MakeRecord(kHeadExtId, kHeadExtBytes);
    EXPECT_TRUE(conf.LoadHeadExt(ext));
    EXPECT_EQ(Bytes(conf.HeadExt()), ext);

    auto wrong_size = MakeRecord(kHeadExtId, kHeadExtBytes, 0x77);
    // The size word at bytes 2 and 3 is set to 47 and the checksum stored again, so only the size
    // check can refuse it.
    WriteU16(wrong_size.data() + 2, 47);
    StoreChecksum(wrong_size.data(), wrong_size.size());
    EXPECT_FALSE(conf.LoadHeadExt(wrong_size));
    // A head id is refused as well, and neither refusal touches the held extension.
    EXPECT_FALSE(conf.LoadHeadExt(MakeRecord(kHeadId, kHeadExtBytes, 0x77)));
    EXPECT_EQ(Bytes(conf.HeadExt()), ext);
}

// --- Hardware fields -------------------------------------------------------------------------

TEST(TsConfHardware, FieldsAtTheirOffsets) {
    auto hw = MakeHardware("ABCDEFGH");  // all eight characters, no NUL
    // Worked values, little-endian: 0x39, 0x30 is 0x3039 = 12345. 0xFFFE is −2. 0x8005 is −32763.
    // 0x3123 holds 0x123 ms in its low twelve bits and 3 resends in its top four. 0x3E08 sets bit
    // 3 and bits 9 to 13. 0x000B sets bits 0, 1 and 3.
    const std::uint8_t fields[][2] = {
        {12, 0x39}, {13, 0x30},                        // logger board 12345
        {14, '1'},  {15, '.'},  {16, '2'}, {17, '0'},  // logger firmware
        {18, 0x08}, {19, 0x3E},                        // IMM, SD bits 9-13
        {20, 0xFE}, {21, 0xFF},                        // a1 of input 1: -2
        {22, 7},    {23, 0},    {24, 2},   {25, 0},    // code version, revision
        {28, 0x0B}, {29, 0x00},                        // HIGH, BATTERY, calibration
        {32, 0x05}, {33, 0x80},                        // a0 of input 1
        {34, 255},  {35, 12},                          // sync delays
        {36, 0xCD}, {37, 0xAB}, {38, 3},   {39, 0},    // input 2
        {40, 0x23}, {41, 0x31},                        // 0x123 ms, 3 resends
    };
    for (const auto& f : fields) hw[f[0]] = f[1];
    StoreChecksum(hw.data(), hw.size());
    CTsConf conf;
    ASSERT_TRUE(conf.LoadHardware(hw));

    // The serial fills all eight bytes with no terminator, and the read stays within the field.
    EXPECT_EQ(conf.SerialNumber(), "ABCDEFGH");
    EXPECT_EQ(conf.LoggerBoardId(), 12345);
    EXPECT_EQ(conf.LoggerFirmwareText(), "1.20");
    EXPECT_TRUE(conf.HasImmHardware());
    EXPECT_FALSE(conf.RecorderExtensionValid());
    EXPECT_TRUE(conf.SdWriteProtected());
    EXPECT_TRUE(conf.SdInserted());
    EXPECT_TRUE(conf.SdReady());
    EXPECT_TRUE(conf.SdIsSdhc());
    EXPECT_TRUE(conf.SdSupported());
    EXPECT_FALSE(conf.InertialModelCv5());
    EXPECT_EQ(conf.Analog1A1(), -2);
    EXPECT_EQ(conf.InternalCodeVersion(), 7);
    EXPECT_EQ(conf.HardwareRevision(), 2);
    EXPECT_TRUE(conf.VelocityRangeHigh());
    EXPECT_EQ(conf.PowerOutputKind(), PowerOutput::Battery);
    EXPECT_TRUE(conf.AnalogCalibrationPresent());
    EXPECT_EQ(conf.Analog1A0(), -32763);
    // A delay byte of 255 reads as hw::kDelayNotSet.
    EXPECT_EQ(conf.SyncDataOutDelay(), hw::kDelayNotSet);
    EXPECT_EQ(conf.SyncPowerDownDelay(), 12);
    EXPECT_EQ(conf.Analog2A1(), static_cast<std::int16_t>(0xABCD));
    EXPECT_EQ(conf.Analog2A0(), 3);
    EXPECT_EQ(conf.SerialOutputDelayMs(), 0x123);
    EXPECT_EQ(conf.SerialResends(), 3);
}

// Status bit 1 (0x0002) gives Battery whether or not 0x0004 is set. 0x0004 alone gives 12 V, and
// neither bit gives 5 V. The words are written straight into the held array, with no load in
// between.
TEST(TsConfHardware, PowerOutputKinds) {
    CTsConf conf;
    const std::pair<std::uint16_t, PowerOutput> cases[] = {{0x0000, PowerOutput::Volts5},
                                                           {0x0004, PowerOutput::Volts12},
                                                           {0x0006, PowerOutput::Battery},
                                                           {0x0002, PowerOutput::Battery}};
    for (const auto& [status, kind] : cases) {
        WriteU16(conf.Hardware().data() + hw::kStatus, status);
        EXPECT_EQ(conf.PowerOutputKind(), kind) << status;
    }
}

// Zeroes the whole firmware field before copying, so a shorter string leaves nothing of the
// previous one when a loop reuses the object.
void SetFirmware(CTsConf& conf, std::string_view chars) {
    std::memset(conf.Hardware().data() + hw::kFirmware, 0, hw::kFirmwareWidth);
    std::memcpy(conf.Hardware().data() + hw::kFirmware, chars.data(), chars.size());
}

TEST(TsConfFirmware, VersionParsing) {
    // '.', ' ' and '_' all separate the fraction, and a leading blank is skipped. Empty, blank or
    // lettered text reads 0, and characters after the number are ignored.
    const std::pair<std::string_view, double> cases[] = {
        {"3.37", 3.37}, {"3 37", 3.37}, {"3_10", 3.10}, {" 3.1", 3.1}, {"2", 2.0},
        {"", 0.0},      {"    ", 0.0},  {"abcd", 0.0},  {"1.2x", 1.2},
    };
    CTsConf conf;
    for (const auto& [chars, version] : cases) {
        SetFirmware(conf, chars);
        EXPECT_DOUBLE_EQ(conf.FirmwareVersion(), version) << chars;
    }
}

TEST(TsConfFirmware, TextSuffixes) {
    struct Case {
        InstrumentType type;
        std::string_view serial;
        std::uint16_t variant;
        std::uint16_t analog2_a1;
        std::string_view text;
    };
    // The suffix depends on the variant word, the serial and the type together. A VX9SR serial
    // gives AST with no variant. 0xABCD in input 2's a1 adds "+" only for Microla. 0x6767 adds HR
    // only for Cirrova.
    const Case cases[] = {
        {InstrumentType::Hydrel, "HYQ1", 0x0000, 0, "3.37"},
        {InstrumentType::Hydrel, "HYQ1", 0x89AB, 0, "3.37 WPC"},
        {InstrumentType::Hydrel, "HYQ1", 0xC7A4, 0, "3.37 ICE"},
        {InstrumentType::Hydrel, "HYQ1", 0x4321, 0, "3.37 AST"},
        {InstrumentType::Cirrova, "VX9SR12", 0x0000, 0, "3.37 AST"},
        {InstrumentType::Microla, "MCQ1", 0x0000, 0xABCD, "3.37 +"},
        {InstrumentType::Hydrel, "HYQ1", 0x0000, 0xABCD, "3.37"},
        {InstrumentType::Cirrova, "JFW1", 0x6767, 0, "3.37 HR"},
        {InstrumentType::Hydrel, "HYQ1", 0x6767, 0, "3.37"},
    };
    for (const Case& c : cases) {
        CTsConf conf;
        // Clears the whole hardware record so only the words written below affect the text.
        conf.Hardware() = {};
        std::memcpy(conf.Hardware().data() + hw::kSerial, c.serial.data(), c.serial.size());
        SetFirmware(conf, "3.37");
        WriteU16(conf.Hardware().data() + hw::kVariantCode, c.variant);
        WriteU16(conf.Hardware().data() + hw::kAnalog2A1, c.analog2_a1);
        conf.SetType(c.type);
        EXPECT_EQ(conf.FirmwareText(), c.text);
    }
}

// One recorder case: type, firmware text, config word, status word and size word, with the byte
// count expected from them.
struct RecorderCase {
    InstrumentType type;
    std::string_view firmware;
    std::uint16_t config_word;
    std::uint16_t status;
    std::uint16_t size_word;
    std::uint64_t bytes;
};

class TsConfRecorder : public ::testing::TestWithParam<RecorderCase> {};

// The size word counts 64 KiB units, that is size × 65536 bytes.
TEST_P(TsConfRecorder, Bytes) {
    const RecorderCase& c = GetParam();
    CTsConf conf;
    conf.SetType(c.type);
    SetFirmware(conf, c.firmware);
    WriteU16(conf.Hardware().data() + hw::kConfigWord, c.config_word);
    WriteU16(conf.Hardware().data() + hw::kStatus, c.status);
    WriteU16(conf.Hardware().data() + hw::kRecorderSize, c.size_word);
    EXPECT_EQ(conf.RecorderBytes(), c.bytes);
}

// In the rows that extend the size, the top four bits of the status add bits 16 to 19: 0x1000 adds
// 1 and 0xF001 adds 0xF. This happens for Hydrel at firmware 3.37 and Wavo, each with config bit
// 0x0010. It does not happen at 3.10, without that bit, for Flowa, or with empty firmware.
INSTANTIATE_TEST_SUITE_P(
    Cases, TsConfRecorder,
    ::testing::Values(
        RecorderCase{InstrumentType::Hydrel, "3.37", 0x0010, 0x1000, 0xFFFF, 0x1FFFFull << 16},
        RecorderCase{InstrumentType::Hydrel, "3.10", 0x0010, 0x1000, 0xFFFF, 0xFFFFull << 16},
        RecorderCase{InstrumentType::Hydrel, "3.37", 0x0000, 0x1000, 0xFFFF, 0xFFFFull << 16},
        RecorderCase{InstrumentType::Wavo, "3.37", 0x0010, 0xF001, 0xFFFF, 0xFFFFFull << 16},
        RecorderCase{InstrumentType::Flowa, "3.37", 0x0010, 0x1000, 0x0100, 0x0100ull << 16},
        RecorderCase{InstrumentType::Hydrel, "", 0x0010, 0x1000, 0x0002, 0x0002ull << 16}));

struct ImmCase {
    InstrumentType type;
    std::string_view head_serial;
    std::string_view firmware;
    std::uint16_t config_word;
    bool supported;
};

class TsConfImm : public ::testing::TestWithParam<ImmCase> {};

// Support needs bit 3 (8) of the config word and firmware at or above a minimum. That minimum is
// 3.33 for Hydrel with an AAK head, 3.34 with an AAL head and 3.41 for Cirrova. Wavo is never
// supported, even at 9.99.
TEST_P(TsConfImm, Support) {
    const ImmCase& c = GetParam();
    CTsConf conf;
    conf.SetType(c.type);
    SetFirmware(conf, c.firmware);
    conf.SetHeadSerialNumber(c.head_serial);
    WriteU16(conf.Hardware().data() + hw::kConfigWord, c.config_word);
    EXPECT_EQ(conf.SupportsImm(), c.supported);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TsConfImm,
    ::testing::Values(ImmCase{InstrumentType::Hydrel, "AAK1", "3.33", 8, true},
                      ImmCase{InstrumentType::Hydrel, "AAK1", "3.32", 8, false},
                      ImmCase{InstrumentType::Hydrel, "AAK1", "3.33", 0, false},
                      ImmCase{InstrumentType::Hydrel, "AAL1", "3.33", 8, false},
                      ImmCase{InstrumentType::Hydrel, "AAL1", "3.34", 8, true},
                      ImmCase{InstrumentType::Cirrova, "AAK1", "3.41", 8, true},
                      ImmCase{InstrumentType::Cirrova, "AAK1", "3.40", 8, false},
                      ImmCase{InstrumentType::Wavo, "AAK1", "9.99", 8, false}));

// --- Head fields -----------------------------------------------------------------------------

TEST(TsConfHead, FieldsAtTheirOffsets) {
    // The twelve-character serial fills its field with no terminator, and config word 0x0507 gives
    // the sensor flags checked below.
    auto head = MakeHead("SERIAL-ABCDE");  // all twelve characters
    WriteU16(head.data() + head::kConfigWord, 0x0507);
    WriteU16(head.data() + head::kFrequency, 200);
    WriteU16(head.data() + head::kBeams, 3);
    // Both matrix views start at byte 30 and index by words: element 8 of the 3×3 view is at 30 +
    // 16 = 46, and element 15 of the 4×4 view is at 30 + 30 = 60. The other arrays also index by
    // byte offset / 2.
    WriteI16(head.data() + 30, -4096);
    WriteI16(head.data() + 46, 5792);
    WriteI16(head.data() + 60, 77);  // last word of a 4x4 matrix
    WriteI16(head.data() + head::kTemperatureOffset, -321);
    WriteU16(head.data() + head::kTemperatureScale, 40000);
    WriteI16(head.data() + head::kHardIron + 4, -12);
    WriteI16(head.data() + head::kZCellMatrix + 16, 1234);
    WriteU16(head.data() + head::kPressureCalibration + 6, 65000);
    StoreChecksum(head.data(), head.size());
    CTsConf conf;
    ASSERT_TRUE(conf.LoadHead(head));

    EXPECT_EQ(conf.HeadSerialNumber(), "SERIAL-ABCDE");
    EXPECT_TRUE(conf.HasPressureSensor());
    EXPECT_TRUE(conf.HasCompass());
    EXPECT_TRUE(conf.HasTiltSensor());
    EXPECT_FALSE(conf.HasSystem1());
    EXPECT_TRUE(conf.HasInertialSensor());
    EXPECT_TRUE(conf.HasHeadExtension());
    // A stored frequency of 200 reads back as 190.
    EXPECT_EQ(conf.HeadFrequency(), 190);
    EXPECT_EQ(conf.HeadBeams(), 3);
    EXPECT_EQ(conf.TransformationMatrix()[0], -4096);
    EXPECT_EQ(conf.TransformationMatrix()[8], 5792);
    EXPECT_EQ(conf.TransformationMatrix4x4()[15], 77);
    EXPECT_EQ(conf.TemperatureOffset(), -321);
    EXPECT_EQ(conf.TemperatureOffsetScale(), 40000);
    EXPECT_EQ(conf.HardIron()[2], -12);
    EXPECT_EQ(conf.ZCellMatrix()[8], 1234);
    EXPECT_EQ(conf.PressureCalibration()[3], 65000);

    // A frequency written through the setter reads back as written.
    conf.SetHeadFrequency(2000);
    EXPECT_EQ(conf.HeadFrequency(), 2000);
}

TEST(TsConfHead, CalibrationWritersTouchOnlyTheirWords) {
    CTsConf conf;
    ASSERT_TRUE(conf.LoadHead(MakeHead("H1")));
    const auto before = Bytes(conf.Head());
    // Nine magnetometer words from byte 150 and three hard-iron words from byte 168 fill bytes 150
    // to 173. The temperature offset takes bytes 132 and 133.
    conf.SetMagnetometerMatrix({32767, 0, 0, 0, 32767, 0, 0, 0, -32767});
    conf.SetHardIron({1, -2, 3});
    conf.SetTemperatureOffset(-3200);
    const auto after = Bytes(conf.Head());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Every byte outside those words must be unchanged. −32767 at byte 166 is the ninth matrix
        // word, and −2 at byte 170 is the second hard-iron word.
        const bool written = (i >= 150 && i < 174) || i == 132 || i == 133;
        if (!written) {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    EXPECT_EQ(ReadI16(after.data() + 166), -32767);
    EXPECT_EQ(ReadI16(after.data() + 170), -2);
    EXPECT_EQ(ReadI16(after.data() + 132), -3200);
}

TEST(TsConfHead, SerialWriterKeepsRoomForTheTerminator) {
    CTsConf conf;
    // Sixteen characters are cut to eleven and byte 11 is zero, so the twelve-byte field keeps its
    // terminator. A shorter serial is terminated right after its last character.
    conf.SetHeadSerialNumber("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(conf.HeadSerialNumber(), "ABCDEFGHIJK");
    EXPECT_EQ(conf.Head()[head::kSerial + 11], 0);
    conf.SetHeadSerialNumber("NO PROBE");
    EXPECT_EQ(conf.HeadSerialNumber(), "NO PROBE");
    EXPECT_EQ(conf.Head()[head::kSerial + 8], 0);
}

// Word 510 of the user record is written and read back.
TEST(TsConfWords, OffsetsOutsideTheRecordReadZeroAndAreNotWritten) {
    CTsConf conf;
    conf.SetUserWordAt(510, 0x1234);
    EXPECT_EQ(conf.UserWordAt(510), 0x1234);
    // Writes at 511 and 4096 are ignored, and reads there and at the other out-of-record offsets
    // return 0.
    conf.SetUserWordAt(511, 0xFFFF);
    conf.SetUserWordAt(4096, 0xFFFF);
    EXPECT_EQ(conf.UserWordAt(510), 0x1234);
    EXPECT_EQ(conf.UserWordAt(511), 0);
    EXPECT_EQ(conf.HeadWordAt(224), 0);
    EXPECT_EQ(conf.HardwareWordAt(47), 0);
}

}  // namespace
}  // namespace hydrel
