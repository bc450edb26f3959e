// The instrument sections of the header: the hardware configuration, the head configuration
// and the set-up of the onboard wave processing.

#include <array>
#include <string>

#include "config/ts_conf.h"
#include "files/header_file_text.h"

namespace hydrel::header {
namespace {

namespace hw = config::hw;
namespace head = config::head;

// Recorder bytes are divided by this with integer division, so the remainder is dropped: 9437184
// bytes prints "9 MByte" and 9437183 bytes prints "8 MByte".
constexpr std::uint64_t kBytesPerMByte = 1048576;
// Firmware versions below 2 still show the internal code version.
constexpr double kInternalCodeFirmwareBelow = 2.0;
// The hardware's power output kind is known from firmware 3 on.
constexpr double kPowerOutputFirmwareFrom = 3.0;
// Resend counts of 0 and 1 both mean "send once".
constexpr unsigned kResendsShownAbove = 1;

// Matrices are stored as int16 scaled by these values.
constexpr double kTransformScale = 4096.0;
// Each stored word is divided by its scale before printing with four decimals. A transformation
// word of 4096 prints 1.0000. A magnetometer word of 32767 prints 1.0000, and one of -16384 prints
// -0.5000.
constexpr double kMagnetometerScale = 32767.0;

// "Hardware revision" shows the number and the board letter, 'A' for revision 0.
constexpr int kRevisionLetterBase = 'A';

// The nine words are read row by row, three to a line: words 0-2 go on the labelled line and words
// 3-5 and 6-8 go on indented lines.
void WriteMatrix3(HeaderText& text, const char* label,
                  const std::array<std::int16_t, head::kMatrixWords>& m, double scale) {
    text.Line(label, "%.4lf %.4lf %.4lf\n", m[0] / scale, m[1] / scale, m[2] / scale);
    text.Indented("%.4lf %.4lf %.4lf\n", m[3] / scale, m[4] / scale, m[5] / scale);
    text.Indented("%.4lf %.4lf %.4lf\n", m[6] / scale, m[7] / scale, m[8] / scale);
}

// Row r uses words 4r to 4r+3. Only row 0 carries the label; rows 1 to 3 go on indented
// continuation lines.
void WriteMatrix4(HeaderText& text, const char* label,
                  const std::array<std::int16_t, head::kMatrix4x4Words>& m, double scale) {
    for (std::size_t row = 0; row < 4; ++row) {
        const double a = m[row * 4] / scale, b = m[row * 4 + 1] / scale;
        const double c = m[row * 4 + 2] / scale, d = m[row * 4 + 3] / scale;
        if (row == 0) {
            text.Line(label, "%.4lf %.4lf %.4lf %.4lf\n", a, b, c, d);
        } else {
            text.Indented("%.4lf %.4lf %.4lf %.4lf\n", a, b, c, d);
        }
    }
}

// A group of raw head words: `perLine` values on the labelled line, the rest on indented lines.
struct RawGroup {
    // Label printed before the first line of the group.
    const char* label;
    // Byte offset of the group's first word in the head record; the following words are two bytes
    // apart.
    std::size_t offset;
    // Number of words in the group; a count of 9 switches the layout to three per line.
    std::size_t count;
    // Chooses HeadInt16At over HeadWordAt when reading each word.
    bool isSigned;
};

// Each entry covers count words from offset in two-byte steps. For example, System7 reads offsets
// 48 to 62, and System15 reads offsets 150 to 180. System20 is the only group read unsigned.
constexpr RawGroup kRawHeadGroups[] = {
    {"System5", 22, 4, true},    {"System7", 48, 8, true},   {"System8", 66, 9, true},
    {"System9", 84, 9, true},    {"System10", 102, 4, true}, {"System11", 110, 4, true},
    {"System13", 126, 4, true},  {"System14", 134, 8, true}, {"System15", 150, 16, true},
    {"System16", 182, 4, true},  {"System18", 192, 1, true}, {"System19", 194, 1, true},
    {"System20", 196, 1, false},
};
// Nine-word groups are 3 x 3 matrices and print one row per line; the others four per line.
constexpr std::size_t kMatrixGroupWords = 9;
constexpr std::size_t kMatrixRowWords = 3;
constexpr std::size_t kWordsPerLine = 4;

// Values are gathered into one space-separated string and written out each time perLine values are
// collected, or at the group's last word. System15 (16 words, four per line) gives a labelled line
// after word 3, then indented lines after words 7, 11 and 15. System8 (9 words) gives three rows
// of three. A one-word group gives just the labelled line.
void WriteRawGroup(HeaderText& text, const CTsConf& conf, const RawGroup& group) {
    const std::size_t perLine = group.count == kMatrixGroupWords ? kMatrixRowWords : kWordsPerLine;
    std::string line;
    for (std::size_t i = 0; i < group.count; ++i) {
        // The words are 16-bit, so the i-th word lies 2*i bytes past the group offset.
        const std::size_t offset = group.offset + 2 * i;
        const int value = group.isSigned ? conf.HeadInt16At(offset) : conf.HeadWordAt(offset);
        if (!line.empty()) line += ' ';
        line += std::to_string(value);
        if ((i + 1) % perLine == 0 || i + 1 == group.count) {
            // Only the first flush has i below perLine, so only that line is labelled.
            if (i < perLine) {
                text.LabelText(group.label, line);
            } else {
                text.Indented("%s\n", line.c_str());
            }
            line.clear();
        }
    }
}

// Battery and Volts12 have their own texts; every other kind, including values outside the enum,
// prints "5V".
const char* PowerOutputText(PowerOutput kind) {
    switch (kind) {
        case PowerOutput::Battery:
            return "BATTERY";
        case PowerOutput::Volts12:
            return "12V";
        default:
            return "5V";
    }
}

// The logger board (MarBix) announces itself with its identification number.
bool HasLoggerBoard(const CTsConf& conf) { return conf.LoggerBoardId() != 0; }

// Called only when the logger board ID is non-zero, so every line here describes a board that is
// present.
void WriteLoggerBoard(HeaderText& text, const CTsConf& conf) {
    text.Line("MarBix ID", "%d\n", conf.LoggerBoardId());
    text.LabelText("MarBix firmware version", conf.LoggerFirmwareText());
    text.LabelText("SD Card Inserted", YesNo(conf.SdInserted()));
    text.LabelText("SD Card Ready", YesNo(conf.SdReady()));
    text.LabelText("SD Card Write protected", YesNo(conf.SdWriteProtected()));
    text.LabelText("SD Card Type", conf.SdIsSdhc() ? "SDHC" : "SD");
    text.LabelText("SD Card Supported", YesNo(conf.SdSupported()));
}

// Onboard wave processing words of the user configuration.
constexpr std::size_t kProcessingMethod = 384;
constexpr std::size_t kStartFrequency = 386;
constexpr std::size_t kEndFrequency = 388;
constexpr std::size_t kStartFrequencyAst = 390;
constexpr std::size_t kEndFrequencyAst = 392;
constexpr std::size_t kFrequencyStep = 394;
constexpr std::size_t kMountingHeight = 396;
constexpr std::size_t kDirectionalOffset = 398;
constexpr std::size_t kSmoothingBins = 402;
constexpr std::size_t kSpectrum = 404;
constexpr std::size_t kBeamsIncluded = 406;
constexpr std::size_t kPressureOffset = 410;
constexpr std::size_t kWaveDirection = 412;
// Frequency words are in thousandths: a word of 250 prints 0.25 Hz. Mounting height is in tenths:
// a word of 125 prints 12.50 m.
constexpr double kMilli = 0.001;
constexpr double kDeci = 0.1;

// Both tables are indexed through choice(), which clamps to 4, so the index stays inside the five
// entries. A method word of 7 prints "MLM-AST", and a spectrum word of 7 prints "N/A".
constexpr const char* kProcessingMethods[] = {"N/A", "PUV", "SUV", "MLM", "MLM-AST"};
constexpr const char* kSpectra[] = {"Pressure", "Velocity", "Optimized", "AST", "N/A"};
constexpr std::uint16_t kLastChoice = 4;  // larger words read as the last entry
// Only a direction word equal to 1 prints "From"; every other value prints "To".
constexpr std::uint16_t kDirectionFrom = 1;
// Bits 0 to 3 of the beams-included word stand for beams 1 to 4; higher bits are ignored.
constexpr unsigned kWaveBeams = 4;

}  // namespace

// Lines depend on the firmware version and the instrument type. The internal code version shows
// only below firmware 2, the power output only from firmware 3 on, and the recorder size is left
// out for Microla. The logger-board block is added at the end when a board ID is present.
void WriteHardwareSection(HeaderText& text, const CTsConf& conf) {
    const InstrumentType type = conf.Type();
    const double firmware = conf.FirmwareVersion();
    text.Section("Hardware configuration");
    text.LabelText("Serial number", conf.SerialNumber());
    if (firmware < kInternalCodeFirmwareBelow) {
        text.Line("Internal code version", "%d\n", conf.InternalCodeVersion());
    }
    const unsigned revision = conf.HardwareRevision();
    // The letter is 'A' plus the revision, so revision 0 prints "0 (A)" and revision 2 prints "2
    // (C)".
    text.Line("Hardware revision", "%d (%c)\n", revision,
              static_cast<unsigned char>(kRevisionLetterBase + revision));
    if (type != InstrumentType::Microla) {
        text.Line("Recorder size", "%llu MByte\n",
                  static_cast<unsigned long long>(conf.RecorderBytes() / kBytesPerMByte));
    }
    text.LabelText("Firmware version", conf.FirmwareChars());
    if (!IsVelocimeter(type)) {
        text.LabelText("Velocity range", conf.VelocityRangeHigh() ? "HIGH" : "NORMAL");
    }
    if (firmware >= kPowerOutputFirmwareFrom) {
        text.LabelText("Power output", PowerOutputText(conf.PowerOutputKind()));
    }
    if (conf.AnalogCalibrationPresent()) {
        text.Line("Analog input #1 calibration (a0, a1)", "%d, %d\n", conf.Analog1A0(),
                  conf.Analog1A1());
        text.Line("Analog input #2 calibration (a0, a1)", "%d, %d\n", conf.Analog2A0(),
                  conf.Analog2A1());
    }
    // Delays equal to the not-set marker are left out rather than printed as a number.
    if (conf.SyncDataOutDelay() != hw::kDelayNotSet) {
        text.Line("Sync signal data out delay", "%d sec\n", conf.SyncDataOutDelay());
    }
    if (conf.SyncPowerDownDelay() != hw::kDelayNotSet) {
        text.Line("Sync signal power down delay", "%d sec\n", conf.SyncPowerDownDelay());
    }
    if (conf.SerialOutputDelayMs() != 0) {
        text.Line("Serial output delay", "%d msec\n", conf.SerialOutputDelayMs());
    }
    // A resend count of 3 prints; counts of 0 and 1 print nothing.
    if (conf.SerialResends() > kResendsShownAbove) {
        text.Line("Number of resends", "%d\n", conf.SerialResends());
    }
    // The IMU model is shown only for Swivo instruments that report an inertial sensor.
    if (type == InstrumentType::Swivo && conf.HasInertialSensor()) {
        text.LabelText("IMU Sensor model", conf.InertialModelCv5() ? "3DM-CV5-25" : "3DM-GX3-25");
    }
    if (HasLoggerBoard(conf)) WriteLoggerBoard(text, conf);
}

// zCellConfigured comes from the caller and alone decides whether the Z-cell matrix is printed.
// Microla gets the 4 x 4 transformation matrix and no sensor or magnetometer lines. Every type
// gets the hard-iron, pressure calibration, beam count and raw groups.
void WriteHeadSection(HeaderText& text, const CTsConf& conf, bool zCellConfigured) {
    const InstrumentType type = conf.Type();
    const bool microla = type == InstrumentType::Microla;
    text.Section("Head configuration");
    if (!microla) {
        text.LabelText("Pressure sensor", YesNo(conf.HasPressureSensor()));
        text.LabelText("Compass", YesNo(conf.HasCompass()));
        text.LabelText("Tilt sensor", YesNo(conf.HasTiltSensor()));
    }
    text.LabelText("System 1", conf.HasSystem1() ? "1" : "0");
    text.Line("Head frequency", "%d kHz\n", conf.HeadFrequency());
    if (type == InstrumentType::Swivo) {
        text.LabelText("IMU Sensor", YesNo(conf.HasInertialSensor()));
    }
    if (microla) {
        WriteMatrix4(text, "Transformation matrix", conf.TransformationMatrix4x4(),
                     kTransformScale);
    } else {
        WriteMatrix3(text, "Transformation matrix", conf.TransformationMatrix(), kTransformScale);
    }
    if (zCellConfigured) {
        WriteMatrix3(text, "Z-cell transformation matrix", conf.ZCellMatrix(), kTransformScale);
    }
    if (!microla) {
        WriteMatrix3(text, "Magnetometer calibration matrix", conf.MagnetometerMatrix(),
                     kMagnetometerScale);
    }
    const auto hardIron = conf.HardIron();
    text.Line("Compass hard iron calibration", "%d %d %d\n", hardIron[0], hardIron[1], hardIron[2]);
    const auto pressure = conf.PressureCalibration();
    text.Line("Pressure sensor calibration", "%d %d %d %d\n", pressure[0], pressure[1], pressure[2],
              pressure[3]);
    text.Line("Number of beams", "%d\n", conf.HeadBeams());
    // The raw groups are printed in table order, after all the decoded lines.
    for (const RawGroup& group : kRawHeadGroups) WriteRawGroup(text, conf, group);
}

// All processing values are read from the user configuration at the fixed offsets above. The
// TsWaveBase version is parsed from the logger firmware text instead.
void WriteProcessingSection(HeaderText& text, const CTsConf& conf) {
    auto word = [&conf](std::size_t offset) { return conf.UserWordAt(offset); };
    // Clamps an enumerated word to the table range: 0 to 4 pass through unchanged, and any larger
    // value becomes 4.
    auto choice = [&word](std::size_t offset) {
        const std::uint16_t value = word(offset);
        return value > kLastChoice ? kLastChoice : value;
    };
    // The heading is built with Append and Dashes here rather than Section.
    text.Append("\n\nProcessing configuration\n");
    text.Dashes();
    text.Line("TsWaveBase Version", "%.2f\n", ParseFirmwareVersion(conf.LoggerFirmwareText()));
    text.Line("Processing method", "%s\n", kProcessingMethods[choice(kProcessingMethod)]);
    // This line always prints "Beam" and reads no configuration word.
    text.Line("Wave Coordinate System", "%s\n", "Beam");
    text.Line("Spectrum Selected", "%s\n", kSpectra[choice(kSpectrum)]);
    text.Line("Wave Direction", "%s\n", word(kWaveDirection) == kDirectionFrom ? "From" : "To");
    std::string beams;
    for (unsigned beam = 0; beam < kWaveBeams; ++beam) {
        // Each set bit adds a blank and the beam number, so a word of 5 (bits 0 and 2) gives " 1
        // 3", and a word of 0 gives an empty list.
        if (!(word(kBeamsIncluded) & (1u << beam))) continue;
        beams += ' ';
        beams += std::to_string(beam + 1);
    }
    // This label is one character short of the others; the beam list starts with a blank.
    text.Printf("Beams Included                       %s\n", beams.c_str());
    text.Line("Number of Bins for Smoothing", "%d\n", word(kSmoothingBins));
    text.Line("Start Frequency", "%.2f Hz\n", word(kStartFrequency) * kMilli);
    text.Line("End Frequency", "%.2f Hz\n", word(kEndFrequency) * kMilli);
    text.Line("Start Frequency AST", "%.2f Hz\n", word(kStartFrequencyAst) * kMilli);
    text.Line("End Frequency AST", "%.2f Hz\n", word(kEndFrequencyAst) * kMilli);
    text.Line("Frequency Step", "%.2f Hz\n", word(kFrequencyStep) * kMilli);
    text.Line("Mounting Height", "%.2f m\n", word(kMountingHeight) * kDeci);
    // Read as signed, so a stored -15 prints -1.50 deg.
    text.Line("Directional Offset", "%.2f deg\n", conf.UserInt16At(kDirectionalOffset) * kDeci);
    // Signed thousandths: a stored 250 prints 0.25 dbar, and a stored -500 prints -0.50 dbar.
    text.Line("Pressure Offset", "%.2f dbar\n", conf.UserInt16At(kPressureOffset) * kMilli);
}

}  // namespace hydrel::header
