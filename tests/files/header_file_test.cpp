// The header file of a conversion, checked byte for byte against a header built by hand.

#include "files/header_file.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"

namespace hydrel {
namespace {

namespace hw = config::hw;
namespace head = config::head;

std::filesystem::path GoldenDirectory() {
    // The data folder is given by the build as an absolute path: __FILE__ may be relative to
    // wherever the compiler ran (a compiler cache rewrites it), not to the test's folder.
    return HYDREL_TEST_DATA;
}

// The file is read in binary so that CR LF pairs reach the comparison unchanged. A file that
// cannot be opened yields an empty string, which the golden test rejects before comparing.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The true flag marks the date as present. A default OleDate {} is what a later test uses for a
// time that should print N/A.
OleDate Date(int year, int month, int day, int hour, int minute, int second) {
    const CSystemTime time(static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(hour),
                           static_cast<std::uint16_t>(minute), static_cast<std::uint16_t>(second));
    return {time.GetDate(), true};
}

// No terminator is written. The field must already hold zeros past the text, or the new text must
// be as long as the one it replaces, as "1.90" is over "3.37".
void PutText(std::uint8_t* at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) at[i] = static_cast<std::uint8_t>(text[i]);
}

// The hardware record of a Hydrel with an inductive modem board, firmware 3.37, revision 2.
void FillHardware(CTsConf& conf) {
    config::HardwareRecord& r = conf.Hardware();
    // The record is zeroed first so that unset fields, and the bytes after short texts, read as
    // zero.
    r.fill(0);
    config::WriteRecordHeader(r.data(), config::kHardwareId, config::kHardwareBytes);
    PutText(r.data() + hw::kSerial, "HYQ 1234");
    WriteU16(r.data() + hw::kConfigWord, hw::kImmFitted);
    WriteI16(r.data() + hw::kAnalog1A1, -12);
    WriteU16(r.data() + hw::kRevision, 2);
    WriteU16(r.data() + hw::kRecorderSize, 0x0800);  // 128 MByte
    WriteU16(r.data() + hw::kStatus, hw::kAnalogCalibrationPresent);
    WriteI16(r.data() + hw::kAnalog1A0, 345);
    r[hw::kSyncDataOutDelay] = 5;
    r[hw::kSyncPowerDownDelay] = hw::kDelayNotSet;
    WriteI16(r.data() + hw::kAnalog2A1, 7);
    WriteI16(r.data() + hw::kAnalog2A0, -8);
    // Bits 12 and up hold the send count (3), and the lower bits hold the delay (250). This
    // matches the later "1u << 12: no delay, one send" case.
    WriteU16(r.data() + hw::kSerialOutput, (3u << 12) | 250u);
    PutText(r.data() + hw::kFirmware, "3.37");
    // The checksum is recomputed after every field has been written, so it covers the record's
    // final bytes.
    conf.UpdateChecksum(CTsConf::Record::Hardware);
}

// The head: 2 MHz, three beams, pressure, compass and tilt sensor, a few raw words set.
void FillHead(CTsConf& conf) {
    // The head defaults are filled first, then the raw words below overwrite parts of them. The
    // arguments are the serial text, the frequency and three beams.
    conf.SetHeadDefaults("HQK1001", 2000, 3);
    std::uint8_t* h = conf.Head().data();
    WriteU16(h + head::kConfigWord, head::kPressureSensor | head::kCompass | head::kTiltSensor);
    conf.SetMagnetometerMatrix({16384, 0, -16384, 0, 32767, 0, 0, 0, 32767});
    conf.SetHardIron({12, -34, 56});
    const std::uint16_t pressure[] = {1000, 2000, 3000, 4000};
    for (int i = 0; i < 4; ++i) WriteU16(h + head::kPressureCalibration + 2 * i, pressure[i]);
    const std::int16_t system5[] = {1, -2, 3, -4};
    // These raw offsets have no named constant, and neither do 66, 192 and 196 below. The golden
    // header expects exactly these values. Note that 40000 fits only in an unsigned word.
    for (int i = 0; i < 4; ++i) WriteI16(h + 22 + 2 * i, system5[i]);
    for (int i = 0; i < 9; ++i) WriteI16(h + 66 + 2 * i, static_cast<std::int16_t>(i + 1));
    WriteI16(h + 192, -5);
    WriteU16(h + 196, 40000);
    conf.UpdateChecksum(CTsConf::Record::Head);
}

// The deployment as planned, written into the user record.
void FillUser(CTsConf& conf) {
    // The plan is built through CConfig and exported, so the user record carries what
    // ExportToInstrument writes.
    CConfig plan;
    plan.Set(plan::kPowerLevel, 2);
    plan.Set(plan::kFixedSoundSpeed, 1);
    plan.Set(plan::kSoundSpeed, 1525.0);
    plan.Set(plan::kRawMagnetometer, 1);
    plan.Set(plan::kInput1, 1);
    plan.Set(plan::kInput2, 1);
    plan.Set(plan::kSerialCt, 1);
    plan.Set(plan::kOutputPower, 1);
    plan.Set(plan::kWrapMode, 1);
    plan.Set(plan::kImmEnabled, 1);
    plan.Set(plan::kImmDeviceId, 7);
    plan.Set(plan::kImmAscii, 1);
    plan.Set(plan::kDeploymentName, "DEP01");
    // The comments hold a CR LF inside them, so the header must print a comment that spans two
    // lines.
    plan.Set(plan::kComments, "First line\r\nSecond line");
    plan.Set(plan::kDeploymentStart, Date(2021, 3, 5, 14, 7, 9).date);
    plan.Recompute();
    plan.ExportToInstrument(conf);
    // These raw writes come after ExportToInstrument, so the export cannot overwrite them. The
    // checksum is recomputed last so that it covers them too.
    conf.SetSoftwareVersion(13703);
    for (int i = 0; i < 4; ++i) {
        conf.SetUserWordAt(76 + 2 * i, static_cast<std::uint16_t>(16001 + i));
    }
    for (int i = 0; i < 10; ++i) {
        conf.SetUserWordAt(436 + 2 * i, static_cast<std::uint16_t>(1000 + i));
    }
    conf.SetUserWordAt(468, 46);
    conf.SetUserWordAt(472, 48);
    conf.SetMeasurementMode(config::user::kMeasurementRecorderDeployment);
    conf.SetCrcWord(0x0003);
    conf.UpdateChecksum(CTsConf::Record::User);
}

// Builds a complete Hydrel configuration and a HeaderContent that describes one run of it. content
// holds raw pointers to conf and plan, so a GoldenRun is only used where it is built. A copy or
// move would leave its pointers aimed at the original.
struct GoldenRun {
    CTsConf conf;
    CConfig plan;
    HeaderContent content;

    GoldenRun() {
        // The type is set first, then hardware and head, then Classify, then the user record. The
        // plan imports only after the user record is complete.
        conf.SetType(InstrumentType::Hydrel);
        FillHardware(conf);
        FillHead(conf);
        conf.Classify();
        FillUser(conf);
        plan.ImportFromInstrument(conf, 0);

        content.dataFilePath = "/data/DEP01.hyq";
        content.conf = &conf;
        content.plan = &plan;
        // The three flags let the header print its configuration sections; a later test clears
        // them to drop those sections.
        content.userConfigFound = true;
        content.hardwareConfigFound = true;
        content.headConfigFound = true;
        // With 1234 measurements and 2 checksum errors, the summary shows real numbers rather than
        // N/A.
        content.measurements = 1234;
        content.checksumErrors = 2;
        content.firstTime = Date(2021, 3, 5, 14, 10, 0);
        content.lastTime = Date(2021, 3, 6, 2, 0, 0);
        // The CT columns belong to record 0x01 only: the diagnostics keep the base form.
        content.outputs = {{"/data/DEP01.dat", VelocityColumnTable(false, true, false, false)},
                           {"/data/DEP01.dia", VelocityColumnTable(false, false, false, false)}};
    }
};

// The lines of a header text, split at CR LF.
std::vector<std::string> Lines(const std::string& text) {
    // The text after the last CR LF is always added, so a text ending in CR LF gives an empty last
    // line: "a\r\nb\r\n" gives "a", "b", "".
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Lines must match whole, so the padding is part of the line. Labels are padded so that values
// start at the 39th character: "Number of measurements" is 22 characters followed by 16 spaces.
bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : Lines(text)) {
        if (l == line) return true;
    }
    return false;
}

TEST(HeaderFile, HydrelRunMatchesTheHandBuiltHeader) {
    const GoldenRun run;
    const std::string expected = ReadFile(GoldenDirectory() / "hydrel_golden.hdr");
    // An empty expected text means the golden file is missing or unreadable. Stopping here avoids
    // a confusing diff against nothing.
    ASSERT_FALSE(expected.empty());
    const std::string actual = FormatHeader(run.content);
    EXPECT_EQ(actual, expected);
    // Show the first differing line, which the whole-text comparison hides in a long diff.
    const auto a = Lines(actual), e = Lines(expected);
    for (std::size_t i = 0; i < std::min(a.size(), e.size()); ++i) {
        if (a[i] != e[i]) {
            ADD_FAILURE() << "line " << i + 1 << ":\n  got      [" << a[i] << "]\n  expected ["
                          << e[i] << "]";
            break;
        }
    }
}

TEST(HeaderFile, WrittenFileHoldsTheSameBytes) {
    const GoldenRun run;
    // A fixed name in the temp folder is used. remove still runs when EXPECT_EQ fails, since
    // EXPECT does not return. Only a failed ASSERT skips it.
    const auto path = std::filesystem::temp_directory_path() / "hydrel_header_test.hdr";
    std::string error;
    ASSERT_TRUE(WriteHeaderFile(path.string(), run.content, &error)) << error;
    EXPECT_EQ(ReadFile(path), FormatHeader(run.content));
    std::filesystem::remove(path);
}

TEST(HeaderFile, UnwritableFileIsReportedWithItsName) {
    const GoldenRun run;
    std::string error;
    EXPECT_FALSE(WriteHeaderFile("/nonexistent-folder/x.hdr", run.content, &error));
    // The error is the file name, a CR, then the reason, the same layout as conversion messages.
    EXPECT_EQ(error, "/nonexistent-folder/x.hdr\rUnable to open file.");
}

TEST(HeaderFile, HeaderOnlyRunPrintsNotApplicableCountsAndTheIndexTimes) {
    GoldenRun run;
    // In a header-only run the counts print N/A, but the given times are still printed. Date(2021,
    // 3, 5, 14, 10, 0) appears as 03/05/21 14:10:00.000.
    run.content.headerOnly = true;
    run.content.firstTime = Date(2021, 3, 5, 14, 10, 0);  // the file's first and last record
    run.content.lastTime = Date(2021, 4, 1, 0, 0, 0);
    const std::string text = FormatHeaderSections(run.content);
    const std::string expected = "[/data/DEP01.hyq]\r\n" + std::string(69, '-') +
                                 "\r\n"
                                 "Number of measurements                N/A\r\n"
                                 "Number of checksum errors             N/A\r\n"
                                 "Time of first measurement             03/05/21 14:10:00.000\r\n"
                                 "Time of last measurement              04/01/21 00:00:00.000\r\n"
                                 "\r\nUser setup\r\n";
    // Only the start of the text is compared, up to and including the "User setup" heading.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
}

TEST(HeaderFile, RunThatConvertedNothingPrintsNotApplicableTimes) {
    GoldenRun run;
    run.content.measurements = 0;
    run.content.checksumErrors = 0;
    // A default date, with its flag unset, prints N/A. The count still prints 0 because this is
    // not a header-only run.
    run.content.firstTime = {};
    run.content.lastTime = {};
    const std::string text = FormatHeaderSections(run.content);
    EXPECT_TRUE(HasLine(text, "Number of measurements                0"));
    EXPECT_TRUE(HasLine(text, "Time of first measurement             N/A"));
    EXPECT_TRUE(HasLine(text, "Time of last measurement              N/A"));
}

TEST(HeaderFile, SwivoSummaryCountsByKindAndReportsAMissingVelocityHeader) {
    GoldenRun run;
    // A Swivo header counts checksum errors by kind and reports data gaps. The single checksum
    // line with the fixture's 2 must not appear.
    run.conf.SetType(InstrumentType::Swivo);
    run.content.velocityChecksumErrors = 3;
    run.content.sensorChecksumErrors = 4;
    run.content.dataGaps = 5;
    const std::string text = FormatHeaderSections(run.content);
    EXPECT_TRUE(HasLine(text, "Number of velocity checksum errors    3"));
    EXPECT_TRUE(HasLine(text, "Number of sensor checksum errors      4"));
    EXPECT_TRUE(HasLine(text, "Number of data gaps                   5"));
    EXPECT_FALSE(HasLine(text, "Number of checksum errors             2"));
    EXPECT_NE(text.find("\r\nVelocity header\r\n*** not found ***\r\n"), std::string::npos);
}

TEST(HeaderFile, MissingRecordsDropTheirSections) {
    GoldenRun run;
    run.content.userConfigFound = false;
    run.content.hardwareConfigFound = false;
    run.content.headConfigFound = false;
    // With no records found and no outputs, nothing should follow the "Data file format" heading.
    run.content.outputs.clear();
    const std::string text = FormatHeader(run.content);
    EXPECT_EQ(text.find("User setup"), std::string::npos);
    EXPECT_EQ(text.find("Hardware configuration"), std::string::npos);
    EXPECT_EQ(text.find("Head configuration"), std::string::npos);
    const std::string tail =
        "Time of last measurement              03/06/21 02:00:00.000\r\n"
        "\r\nData file format";
    // This guards the substr: if the text were shorter than tail, the start position would wrap to
    // a huge value and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(HeaderFile, UnknownSoftwareVersionPrintsNotApplicable) {
    GoldenRun run;
    run.conf.SetSoftwareVersion(0);
    const std::string text = FormatHeaderSections(run.content);
    // An unknown software version turns salinity to N/A as well as the version line itself.
    EXPECT_TRUE(HasLine(text, "Salinity                              N/A"));
    EXPECT_TRUE(HasLine(text, "Software version                      N/A"));
}

TEST(HeaderFile, UserSetupWordsChooseTheirTexts) {
    struct Case {
        const char* what;
        void (*edit)(CTsConf&);
        const char* line;
    };
    const Case cases[] = {
        {"4 Hz sampling", [](CTsConf& c) { c.SetT5(128); },
         "Sampling rate                         4 Hz"},
        {"unknown start command", [](CTsConf& c) { c.SetMeasurementMode(11); },
         "Start command                         11"},
        {"planned start command", [](CTsConf& c) { c.SetMeasurementMode(20); },
         "Start command                         None"},
        {"CRC state unknown", [](CTsConf& c) { c.SetCrcWord(0x0001); },
         "CRC download                          Unknown"},
        {"CRC off", [](CTsConf& c) { c.SetCrcWord(0x0002); },
         "CRC download                          OFF"},
        {"measured sound speed", [](CTsConf& c) { c.SetModeWord(c.ModeWord() & ~1u); },
         "Sound speed                           MEASURED"},
        {"BEAM coordinates", [](CTsConf& c) { c.SetCoordinateSystem(2); },
         "Coordinate system                     BEAM"},
        {"HIGH power", [](CTsConf& c) { c.SetTimingControl(0); },
         "Powerlevel                            HIGH"},
        {"LOW power", [](CTsConf& c) { c.SetTimingControl(0x60); },
         "Powerlevel                            LOW"},
        {"analog input 2 without CT", [](CTsConf& c) { c.SetModeWord(c.ModeWord() & ~0x200u); },
         "External input 2                      STANDARD"},
        {"wave input 2", [](CTsConf& c) { c.SetAnalogInputWord(0x0200); },
         "External input 2                      WAVE"},
        {"no input 1", [](CTsConf& c) { c.SetAnalogInputWord(0x0000); },
         "Analog input 1                        NONE"},
        {"MS5 sonde", [](CTsConf& c) { c.SetModeTestWord(c.ModeTestWord() | 0x1000); },
         "External input 3                      HYDROLAB MS5"},
        {"IMM low power", [](CTsConf& c) { c.SetModeTestWord(c.ModeTestWord() | 0x400); },
         "IMM Transmit power level              LOW"},
        {"empty comments", [](CTsConf& c) { c.SetComments(""); },
         "Comments                              "},
    };
    for (const Case& c : cases) {
        // A fresh run is built for each case so that no edit carries over into the next. content
        // points at run.conf, so edits made through conf reach the header.
        GoldenRun run;
        c.edit(run.conf);
        EXPECT_TRUE(HasLine(FormatHeaderSections(run.content), c.line)) << c.what;
    }
}

// The set-up block of the other instrument types: from the head of "User setup" to the first
// line of the common block.
std::string TypeBlock(const GoldenRun& run, const std::string& nextLine) {
    const std::string text = FormatHeaderSections(run.content);
    const std::string head = "\r\nUser setup\r\n" + std::string(69, '-') + "\r\n";
    const std::size_t start = text.find(head);
    const std::size_t end = text.find(nextLine, start);
    if (start == std::string::npos || end == std::string::npos) return "(block not found)";
    return text.substr(start + head.size(), end - start - head.size());
}

// Sets the words the two velocimeter cases share. ticks is the average interval, read against each
// type's tick rate.
void SetVelocimeterWords(CTsConf& conf, InstrumentType type, std::uint16_t ticks) {
    conf.SetType(type);
    conf.SetAverageInterval(ticks);
    conf.SetT1(125);  // 75 cm at 2 MHz
    conf.SetT3(32);   // 76 cm
    // T5 of 40 gives "Samples per burst 40" in the Microla block. In the Swivo block, continuous
    // sampling turns it to N/A.
    conf.SetT5(40);
    // 900 is printed as "900 sec" for the Microla. The Swivo block shows CONTINUOUS instead,
    // because of its timing control.
    conf.SetMeasurementInterval(900);
}

TEST(HeaderFile, VelocimeterSetUpBlocks) {
    GoldenRun swivo;
    // The sampling rate comes from the tick rate over the interval: 512 / 256 gives 2 Hz here, and
    // below 50000 / 500 gives 100 Hz.
    SetVelocimeterWords(swivo.conf, InstrumentType::Swivo, 256);  // 512 ticks a second
    swivo.conf.SetTimingControl(config::user::kProfileContinuous);
    swivo.conf.SetAnalogInputWord(0x0120);  // input 1 with every sample, input 2 with the sensors
    // The common block follows with its own reading of input 2.
    EXPECT_EQ(TypeBlock(swivo, "Power output"),
              "Sampling rate                         2 Hz\r\n"
              "Nominal velocity range                N/A\r\n"
              "Burst interval                        CONTINUOUS\r\n"
              "Samples per burst                     N/A\r\n"
              "Sampling volume                       760.0 mm\r\n"
              "Transmit length                       750.0 mm\r\n"
              "Receive length                        760.0 mm\r\n"
              "Analog input 1                        FAST\r\n"
              "Analog input 2                        SLOW\r\n"
              "Velocity scaling                      1 mm/s\r\n"
              "Analog input 2                        WAVE\r\n");

    GoldenRun microla;
    SetVelocimeterWords(microla.conf, InstrumentType::Microla, 500);  // 50000 ticks a second
    microla.conf.SetTimingControl(0);
    microla.conf.SetModeWord(config::user::kModeBit4);
    microla.conf.SetAnalogInputWord(0x0200);  // input 2 with every sample
    // With a frequency of 0, the three length lines read N/A. At 2 MHz, as in the Swivo case, T1
    // and T3 give 750 and 760 mm.
    microla.plan.Set(plan::kFrequency, 0.0);
    EXPECT_EQ(TypeBlock(microla, "Power output"),
              "Sampling rate                         100 Hz\r\n"
              "Nominal velocity range                N/A\r\n"
              "Burst interval                        900 sec\r\n"
              "Samples per burst                     40\r\n"
              "Sampling volume                       N/A\r\n"
              "Transmit length                       N/A\r\n"
              "Receive length                        N/A\r\n"
              "Analog input 1                        NONE\r\n"
              "Analog input 2                        FAST\r\n"
              "Velocity scaling                      0.1 mm/s\r\n"
              "Analog input 2                        STANDARD\r\n");
}

TEST(HeaderFile, ProfilerSetUpBlocks) {
    struct Case {
        InstrumentType type;
        const char* intervalLine;
    };
    const Case cases[] = {
        {InstrumentType::Cirrova, "Profile interval                      600 sec\r\n"},
        {InstrumentType::Wavo, "Measurement/Burst interval            600 sec\r\n"},
    };
    for (const Case& c : cases) {
        GoldenRun run;
        // Cirrova and Wavo share the whole block except for the label of the interval line.
        run.conf.SetType(c.type);
        run.conf.SetMeasurementInterval(600);
        run.conf.SetCells(20);
        run.conf.SetAverageInterval(120);
        run.conf.SetPings(23);  // 100 % of three beams
        run.conf.SetBeams(3);
        run.conf.SetCompassUpdateRate(60);
        // The cell size is set in metres and printed in cm (0.5 becomes 50 cm). Blanking is set in
        // cm and printed in metres (35 becomes 0.350 m).
        run.plan.Set(plan::kCellSize, 0.5);   // m
        run.plan.Set(plan::kBlanking, 35.0);  // cm
        EXPECT_EQ(TypeBlock(run, "Analog input 1"),
                  std::string(c.intervalLine) +
                      "Cell size                             50 cm\r\n"
                      "Number of cells                       20\r\n"
                      "Average interval                      120 sec\r\n"
                      "Blanking distance                     0.350 m\r\n"
                      "Measurement load                      100 %\r\n"
                      "Compass update rate                   60 sec\r\n");
    }
}

TEST(HeaderFile, HardwareAndHeadLinesFollowTheirFlags) {
    GoldenRun run;
    // The hardware and head words are edited in place after the fixture was built. The header is
    // formatted from these edited bytes.
    std::uint8_t* r = run.conf.Hardware().data();
    WriteU16(r + hw::kStatus, hw::kVelocityRangeHigh | hw::kPowerBattery);
    // Revision 0 is printed with its letter, as "0 (A)".
    WriteU16(r + hw::kRevision, 0);
    r[hw::kSyncPowerDownDelay] = 9;
    WriteU16(r + hw::kSerialOutput, 1u << 12);  // no delay, one send
    WriteU16(r + hw::kLoggerBoardId, 4321);
    PutText(r + hw::kLoggerFirmware, "1.05");
    // Only inserted and SDHC are set, so ready, write protected and supported all print NO.
    WriteU16(r + hw::kConfigWord, hw::kImmFitted | hw::kSdInserted | hw::kSdIsSdhc);
    // "1.90" is the same length as "3.37", so it fully replaces it. This firmware is below both 3
    // and 3.33, which the checks below depend on.
    PutText(r + hw::kFirmware, "1.90");
    WriteU16(r + hw::kInternalCodeVersion, 77);
    // The head word now has only System 1 set, so the pressure sensor line reads NO.
    WriteU16(run.conf.Head().data() + head::kConfigWord, head::kSystem1);
    const std::string text = FormatHeaderSections(run.content);
    for (const char* line : {
             "Internal code version                 77",
             "Hardware revision                     0 (A)",
             "Velocity range                        HIGH",
             "Sync signal power down delay          9 sec",
             "MarBix ID                             4321",
             "MarBix firmware version               1.05",
             "SD Card Inserted                      YES",
             "SD Card Ready                         NO",
             "SD Card Write protected               NO",
             "SD Card Type                          SDHC",
             "SD Card Supported                     NO",
             "Pressure sensor                       NO",
             "System 1                              1",
         }) {
        EXPECT_TRUE(HasLine(text, line)) << line;
    }
    // Firmware below 3 does not know its power output kind; one send is not a resend.
    EXPECT_FALSE(HasLine(text, "Power output                          BATTERY"));
    EXPECT_EQ(text.find("Number of resends"), std::string::npos);
    EXPECT_EQ(text.find("Serial output delay"), std::string::npos);
    // Below 3.33 the board cannot drive an inductive modem.
    EXPECT_EQ(text.find("IMM Device ID"), std::string::npos);
}

TEST(HeaderFile, WaveProcessingSectionReadsTheOnboardWords) {
    GoldenRun run;
    // The logger firmware text "2x15" is printed as TsWaveBase version 2.15.
    PutText(run.conf.Hardware().data() + hw::kLoggerFirmware, "2x15");
    CTsConf& c = run.conf;
    c.SetUserWordAt(384, 9);    // above 4: the last method
    // Frequency words count thousandths of a hertz (20 gives 0.02 Hz, 490 gives 0.49 Hz). The
    // mounting height counts tenths of a metre (55 gives 5.50 m). The pressure offset counts
    // thousandths of a dbar (-150 gives -0.15 dbar).
    c.SetUserWordAt(386, 20);   // 0.02 Hz
    c.SetUserWordAt(388, 490);  // 0.49 Hz
    c.SetUserWordAt(390, 30);
    c.SetUserWordAt(392, 480);
    c.SetUserWordAt(394, 10);
    c.SetUserWordAt(396, 55);                               // 5.5 m
    c.SetUserWordAt(398, static_cast<std::uint16_t>(-25));  // -2.5 deg
    c.SetUserWordAt(402, 64);
    c.SetUserWordAt(404, 1);
    // 0x0B sets bits 0, 1 and 3, printed as beams 1, 2 and 4.
    c.SetUserWordAt(406, 0x0B);  // beams 1, 2 and 4
    c.SetUserWordAt(410, static_cast<std::uint16_t>(-150));
    c.SetUserWordAt(412, 1);
    // Without this flag the processing section is not printed. It is the last section of the text,
    // so the check compares the tail.
    run.content.waveParametersWritten = true;
    const std::string text = FormatHeaderSections(run.content);
    const std::string expected = "\r\n\r\nProcessing configuration\r\n" + std::string(69, '-') +
                                 "\r\n"
                                 "TsWaveBase Version                    2.15\r\n"
                                 "Processing method                     MLM-AST\r\n"
                                 "Wave Coordinate System                Beam\r\n"
                                 "Spectrum Selected                     Velocity\r\n"
                                 "Wave Direction                        From\r\n"
                                 "Beams Included                        1 2 4\r\n"
                                 "Number of Bins for Smoothing          64\r\n"
                                 "Start Frequency                       0.02 Hz\r\n"
                                 "End Frequency                         0.49 Hz\r\n"
                                 "Start Frequency AST                   0.03 Hz\r\n"
                                 "End Frequency AST                     0.48 Hz\r\n"
                                 "Frequency Step                        0.01 Hz\r\n"
                                 "Mounting Height                       5.50 m\r\n"
                                 "Directional Offset                    -2.50 deg\r\n"
                                 "Pressure Offset                       -0.15 dbar\r\n";
    // This guards the substr against a text shorter than the expected tail.
    ASSERT_GE(text.size(), expected.size());
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
}

TEST(HeaderFile, ProfilerCellDistances) {
    GoldenRun run;
    run.content.cellDistances = {1.25, 2.0};
    EXPECT_NE(FormatHeaderSections(run.content)
                  .find("\r\n\r\nCurrent profile cell center distance from head (m)\r\n"
                        "  1    1.25\r\n  2    2.00\r\n"),
              std::string::npos);
    // The second call keeps the straight distances and adds slanted ones. The slanted ones are
    // printed with three decimals under a beam and vertical heading.
    run.content.slantedCellDistances = {{1.5, 1.3}};
    EXPECT_NE(FormatHeaderSections(run.content)
                  .find("Distances are in meters at nominal speed of sound (1500 m/s).\r\n"
                        "       Beam    Vertical\r\n"
                        "  1    1.500    1.300\r\n"),
              std::string::npos);
}

TEST(HeaderFile, ColumnDescriptionsOfTheVelocityTableForms) {
    struct Case {
        ColumnTable table;
        int columns;
        const char* line;  // one line that tells the form apart
    };
    const Case cases[] = {
        {ColumnTable::Velocity, 25, "23   Analog input 2"},
        {ColumnTable::VelocityCt, 26, "23   Conductivity                     (S/m)"},
        {ColumnTable::VelocityExtended, 27, "17   Soundspeed used                  (m/s)"},
        {ColumnTable::VelocityExtendedCt, 28, "22   Pressure                         (m)"},
        {ColumnTable::VelocityMs5, 29, "29   Conductivity (MS5)               (mS)"},
        {ColumnTable::VelocityCounters, 30, " 7   Burst counter"},
        {ColumnTable::VelocityCountersCt, 31, "30   Magnetometer Y                   (counts)"},
        {ColumnTable::VelocityCountersExtended, 32, "10   Status code"},
        {ColumnTable::VelocityCountersExtendedCt, 33,
         "33   Magnetometer Z                   (counts)"},
        {ColumnTable::VelocityCountersMs5, 34, "31   Temperature (MS5)                (degrees C)"},
        {ColumnTable::ProfileSensor, 17, "17   Analog input 2"},
        {ColumnTable::ProfileSensorProduction, 21,
         "18   Pressure Bridge out              (counts)"},
    };
    for (const Case& c : cases) {
        // Column lines are separated by LF only, not CR LF. The last line has no line end, so the
        // column count is the number of LFs plus one.
        const std::string text(ColumnDescription(c.table));
        // The last line has no line end.
        ASSERT_FALSE(text.empty());
        EXPECT_NE(text.back(), '\n');
        int lines = 1;
        for (const char ch : text) lines += ch == '\n';
        EXPECT_EQ(lines, c.columns) << c.line;
        // Wrapping both the text and the wanted line in LF makes the search match a whole line
        // only. This also works for the first and last lines.
        EXPECT_NE(("\n" + text + "\n").find("\n" + std::string(c.line) + "\n"), std::string::npos)
            << c.line;
    }
    EXPECT_EQ(ColumnDescription(ColumnTable::Nmea),
              " Refer to Interface Guide for format description.");
    // The text after the last LF is the 21st and final column of the production form.
    EXPECT_EQ(ColumnDescription(ColumnTable::ProfileSensorProduction)
                  .substr(ColumnDescription(ColumnTable::ProfileSensorProduction).rfind('\n') + 1),
              "21   Pressure Temperature             (degrees C)");
}

TEST(HeaderFile, ColumnDescriptionsOfTheOtherTables) {
    // Whole texts of the tables whose length follows the beams or the cells.
    struct Case {
        ColumnTable table;
        const char* text;
    };
    const Case cases[] = {
        {ProbeCheckColumnTable(2),
         " 1   Sample\n"
         " 2   Distance                         (mm)\n"
         " 3   Amplitude (Beam1)                (counts)\n"
         " 4   Amplitude (Beam2)                (counts)"},
        {ProfileBeamColumnTable(ProfileQuantityColumns::Velocity, true),
         " 1   Burst counter\n"
         " 2   Ensemble counter\n"
         " 3   Velocity cell 1                  (m/s)\n"
         " 4   Velocity cell 2                  (m/s)\n"
         " .\n"
         "n+2   Velocity cell n                  (m/s)"},
        {ProfileBeamColumnTable(ProfileQuantityColumns::Amplitude, false),
         " 1   Amplitude cell 1                 (counts)\n"
         " 2   Amplitude cell 2                 (counts)\n"
         " .\n"
         " n   Amplitude cell n                 (counts)"},
        {ColumnTable::ProfileCsv,
         " 1   Date and time\n"
         " 2   Battery voltage                  (V)\n"
         " 3   Heading                          (degrees)\n"
         " 4   Pitch                            (degrees)\n"
         " 5   Roll                             (degrees)\n"
         " 6   Pressure                         (dbar)\n"
         " 7   Temperature                      (degrees C)\n"
         " 8   Analog input 1\n"
         " 9   Analog input 2\n"
         "10   Speed (cell 1)                   (m/s)\n"
         "11   Direction (cell 1)               (degrees)\n"
         "10-11 repeated for all cells in profile."},
        {ColumnTable::WaveFourier,
         "Fourier Coefficients:\n"
         "A1 [rows = # frequencies]\n"
         "B1 [rows = # frequencies]\n"
         "A2 [rows = # frequencies]\n"
         "B2 [rows = # frequencies]"},
    };
    for (const Case& c : cases) EXPECT_EQ(ColumnDescription(c.table), c.text);
}

TEST(HeaderFile, ColumnCountsAndTellingLinesOfTheOtherTables) {
    struct Case {
        ColumnTable table;
        int lines;
        const char* line;
    };
    const Case cases[] = {
        {ColumnTable::Velocimeter, 18, "18   Checksum                         (1=failed)"},
        {ColumnTable::VelocimeterInertialDeltaOrientation, 38,
         "21   Delta angle X                    (rad)"},
        {ColumnTable::VelocimeterInertialMotionOrientation, 41,
         "29   Magnetometer Z                   (Gauss)"},
        {ColumnTable::VelocimeterInertialStabilized, 32,
         "20   Timer                            (s)"},
        {ColumnTable::VelocimeterInertialDeltaField, 32,
         "29   Magnetic field Z                 (Gauss)"},
        {ColumnTable::VelocimeterSensor, 16, "16   Checksum                         (1=failed)"},
        {ColumnTable::VelocimeterSensorShort, 13,
         "11   Temperature                      (degrees C)"},
        {ColumnTable::VelocimeterHeader, 11, " 8   Number of velocity samples"},
        {ColumnTable::SensorRecord, 10, " 5   Pressure high byte               (counts)"},
        {ColumnTable::HighResolution, 15, " 6   Second                           (0-59.999)"},
        {ColumnTable::WaveHeader, 26, "26   Clipped"},
        {ColumnTable::WaveData, 13, " 6   AST quality (Beam4)              (counts)"},
        {ColumnTable::WaveDataTimeHeadingTilt, 20,
         "20   Roll                             (degrees)"},
        {ColumnTable::WaveParameters, 31, "31   Error code"},
        {ColumnTable::WaveParametersShort, 24, "24   Error code"},
        {ColumnTable::WaveBands, 16, " 9   High frequency                   (Hz)"},
        {ColumnTable::Range, 15, "n+11   Amplitude cell n                 (counts)"},
        {ColumnTable::Stage, 18, "15   Stage value cell 1               (counts)"},
        {ColumnTable::StageProfile, 18, "17   Amplitude (Beam2) cell 1         (counts)"},
    };
    for (const Case& c : cases) {
        const std::string text(ColumnDescription(c.table));
        ASSERT_FALSE(text.empty()) << c.line;
        EXPECT_NE(text.back(), '\n');
        int lines = 1;
        for (const char ch : text) lines += ch == '\n';
        EXPECT_EQ(lines, c.lines) << c.line;
        EXPECT_NE(("\n" + text + "\n").find("\n" + std::string(c.line) + "\n"), std::string::npos)
            << c.line;
    }
}

TEST(HeaderFile, FileFedByTwoRecordKindsKeepsTheFullerDescription) {
    const ColumnTable inertial = InertialColumnTable(0xCC);
    EXPECT_EQ(inertial, ColumnTable::VelocimeterInertialMotionOrientation);
    EXPECT_EQ(InertialColumnTable(0x00), ColumnTable::Velocimeter);
    // Whichever order the two tables are given in, the combination keeps the inertial form. None
    // gives way to the other table. WaveData is kept over its heading and tilt form.
    EXPECT_EQ(CombinedColumnTable(ColumnTable::Velocimeter, inertial), inertial);
    EXPECT_EQ(CombinedColumnTable(inertial, ColumnTable::Velocimeter), inertial);
    EXPECT_EQ(CombinedColumnTable(ColumnTable::None, ColumnTable::WaveData), ColumnTable::WaveData);
    EXPECT_EQ(CombinedColumnTable(ColumnTable::WaveData, ColumnTable::WaveDataHeadingTilt),
              ColumnTable::WaveData);
    EXPECT_EQ(SensorRecordColumnTable(32), ColumnTable::SensorRecord);
    // A sensor record of 32 gives the sensor table; 16 gives no table.
    EXPECT_EQ(SensorRecordColumnTable(16), ColumnTable::None);
    // A count of 0 gives the one-beam form and 9 gives the four-beam form.
    EXPECT_EQ(ProbeCheckColumnTable(0), ColumnTable::ProbeCheck1Beam);
    EXPECT_EQ(ProbeCheckColumnTable(9), ColumnTable::ProbeCheck4Beams);
}

TEST(HeaderFile, VelocityTableChoiceKeepsTheMs5TailToTheBaseForm) {
    EXPECT_EQ(VelocityColumnTable(true, false, true, false), ColumnTable::VelocityExtended);
    // The MS5 form is chosen only when the first two flags are clear. With the second flag set,
    // the CT form is chosen even though the fourth flag is set.
    EXPECT_EQ(VelocityColumnTable(false, true, true, true), ColumnTable::VelocityCountersCt);
    EXPECT_EQ(VelocityColumnTable(false, false, true, true), ColumnTable::VelocityCountersMs5);
    EXPECT_EQ(VelocityColumnTable(true, true, false, false), ColumnTable::VelocityExtendedCt);
}

TEST(HeaderFile, NumbersKeepTheDecimalPointInADecimalCommaLocale) {
    const GoldenRun run;
    const std::string expected = FormatHeader(run.content);
    // setlocale returns a pointer that a later call may overwrite, so the name is copied into a
    // string before the locale is changed.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    const std::string actual = FormatHeader(run.content);
    // The locale is restored before checking, so later tests run in the original locale.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace hydrel
