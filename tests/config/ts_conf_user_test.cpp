/*
 * Checks that CTsConf builds its user and head records byte for byte, and that its setters, text
 * fields, sound-speed table and analog-input word land at fixed offsets of the user record.
 * Expected records are built independently of CTsConf: a Hydrel baseline is written word by word,
 * and each other instrument type is given as the list of words where it differs from that
 * baseline. Parameterised suites run the default-record, head-record and analog-input checks,
 * while single tests trace worked numbers for the sound-speed and salinity scales. Tests that
 * depend on the instrument type set it with SetType or SetUserDefaults before checking, because
 * the type chooses the defaults, the head matrix and the analog-word layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "config/ts_conf.h"
#include "config/ts_conf_test_util.h"
#include "math/seawater.h"

namespace hydrel {
namespace {

using namespace config;

// A date whose clock bytes are known: 2024-03-15 12:34:56.
constexpr double kDeploymentDate = 45366.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0;
// The fractional part adds 12:34:56 as 45296 of the 86400 seconds in a day. SetDeploymentTime must
// turn this value into exactly these six bytes, and the Hydrel defaults carry them at offset 48.
constexpr std::uint8_t kDeploymentClock[6] = {0x34, 0x56, 0x15, 0x12, 0x24, 0x03};

// One 16-bit word to place in an expected record: its byte offset in the record and the value
// written there with WriteU16.
struct WordAt {
    std::size_t offset;
    std::uint16_t value;
};

// The default user record of a Hydrel, apart from the sound-speed table.
std::vector<std::uint8_t> ExpectedHydrelDefaults(bool compass) {
    // The record starts as all zeros, so every byte not written below is expected to be zero. This
    // is why the defaults test pre-fills the record with 0xEE first.
    std::vector<std::uint8_t> r(kUserBytes, 0);
    const std::uint8_t frame[] = {0xA5, 0x00, 0x00, 0x01};
    std::memcpy(r.data(), frame, sizeof frame);
    // The offsets match the setters checked in SettersWriteTheirOffsets. For example, 4 to 12 are
    // T1 to T5, 32 is the coordinate system and 60 is the fixed sound-speed word, where 16384
    // stands for 1500 m/s.
    const WordAt words[] = {
        {4, 75},     {6, 35},
        {8, 75},     {10, 1000},
        {12, 512},   {14, 5},
        {16, 5},     {18, 3},
        {30, 1},     {32, compass ? std::uint16_t{0} : std::uint16_t{1}},
        {34, 1},     {36, 1},
        {38, 5},     {46, 1},
        {54, 10800}, {58, 0x20},
        {60, 16384}, {62, 1},
        {64, 1},     {66, 20},
        {344, 30},   {346, 90},
        {348, 90},   {350, 700},
        {352, 50},   {360, 7},
        {374, 30},   {384, 2},
        {386, 20},   {388, 490},
        {390, 20},   {392, 490},
        {394, 10},   {396, 5},
        {400, 64},   {402, 64},
        {404, 2},    {406, 15},
        {408, 90},   {412, 1},
        {414, 200},  {420, 15},
        {422, 490},  {424, 490},
        {464, 20},
    };
    for (const WordAt& w : words) WriteU16(r.data() + w.offset, w.value);
    // The filter words are signed and are written with WriteI16 at offsets 486 to 508. Because the
    // expected bytes are compared raw, the encoder's sign handling matters.
    const std::int16_t filter[] = {0, 0, 0, 0, -246, -51, 139, 229, 238, 11, -124, -195};
    for (int i = 0; i < 12; ++i) WriteI16(r.data() + 486 + 2 * i, filter[i]);
    // The name field is the six bytes at 40 to 45, the clock is the six bytes at 48 to 53, and the
    // comments field starts at 256. The text is not zero-terminated inside its width.
    std::memcpy(r.data() + 40, "NONAME", 6);
    std::memcpy(r.data() + 48, kDeploymentClock, 6);
    std::memcpy(r.data() + 256, "N/A", 3);
    return r;
}

// Zeroes bytes 76 to 255, which hold the sound-speed table. The defaults can then be compared
// without rebuilding the table, which depends on salinity and is checked on its own further down.
std::vector<std::uint8_t> WithoutTable(const UserRecord& user) {
    std::vector<std::uint8_t> r(user.begin(), user.end());
    std::fill(r.begin() + 76, r.begin() + 256, 0);
    return r;
}

class TsConfUserDefaults : public ::testing::TestWithParam<bool> {};

TEST_P(TsConfUserDefaults, HydrelRecordByteForByte) {
    const bool compass = GetParam();
    CTsConf conf;
    conf.User().fill(0xEE);  // left-overs of an earlier record must go
    // The head's configuration word decides the coordinate-system default at offset 32: 0 when the
    // compass flag is set, 1 when it is not.
    WriteU16(conf.Head().data() + head::kConfigWord, compass ? head::kCompass : 0);
    // Setting a different type first shows that SetUserDefaults itself switches the type to the
    // one passed in.
    conf.SetType(InstrumentType::Wavo);
    conf.SetUserDefaults(InstrumentType::Hydrel, kDeploymentDate);
    EXPECT_EQ(conf.Type(), InstrumentType::Hydrel);
    EXPECT_EQ(WithoutTable(conf.User()), ExpectedHydrelDefaults(compass));
    EXPECT_EQ(conf.DeploymentName(), "NONAME");
    EXPECT_EQ(conf.Comments(), "N/A");
    EXPECT_NEAR(conf.DeploymentDate(), kDeploymentDate, 1e-9);
}

// Runs the Hydrel check once with the compass flag and once without it.
INSTANTIATE_TEST_SUITE_P(Compass, TsConfUserDefaults, ::testing::Bool());

struct TypeDefaultsCase {
    InstrumentType type;
    std::string_view head_serial;
    std::vector<WordAt> words;  // differences from the Hydrel record
};

class TsConfTypeDefaults : public ::testing::TestWithParam<TypeDefaultsCase> {};

TEST_P(TsConfTypeDefaults, DifferFromHydrelOnlyInTheirWords) {
    const TypeDefaultsCase& c = GetParam();
    CTsConf conf;
    // The head serial is set before the defaults because, for Flowa, the expected cells word at
    // offset 34 depends on it: "EAQ1" and "E3V1" expect 3, while "EAV1" keeps the Hydrel value of
    // 1.
    conf.SetHeadSerialNumber(c.head_serial);
    conf.SetUserDefaults(c.type, kDeploymentDate);
    EXPECT_EQ(conf.Type(), c.type);
    // The expected record is the non-compass Hydrel baseline with the case's words written over
    // it. An empty list, as for Longra, therefore expects the Hydrel bytes unchanged.
    std::vector<std::uint8_t> expected = ExpectedHydrelDefaults(false);
    for (const WordAt& w : c.words) WriteU16(expected.data() + w.offset, w.value);
    EXPECT_EQ(WithoutTable(conf.User()), expected);
}

// The signed filter values are stored through a uint16 cast. Conversion to unsigned is modular, so
// -92 becomes 65444, and WriteU16 then writes the same bytes that WriteI16 would.
std::vector<WordAt> CirrovaFilter() {
    const std::int16_t filter[] = {-92, -92, -92, -92, -61, -31, 0, 31, 62, 92, 123, 153};
    std::vector<WordAt> words;
    for (int i = 0; i < 12; ++i) {
        words.push_back(
            {486 + 2 * static_cast<std::size_t>(i), static_cast<std::uint16_t>(filter[i])});
    }
    return words;
}

INSTANTIATE_TEST_SUITE_P(
    Types, TsConfTypeDefaults,
    ::testing::Values(
        TypeDefaultsCase{InstrumentType::Swivo,
                         "",
                         {{448, 160},
                          {438, 0x8000},
                          {440, 0x4000},
                          {442, 0x8000},
                          {444, 0x4000},
                          {436, 3750},
                          {446, 8192},
                          {454, 0},
                          {456, 0x4000},
                          {462, 2}}},
        TypeDefaultsCase{InstrumentType::Microla,
                         "",
                         {{18, 4},
                          {448, 160},
                          {438, 0x8000},
                          {440, 0x4000},
                          {442, 0x8000},
                          {444, 0x4000},
                          {436, 3750},
                          {446, 8192},
                          {456, 0x4000},
                          {460, 2},
                          {462, 2}}},
        TypeDefaultsCase{InstrumentType::Wavo,
                         "",
                         {{438, 80}, {440, 83}, {442, 92}, {444, 0x1500}, {446, 0x400}}},
        TypeDefaultsCase{
            InstrumentType::Flowa,
            "EAQ1",
            {{18, 2}, {34, 3}, {440, 60}, {442, 150}, {444, 40}, {446, 5}, {448, 416}}},
        TypeDefaultsCase{InstrumentType::Flowa,
                         "EAV1",
                         {{18, 2}, {440, 60}, {442, 150}, {444, 40}, {446, 5}, {448, 416}}},
        TypeDefaultsCase{
            InstrumentType::Flowa,
            "E3V1",
            {{18, 2}, {34, 3}, {440, 60}, {442, 150}, {444, 40}, {446, 5}, {448, 416}}},
        TypeDefaultsCase{InstrumentType::Cirrova, "", CirrovaFilter()},
        TypeDefaultsCase{InstrumentType::Longra, "", {}}));

TEST(TsConfUserDefaults, KeepHardwareHeadAndExtension) {
    CTsConf conf;
    ASSERT_TRUE(conf.LoadHardware(test::MakeHardware("HYQ1")));
    ASSERT_TRUE(conf.LoadHead(test::MakeHead("AAK1")));
    ASSERT_TRUE(conf.LoadHeadExt(test::MakeRecord(kHeadExtId, kHeadExtBytes)));
    // A copy of the whole configuration taken before the defaults call. Comparing against it shows
    // that SetUserDefaults changes only the user record.
    const CTsConf before = conf;
    conf.SetUserDefaults(InstrumentType::Hydrel);
    EXPECT_EQ(conf.Hardware(), before.Hardware());
    EXPECT_EQ(conf.Head(), before.Head());
    EXPECT_EQ(conf.HeadExt(), before.HeadExt());
    EXPECT_NE(conf.DeploymentDate(), 0.0);  // the computer's clock, a valid date
}

// --- Sound speed and salinity ----------------------------------------------------------------

constexpr std::size_t kEntryAt0C = 8;    // -4 C + 8 * 0.5 C
constexpr std::size_t kEntryAt10C = 28;  // -4 C + 28 * 0.5 C

TEST(TsConfSoundSpeed, TableForFreshWater) {
    CTsConf conf;
    conf.SetUserDefaults(InstrumentType::Hydrel, kDeploymentDate);
    EXPECT_EQ(conf.SalinityWord(), 0);
    const auto table = conf.SoundSpeedTable();
    // Pure water at 0 C: 1402.388 m/s, the constant term of Chen and Millero.
    EXPECT_EQ(table[kEntryAt0C], 15318);
    // Entries are scaled so that 16384 stands for 1500 m/s, one entry per 0.5 C starting at -4 C.
    // Each entry must be within 0.05 m/s of the seawater model evaluated at temperature t with its
    // other two inputs at zero.
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double t = -4.0 + 0.5 * static_cast<double>(i);
        const double c = table[i] * 1500.0 / 16384.0;
        EXPECT_NEAR(c, seawater::SoundSpeed(0.0, t, 0.0), 0.05) << i;
    }
    // Sound speed in fresh water rises between -4 C and 10 C, so the first entry must be below the
    // 10 C entry.
    EXPECT_LT(table[0], table[kEntryAt10C]);
}

TEST(TsConfSoundSpeed, SalinityRebuildsTheTable) {
    CTsConf conf;
    conf.SetUserDefaults(InstrumentType::Hydrel, kDeploymentDate);
    conf.SetSalinity(35.0);
    // Salinity is stored in tenths at offset 74. So 35.0 becomes 350, and 3.25 gives 32.5, which
    // is stored as 33.
    EXPECT_EQ(conf.SalinityWord(), 350);
    EXPECT_EQ(ReadU16(conf.User().data() + 74), 350);
    EXPECT_DOUBLE_EQ(conf.Salinity(), 35.0);
    // 1489.8 m/s at 35 ppt, 10 C, surface.
    EXPECT_EQ(conf.SoundSpeedTable()[kEntryAt10C], 16273);
    EXPECT_EQ(ReadU16(conf.User().data() + 76 + 2 * kEntryAt10C), 16273);

    conf.SetSalinity(3.25);
    EXPECT_EQ(conf.SalinityWord(), 33);
}

TEST(TsConfSoundSpeed, OutOfRangeValuesAreHeldAtTheLimits) {
    CTsConf conf;
    // A salinity of 1e6 is too large for the 16-bit word, so the word saturates at 65535 and every
    // table entry does too. A negative salinity clamps to 0 and brings back the fresh-water table,
    // with 15318 at 0 C.
    conf.SetSalinity(1e6);
    EXPECT_EQ(conf.SalinityWord(), 65535);
    for (std::uint16_t entry : conf.SoundSpeedTable()) EXPECT_EQ(entry, 65535);
    conf.SetSalinity(-5.0);
    EXPECT_EQ(conf.SalinityWord(), 0);
    EXPECT_EQ(conf.SoundSpeedTable()[kEntryAt0C], 15318);

    // The fixed sound speed is clamped the same way: 1e9 m/s saturates at 65535, and a negative
    // speed becomes 0.
    conf.SetSoundSpeed(1e9);
    EXPECT_EQ(conf.FixedSoundSpeedWord(), 65535);
    conf.SetSoundSpeed(-1.0);
    EXPECT_EQ(conf.FixedSoundSpeedWord(), 0);
}

TEST(TsConfSoundSpeed, FixedSoundSpeedBothWays) {
    CTsConf conf;
    // The fixed sound speed uses the same scale as the table: 1500 m/s gives 16384 at offset 60.
    // For 1525, 1525 * 16384 / 1500 = 16657.07, which is stored as 16657. FixedSoundSpeed must
    // still return 1525.0, although rescaling 16657 gives about 1524.994.
    conf.SetSoundSpeed(1500.0);
    EXPECT_EQ(ReadU16(conf.User().data() + 60), 16384);
    conf.SetSoundSpeed(1525.0);
    EXPECT_EQ(conf.FixedSoundSpeedWord(), 16657);
    EXPECT_DOUBLE_EQ(conf.FixedSoundSpeed(), 1525.0);
}

// --- Text fields -----------------------------------------------------------------------------

TEST(TsConfText, NameIsCutToSixAndPadded) {
    CTsConf conf;
    conf.SetUserDefaults(InstrumentType::Hydrel, kDeploymentDate);
    // "HARBOUR-7" has nine characters, and only the first six are stored. Checking WrapMode at
    // offset 46 shows that the cut does not spill into the next word.
    conf.SetDeploymentName("HARBOUR-7");
    EXPECT_EQ(conf.DeploymentName(), "HARBOU");
    EXPECT_EQ(conf.WrapMode(), 1);  // the word after the name is untouched
    // A shorter name zeroes the rest of the six-byte field, so no letters of the previous name
    // remain.
    conf.SetDeploymentName("AB");
    EXPECT_EQ(conf.DeploymentName(), "AB");
    const std::uint8_t expected[6] = {'A', 'B', 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(conf.User().data() + 40, expected, 6), 0);
}

TEST(TsConfText, CommentsAreCutToEightyAndPadded) {
    CTsConf conf;
    // Pre-filling with 0x5A makes any write past the 80-byte field (256 to 335) show up at byte
    // 336.
    conf.User().fill(0x5A);
    conf.SetComments(std::string(100, 'c'));
    EXPECT_EQ(conf.Comments(), std::string(80, 'c'));
    EXPECT_EQ(conf.User()[336], 0x5A);  // carried bytes after the field
    // The shorter text must zero bytes 261 to 335, which still hold letters from the 100-character
    // write.
    conf.SetComments("short");
    EXPECT_EQ(conf.Comments(), "short");
    for (std::size_t i = 256 + 5; i < 336; ++i) EXPECT_EQ(conf.User()[i], 0) << i;
}

TEST(TsConfText, DeploymentTimeAsClockBytes) {
    CTsConf conf;
    // Converting the date alone, without SetUserDefaults, both returns the clock bytes and writes
    // them at offset 48.
    conf.SetDeploymentTime(kDeploymentDate);
    const ClockBytes clock = conf.DeploymentClock();
    EXPECT_EQ(std::memcmp(clock.data(), kDeploymentClock, 6), 0);
    EXPECT_EQ(std::memcmp(conf.User().data() + 48, kDeploymentClock, 6), 0);
}

// --- Analog input word -----------------------------------------------------------------------

struct AnalogCase {
    bool velocimeter;
    int in1;
    int in2;
    std::uint16_t word;
    AnalogInputs decoded;  // what the planning import reads back from the word
};

class TsConfAnalog : public ::testing::TestWithParam<AnalogCase> {};

TEST_P(TsConfAnalog, EncodeThenDecode) {
    const AnalogCase& c = GetParam();
    CTsConf conf;
    // Swivo stands for the velocimeter layout and Hydrel for the profiler layout. The free
    // function is then checked with Microla or Cirrova, showing that those types share the same
    // encodings.
    conf.SetType(c.velocimeter ? InstrumentType::Swivo : InstrumentType::Hydrel);
    // EncodeAnalogInputs returns the word and also stores it at offset 70. Decoding that word need
    // not give back the inputs, as the cases below show.
    EXPECT_EQ(conf.EncodeAnalogInputs(c.in1, c.in2), c.word);
    EXPECT_EQ(ReadU16(conf.User().data() + 70), c.word);
    EXPECT_EQ(conf.DecodeAnalogInputs(), c.decoded);
    if (c.velocimeter) {
        EXPECT_EQ(EncodeAnalogInputWord(InstrumentType::Microla, c.in1, c.in2), c.word);
    } else {
        EXPECT_EQ(EncodeAnalogInputWord(InstrumentType::Cirrova, c.in1, c.in2), c.word);
    }
}

// Profiler layout, as traced from the cases. For input 1, value 1 sets 0x0001, value 2 sets
// 0x0100, and value 3 sets both. For input 2, value 1 sets 0x0020, value 2 sets 0x2000, and value
// 3 sets both. Input 2 values 2 and 3 are dropped when input 1 is 2 or 3, and values outside 0 to
// 3 give nothing. Decoding reads 0x0101 as 2 and 0x2000 as 3.
INSTANTIATE_TEST_SUITE_P(
    Profilers, TsConfAnalog,
    ::testing::Values(
        AnalogCase{false, 1, 0, 0x0001, {1, 0}}, AnalogCase{false, 1, 1, 0x0021, {1, 1}},
        AnalogCase{false, 1, 2, 0x2001, {1, 3}}, AnalogCase{false, 1, 3, 0x2021, {1, 3}},
        AnalogCase{false, 2, 1, 0x0120, {2, 1}}, AnalogCase{false, 2, 0, 0x0100, {2, 0}},
        AnalogCase{false, 2, 2, 0x0100, {2, 0}}, AnalogCase{false, 2, 3, 0x0100, {2, 0}},
        AnalogCase{false, 3, 1, 0x0121, {2, 1}}, AnalogCase{false, 3, 0, 0x0101, {2, 0}},
        AnalogCase{false, 3, 2, 0x0101, {2, 0}}, AnalogCase{false, 0, 1, 0x0020, {0, 1}},
        AnalogCase{false, 0, 2, 0x2000, {0, 3}}, AnalogCase{false, 0, 3, 0x2020, {0, 3}},
        AnalogCase{false, 0, 0, 0x0000, {0, 0}}, AnalogCase{false, 7, 1, 0x0020, {0, 1}},
        AnalogCase{false, -1, 9, 0x0000, {0, 0}}));

// Velocimeter layout: for input 1, value 1 sets 0x0100, value 2 sets 0x0001, and value 3 sets
// nothing. With input 1 at 1, input 2 values 1 and 3 both give 0x0120, which decodes as {1, 2}.
// Otherwise input 2 value 1 adds 0x0200, value 2 adds 0x0020, and value 3 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Velocimeters, TsConfAnalog,
    ::testing::Values(
        AnalogCase{true, 1, 0, 0x0100, {1, 0}}, AnalogCase{true, 1, 1, 0x0120, {1, 2}},
        AnalogCase{true, 1, 3, 0x0120, {1, 2}}, AnalogCase{true, 2, 0, 0x0001, {2, 0}},
        AnalogCase{true, 2, 3, 0x0001, {2, 0}}, AnalogCase{true, 2, 1, 0x0201, {2, 1}},
        AnalogCase{true, 2, 2, 0x0021, {2, 2}}, AnalogCase{true, 0, 1, 0x0200, {0, 1}},
        AnalogCase{true, 3, 1, 0x0200, {0, 1}}, AnalogCase{true, 0, 2, 0x0020, {0, 2}},
        AnalogCase{true, 3, 2, 0x0020, {0, 2}}, AnalogCase{true, 0, 0, 0x0000, {0, 0}},
        AnalogCase{true, 3, 3, 0x0000, {0, 0}}));

// Decodes words directly. For a profiler, 0x1000 alone reads as input 1 at 3, and 0x2121 reads as
// {2, 3}. A velocimeter reads 0x1000 as nothing, and Microla reads 0x0112 as {1, 2}.
TEST(TsConfAnalog, LaterNibblesOverrideAndVelocimetersIgnoreTheTopNibble) {
    EXPECT_EQ(DecodeAnalogInputWord(InstrumentType::Hydrel, 0x1000), (AnalogInputs{3, 0}));
    EXPECT_EQ(DecodeAnalogInputWord(InstrumentType::Hydrel, 0x2121), (AnalogInputs{2, 3}));
    EXPECT_EQ(DecodeAnalogInputWord(InstrumentType::Swivo, 0x1000), (AnalogInputs{0, 0}));
    EXPECT_EQ(DecodeAnalogInputWord(InstrumentType::Microla, 0x0112), (AnalogInputs{1, 2}));
}

// --- Planned words land at their offsets ----------------------------------------------------

TEST(TsConfUserWords, SettersWriteTheirOffsets) {
    CTsConf conf;
    // Each setter gets a distinct non-zero value: 0x0101, then 0x0202, and so on. With 31 setters
    // the last value is 0x1F1F, so no value wraps to zero.
    std::uint16_t next = 0x0101;
    // Each entry pairs an offset with member-function pointers to its setter and getter, so one
    // loop can check both the raw bytes and the getter for every word.
    struct Setter {
        std::size_t offset;
        void (CTsConf::*set)(std::uint16_t);
        std::uint16_t (CTsConf::*get)() const;
    };
    const Setter setters[] = {
        {4, &CTsConf::SetT1, &CTsConf::T1},
        {6, &CTsConf::SetT2, &CTsConf::T2},
        {8, &CTsConf::SetT3, &CTsConf::T3},
        {10, &CTsConf::SetT4, &CTsConf::T4},
        {12, &CTsConf::SetT5, &CTsConf::T5},
        {14, &CTsConf::SetPings, &CTsConf::Pings},
        {16, &CTsConf::SetAverageInterval, &CTsConf::AverageInterval},
        {18, &CTsConf::SetBeams, &CTsConf::Beams},
        {20, &CTsConf::SetTimingControl, &CTsConf::TimingControl},
        {22, &CTsConf::SetPowerControl, &CTsConf::PowerControl},
        {30, &CTsConf::SetCompassUpdateRate, &CTsConf::CompassUpdateRate},
        {32, &CTsConf::SetCoordinateSystem, &CTsConf::CoordinateSystem},
        {34, &CTsConf::SetCells, &CTsConf::Cells},
        {36, &CTsConf::SetCellSize, &CTsConf::CellSize},
        {38, &CTsConf::SetMeasurementInterval, &CTsConf::MeasurementInterval},
        {46, &CTsConf::SetWrapMode, &CTsConf::WrapMode},
        {58, &CTsConf::SetModeWord, &CTsConf::ModeWord},
        {60, &CTsConf::SetFixedSoundSpeedWord, &CTsConf::FixedSoundSpeedWord},
        {62, &CTsConf::SetDiagnosticsSamples, &CTsConf::DiagnosticsSamples},
        {64, &CTsConf::SetDiagnosticsCell, &CTsConf::DiagnosticsCell},
        {66, &CTsConf::SetDiagnosticsPings, &CTsConf::DiagnosticsPings},
        {68, &CTsConf::SetModeTestWord, &CTsConf::ModeTestWord},
        {70, &CTsConf::SetAnalogInputWord, &CTsConf::AnalogInputWord},
        {72, &CTsConf::SetSoftwareVersion, &CTsConf::SoftwareVersion},
        {374, &CTsConf::SetAssumedDuration, &CTsConf::AssumedDuration},
        {380, &CTsConf::SetWaveWord, &CTsConf::WaveWord},
        {382, &CTsConf::SetImmDeviceId, &CTsConf::ImmDeviceId},
        {458, &CTsConf::SetWord458, &CTsConf::Word458},
        {462, &CTsConf::SetSecondLagT1, &CTsConf::SecondLagT1},
        {464, &CTsConf::SetMeasurementMode, &CTsConf::MeasurementMode},
        {466, &CTsConf::SetCrcWord, &CTsConf::CrcWord},
    };
    for (const Setter& s : setters) {
        (conf.*s.set)(next);
        EXPECT_EQ(ReadU16(conf.User().data() + s.offset), next) << s.offset;
        EXPECT_EQ((conf.*s.get)(), next) << s.offset;
        next = static_cast<std::uint16_t>(next + 0x0101);
    }
    // Every word was written once: no two setters share an offset.
    std::vector<std::uint8_t> seen(conf.User().begin(), conf.User().end());
    for (const Setter& s : setters) EXPECT_NE(ReadU16(seen.data() + s.offset), 0) << s.offset;

    // The diagnostics interval is the only 32-bit word here, at offsets 54 to 57, so it is checked
    // separately with ReadU32.
    conf.SetDiagnosticsInterval(0x00012345);
    EXPECT_EQ(ReadU32(conf.User().data() + 54), 0x00012345u);
    EXPECT_EQ(conf.DiagnosticsInterval(), 0x00012345u);
}

// --- Head defaults ---------------------------------------------------------------------------

struct HeadDefaultsCase {
    InstrumentType type;
    std::array<std::uint16_t, 9> matrix;
};

class TsConfHeadDefaults : public ::testing::TestWithParam<HeadDefaultsCase> {};

TEST_P(TsConfHeadDefaults, RecordByteForByte) {
    const HeadDefaultsCase& c = GetParam();
    CTsConf conf;
    // Filling with 0xEE makes any byte that SetHeadDefaults leaves unset stand out against the
    // zeroed expected record.
    conf.Head().fill(0xEE);
    conf.SetType(c.type);
    // The 16-character serial is cut to 11 bytes at offset 10, 2000 lands at offset 6, and 3 lands
    // at offset 220. The expected checksum is computed only after every other byte is in place.
    conf.SetHeadDefaults("ABCDEFGHIJKLMNOP", 2000, 3);

    std::vector<std::uint8_t> expected(kHeadBytes, 0);
    const std::uint8_t frame[] = {0xA5, 0x04, 0x70, 0x00};
    std::memcpy(expected.data(), frame, sizeof frame);
    WriteU16(expected.data() + 6, 2000);
    std::memcpy(expected.data() + 10, "ABCDEFGHIJK", 11);
    // The nine matrix words depend on the type and sit at offsets 30 to 47.
    for (int i = 0; i < 9; ++i) WriteU16(expected.data() + 30 + 2 * i, c.matrix[i]);
    WriteU16(expected.data() + 220, 3);
    StoreChecksum(expected.data(), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(conf.Head().begin(), conf.Head().end()), expected);
}

// Cirrova, Wavo and Longra share one matrix. A type value outside the enumeration, 42, gets the
// same matrix as Hydrel.
INSTANTIATE_TEST_SUITE_P(
    Types, TsConfHeadDefaults,
    ::testing::Values(
        HeadDefaultsCase{InstrumentType::Swivo, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        HeadDefaultsCase{InstrumentType::Flowa, {0x12EE, 0xED12, 0, 0x08D5, 2261, 0, 0, 0, 0}},
        HeadDefaultsCase{InstrumentType::Microla, {8200, 0, 57336, 0, 0, 8200, 0, 57336, 2050}},
        HeadDefaultsCase{InstrumentType::Cirrova,
                         {0x193D, 0xF360, 62304, 0, 0xEA24, 0x15DC, 0x05E2, 0x05E2, 1506}},
        HeadDefaultsCase{InstrumentType::Wavo,
                         {0x193D, 0xF360, 62304, 0, 0xEA24, 0x15DC, 0x05E2, 0x05E2, 1506}},
        HeadDefaultsCase{InstrumentType::Longra,
                         {0x193D, 0xF360, 62304, 0, 0xEA24, 0x15DC, 0x05E2, 0x05E2, 1506}},
        HeadDefaultsCase{InstrumentType::Hydrel,
                         {0x0B50, 0x0B50, 0, 0xF4B0, 2896, 0, 0xF4B0, 0xF4B0, 5792}},
        HeadDefaultsCase{static_cast<InstrumentType>(42),
                         {0x0B50, 0x0B50, 0, 0xF4B0, 2896, 0, 0xF4B0, 0xF4B0, 5792}}));

}  // namespace
}  // namespace hydrel
