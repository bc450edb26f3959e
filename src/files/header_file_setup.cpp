// The "User setup" section of the header: the deployment set-up of the user configuration in
// plain words, then its raw words, the start command and the recorder download mode.

#include <string>
#include <string_view>
#include <vector>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "files/header_file_text.h"
#include "math/rounding.h"

namespace hydrel::header {
namespace {

namespace user = config::user;
namespace hw = config::hw;

// Analog input modes as the header names them.
constexpr int kInputStandard = 1;
// Only 1 and 2 have names; any other mode value prints "NONE".
constexpr int kInputWave = 2;

// The software version word v reads as v / 10000, v % 10000 / 100 and v % 100.
constexpr unsigned kVersionMajor = 10000;
// For example, 20315 gives 20315 / 10000 = 2, 20315 % 10000 / 100 = 3 and 20315 % 100 = 15, and
// prints "2.03.15".
constexpr unsigned kVersionMinor = 100;

// Start commands of the measurement-mode word (user offset 464).
struct StartCommand {
    std::uint16_t code;
    const char* text;
};
// The table is searched by code rather than by index, because the codes skip 11 to 19. A mode that
// matches no entry is printed as a number.
constexpr StartCommand kStartCommands[] = {
    {0, "Sensors only"},
    {1, "Serial output only"},
    {2, "Serial output with recorder"},
    {3, "Recorder deployment"},
    {4, "Append"},
    {5, "Test"},
    {6, "Probe check"},
    {7, "Range check"},
    {8, "Stage check"},
    {9, "SDI-12"},
    {10, "Single wave burst"},
    {20, "None"},
};

// The recorder-download word (user offset 466): bit 1 says bit 0 is meaningful.
constexpr std::uint16_t kCrcKnown = 1u << 1;
// A word of 3 prints On, a word of 2 prints Off, and a word of 1 prints Unknown, because bit 1 is
// clear.
constexpr std::uint16_t kCrcOn = 1u << 0;

// True when any bit of the mask is set in the word.
bool Has(std::uint16_t word, std::uint16_t bit) { return (word & bit) != 0; }

const char* InputModeText(int mode) {
    if (mode == kInputStandard) return "STANDARD";
    if (mode == kInputWave) return "WAVE";
    return "NONE";
}

// The level comes from two bits of the timing-control word; 0 and any value above 3 print "HIGH".
const char* PowerLevelText(unsigned level) {
    switch (level) {
        case 3:
            return "LOW";
        case 2:
            return "LOW+";
        case 1:
            return "HIGH-";
        default:
            return "HIGH";
    }
}

// 0 and 1 have their own names; every other value prints "BEAM".
const char* CoordinateSystemText(std::uint16_t system) {
    if (system == 0) return "ENU";
    if (system == 1) return "XYZ";
    return "BEAM";
}

// The comment lines as typed: the planning sheet ends lines with CR LF, other writers with one
// of the two. Trailing empty lines are dropped.
std::vector<std::string> CommentLines(const std::string& comments) {
    // CR, LF and CR LF each end a line. Tracing "a\r\nb\n\n" gives "a", "b", "" and "", and the
    // trailing empties are then dropped to leave two lines. Empty input gives one empty line,
    // which is dropped, so the result is empty.
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < comments.size(); ++i) {
        const char c = comments[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // Skipping the LF that follows a CR makes CR LF one break. A lone CR or LF is one
            // break each, and LF CR counts as two.
            if (c == '\r' && i + 1 < comments.size() && comments[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Keeps any text after the last break; an empty remainder is removed by the trim below.
    lines.push_back(line);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Most values come from the deployment plan; only the sampling rate is taken from the user
// configuration's T5 word.
void WriteHydrelBlock(HeaderText& text, const CConfig& plan, const CTsConf& conf) {
    text.Line("Measurement interval", "%d sec\n", plan.Get(plan::kMeasurementInterval));
    text.LabelText("Sampling rate", conf.T5() == user::kT5FourHz ? "4 Hz" : "NORMAL");
    text.Line("Average interval", "%d sec\n", plan.Get(plan::kAverageInterval));
    text.Line("Measurement load", "%d %%\n", plan.Get(plan::kMeasurementLoad));
    // The transmit length is rounded half away from zero before the centimetre-to-metre
    // conversion; the blanking distance below is converted without rounding.
    text.Line(
        "Transmit pulse length", "%.2lf m\n",
        static_cast<double>(math::RoundHalfAway(plan.Get(plan::kTransmitLength))) * kMetresPerCm);
    text.Line("Blanking distance", "%.2lf m\n", plan.Get(plan::kBlanking) * kMetresPerCm);
    text.Line("Compass update rate", "%d sec\n", plan.Get(plan::kCompassUpdateRate));
    text.LabelText("Diagnostics measurements", Enabled(plan.IsOn(plan::kDiagnostics)));
    text.Line("Diagnostics - Interval", "%d sec\n", plan.Get(plan::kDiagnosticsInterval));
    text.Line("Diagnostics - Number of samples", "%d\n", plan.Get(plan::kDiagnosticsSamples));
    text.Line("Diagnostics - Cell number", "%d\n", plan.Get(plan::kDiagnosticsCell));
    text.Line("Diagnostics - Number of pings", "%d\n", plan.Get(plan::kDiagnosticsPings));
}

void WriteInputs(HeaderText& text, const CTsConf& conf) {
    const InstrumentType type = conf.Type();
    // The analog input word is decoded per instrument type into the two input modes used below.
    const AnalogInputs inputs = DecodeAnalogInputWord(type, conf.AnalogInputWord());
    // Velocimeters have no first analog input line.
    if (!IsVelocimeter(type)) text.LabelText("Analog input 1", InputModeText(inputs.in1));
    if (type == InstrumentType::Hydrel) {
        const std::uint16_t mode = conf.ModeWord();
        text.LabelText("Raw magnetometer output", OnOff(Has(mode, user::kModeRawMagnetometer)));
        const char* input2 = InputModeText(inputs.in2);
        // A standard second input with the serial CT mode bit set is named "SERIAL CT" instead of
        // "STANDARD".
        if (inputs.in2 == kInputStandard && Has(mode, user::kModeSerialCt)) input2 = "SERIAL CT";
        text.LabelText("External input 2", input2);
        text.LabelText("External input 3",
                       Has(conf.ModeTestWord(), user::kTestSondeMs5) ? "HYDROLAB MS5" : "NONE");
    } else {
        text.LabelText("Analog input 2", InputModeText(inputs.in2));
    }
    text.LabelText("Power output", Enabled(Has(conf.ModeWord(), user::kModeOutputPower)));
}

void WriteImm(HeaderText& text, const CTsConf& conf) {
    const std::uint16_t test = conf.ModeTestWord();
    text.LabelText("Inductive modem (IMM)", Enabled(Has(test, user::kTestImmEnabled)));
    text.Line("IMM Device ID", "%d\n", conf.ImmDeviceId());
    text.LabelText("IMM Transmit power level", Has(test, user::kTestImmLowPower) ? "LOW" : "HIGH");
    text.LabelText("IMM Data format", Has(test, user::kTestImmAscii) ? "ASCII" : "BINARY");
}

// Empty comments still print the label with empty text. Otherwise the first line goes on the label
// and each further line on an indented line.
void WriteComments(HeaderText& text, const CTsConf& conf) {
    const std::vector<std::string> lines = CommentLines(conf.Comments());
    if (lines.empty()) {
        text.LabelText("Comments", "");
        return;
    }
    text.LabelText("Comments", lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) text.Indented("%s\n", lines[i].c_str());
}

// Dereferences content.conf and content.plan, so both must be set. Microla output stops after the
// software version, so it has no deployment name, wrap mode, IMM block, deployment time or
// comments.
void WriteCommon(HeaderText& text, const HeaderContent& content) {
    const CTsConf& conf = *content.conf;
    const CConfig& plan = *content.plan;
    const InstrumentType type = conf.Type();

    WriteInputs(text, conf);
    // The power level bits are masked out of the timing-control word and then shifted down, giving
    // the value passed to PowerLevelText.
    const unsigned level = (conf.TimingControl() & user::kPowerLevelMask) >> user::kPowerLevelShift;
    text.LabelText("Powerlevel", PowerLevelText(level));
    // A non-negative printedCoordinateSystem overrides the configuration's value; a negative one
    // falls back to conf.CoordinateSystem().
    const int printed = content.printedCoordinateSystem;
    text.LabelText("Coordinate system",
                   CoordinateSystemText(printed >= 0 ? static_cast<std::uint16_t>(printed)
                                                     : conf.CoordinateSystem()));
    if (Has(conf.ModeWord(), user::kModeFixedSoundSpeed)) {
        text.Line("Sound speed (user specified)", "%d m/s\n",
                  static_cast<int>(conf.FixedSoundSpeed()));
    } else {
        text.LabelText("Sound speed", "MEASURED");
    }
    const std::uint16_t version = conf.SoftwareVersion();
    // A software version word of 0 prints both Salinity and Software version as "N/A".
    if (version != 0) {
        text.Line("Salinity", "%.1lf ppt\n", plan.Get(plan::kSalinity));
    } else {
        text.LabelText("Salinity", "N/A");
    }
    if (type != InstrumentType::Microla) {
        // Rounded half away from zero in centimetres, then shown in metres, like the transmit
        // pulse length.
        text.Line("Distance between pings", "%.2lf m\n",
                  static_cast<double>(math::RoundHalfAway(plan.Get(plan::kPingIntervalLength))) *
                      kMetresPerCm);
    }
    text.Line("Number of beams", "%d\n", conf.Beams());
    if (!IsVelocimeter(type)) text.Line("Number of pings per burst", "%d\n", conf.Pings());
    if (version != 0) {
        text.Line("Software version", "%d.%2.2d.%2.2d\n", version / kVersionMajor,
                  version % kVersionMajor / kVersionMinor, version % kVersionMinor);
    } else {
        text.LabelText("Software version", "N/A");
    }
    if (type == InstrumentType::Microla) return;
    text.LabelText("Deployment name", conf.DeploymentName());
    text.LabelText("Wrap mode", OnOff(conf.WrapMode() != 0));
    // The IMM lines appear only for Hydrel and Cirrova, and only when the configuration reports
    // IMM support.
    if ((type == InstrumentType::Hydrel || type == InstrumentType::Cirrova) && conf.SupportsImm()) {
        WriteImm(text, conf);
    }
    const ClockBytes clock = conf.DeploymentClock();
    CSystemTime start;
    // The start time is decoded from the deployment clock bytes into start, which is then
    // formatted for the header.
    DecodeClock(clock.data(), 0, start);
    text.LabelText("Deployment time", start.Format());
    WriteComments(text, conf);
}

// The filter constants are the record's only signed words among the raw lines.
bool IsSignedWord(std::size_t offset) {
    // Offsets are in bytes, two per word, so the range covers exactly kFilterConstantWords words
    // starting at kFilterConstants.
    return offset >= user::kFilterConstants &&
           offset < user::kFilterConstants + 2 * user::kFilterConstantWords;
}

// One raw user word: "SystemN" and its value.
void RawWord(HeaderText& text, const CTsConf& conf, const char* label, std::size_t offset) {
    // Offsets inside the filter-constant range go through UserInt16At; all other offsets go
    // through UserWordAt.
    const int value = IsSignedWord(offset) ? conf.UserInt16At(offset) : conf.UserWordAt(offset);
    text.Line(label, "%d\n", value);
}

struct RawLine {
    const char* label;
    std::size_t offset;
};

// These entries skip System6 to System8 and System15; offset 32 is not printed at all.
constexpr RawLine kRawLeading[] = {
    {"System1", 4},   {"System2", 6},   {"System3", 8},   {"System4", 10},  {"System5", 12},
    {"System9", 20},  {"System10", 22}, {"System11", 24}, {"System12", 26}, {"System13", 28},
    {"System14", 30}, {"System16", 34}, {"System17", 36},
};
// Printed after System22, which comes from DiagnosticsInterval rather than from a raw offset.
constexpr RawLine kRawMiddle[] = {{"System28", 62}, {"System29", 64}, {"System30", 66}};
// Used for every variant except high resolution: ten words at offsets 436 to 454.
constexpr RawLine kRawOtherTypes[] = {
    {"System32", 436}, {"System33", 438}, {"System34", 440}, {"System35", 442}, {"System36", 444},
    {"System37", 446}, {"System38", 448}, {"System39", 450}, {"System40", 452}, {"System41", 454},
};
// The high-resolution variant keeps its lag and phase settings here instead.
constexpr RawLine kRawHighResolution[] = {
    {"System32 (PhaseToVel1)", 468}, {"System33 (Ua1)", 470},    {"System34 (Uah1)", 472},
    {"System35 (PhaseToVel2)", 474}, {"System36 (Ua2)", 476},    {"System37 (Uah2)", 478},
    {"System38 (Lag1)", 480},        {"System39 (Lag2)", 482},   {"System40 (T1Lag2)", 462},
    {"System41 (T2Lag2)", 378},      {"System42 (T3Lag2)", 376},
};
// Printed for both variants. On the high-resolution path, offset 462 therefore appears both as
// System40 (T1Lag2) and as System45.
constexpr RawLine kRawTrailing[] = {
    {"System42", 456},
    {"System43", 458},
    {"System44", 460},
    {"System45", 462},
};
// System46-System48: at 468-472, or at 494-498 where the high-resolution set occupies 468-472.
constexpr const char* kRawSystem46To48[] = {"System46", "System47", "System48"};
// System46 to System48 read offsets 468, 470 and 472 normally, or 494, 496 and 498 for high
// resolution.
constexpr std::size_t kSystem46Offset = 468;
constexpr std::size_t kSystem46HighResolutionOffset = 494;
constexpr RawLine kRawLast[] = {
    {"System49", 500}, {"System50", 502}, {"System51", 504}, {"System52", 506}, {"System53", 508},
};
constexpr std::size_t kSystem31Offset = 76;  // four words, 76-83

// The raw lines are printed in a fixed order: leading words, System22, middle words, System31, the
// variant-dependent block, trailing words, System46 to System48, and the last words.
void WriteRawLines(HeaderText& text, const CTsConf& conf) {
    for (const RawLine& line : kRawLeading) RawWord(text, conf, line.label, line.offset);
    text.Line("System22", "%d\n", static_cast<int>(conf.DiagnosticsInterval()));
    for (const RawLine& line : kRawMiddle) RawWord(text, conf, line.label, line.offset);
    // Reads the four unsigned words at byte offsets 76, 78, 80 and 82 onto one line.
    text.Line("System31", "%d %d %d %d\n", conf.UserWordAt(kSystem31Offset),
              conf.UserWordAt(kSystem31Offset + 2), conf.UserWordAt(kSystem31Offset + 4),
              conf.UserWordAt(kSystem31Offset + 6));
    // The variant code chooses the block printed next and also where System46 to System48 are read
    // from.
    const bool highResolution = conf.VariantCode() == hw::kVariantHighResolution;
    if (highResolution) {
        for (const RawLine& line : kRawHighResolution) RawWord(text, conf, line.label, line.offset);
    } else {
        for (const RawLine& line : kRawOtherTypes) RawWord(text, conf, line.label, line.offset);
    }
    for (const RawLine& line : kRawTrailing) RawWord(text, conf, line.label, line.offset);
    // Starts at 468 or 494 and steps two bytes per label.
    std::size_t offset = highResolution ? kSystem46HighResolutionOffset : kSystem46Offset;
    for (const char* label : kRawSystem46To48) {
        RawWord(text, conf, label, offset);
        offset += 2;
    }
    for (const RawLine& line : kRawLast) RawWord(text, conf, line.label, line.offset);
}

// A mode of 3 prints "Recorder deployment", while a mode of 15, which matches no entry, prints
// "15".
void WriteStartCommand(HeaderText& text, const CTsConf& conf) {
    const std::uint16_t mode = conf.MeasurementMode();
    for (const StartCommand& command : kStartCommands) {
        if (command.code == mode) {
            text.LabelText("Start command", command.text);
            return;
        }
    }
    text.Line("Start command", "%d\n", mode);
}

void WriteCrcState(HeaderText& text, const CTsConf& conf) {
    const std::uint16_t crc = conf.CrcWord();
    if (Has(crc, kCrcKnown)) {
        text.LabelText("CRC download", OnOff(Has(crc, kCrcOn)));
    } else {
        text.LabelText("CRC download", "Unknown");
    }
}

}  // namespace

// The type-specific block comes first, then the lines shared by all types, the raw words, the
// start command and the CRC state. content.conf and content.plan are dereferenced without a check.
void WriteUserSetup(HeaderText& text, const HeaderContent& content) {
    text.Section("User setup");
    if (content.conf->Type() == InstrumentType::Hydrel) {
        WriteHydrelBlock(text, *content.plan, *content.conf);
    } else {
        WriteOtherTypeBlock(text, *content.plan, *content.conf);
    }
    WriteCommon(text, content);
    WriteRawLines(text, *content.conf);
    WriteStartCommand(text, *content.conf);
    WriteCrcState(text, *content.conf);
}

}  // namespace hydrel::header
