/*
 * Builds the maker's NMEA sentences as text appended to a caller's string, so several sentences
 * can pile up in one buffer. Each sentence formatter notes where its "$" lands. It then appends
 * fields through small helpers that put the separating comma before each value, and ends with
 * AppendChecksum. Formatters that read a raw record check its length, directly or through a
 * lines:: reader, before appending anything, so a false result leaves the buffer unchanged.
 */
#include "files/nmea_sentences.h"

#include <array>

#include "config/analog_input.h"
#include "data/byte_order.h"
#include "data/current_data.h"
#include "data/record_ids.h"
#include "data/sensor_data.h"
#include "files/line_columns.h"
#include "files/line_wave_results.h"
#include "files/text_format.h"

namespace hydrel::nmea {
namespace {

// Printable ASCII; everything else, and the characters that frame a sentence, never reach the
// sentence from instrument text.
constexpr char kFirstPrintable = 0x21;
constexpr char kLastPrintable = 0x7E;
constexpr char kReplacement = '_';

constexpr int kYearsPerCentury = 100;
// Bounds the beam count accepted by FormatCurrentSentences and sizes its table of closing fields.
constexpr int kMaxBeams = 4;
// Speed and direction of a cell that the quality flags mark as bad.
constexpr double kBadCellValue = -9.0;

// High-resolution sub-records keep heading, pitch and roll in hundredths of a degree.
constexpr std::size_t kHeadingOffset = 18;
constexpr std::size_t kPitchOffset = 20;
constexpr std::size_t kRollOffset = 22;
// Minimum record length for FormatSensorSentence; it covers the roll field at bytes 22 and 23.
constexpr std::size_t kSensorHeaderEnd = 30;
constexpr double kFineDegreesPerCount = 0.01;

// Indexed by series 0..3 in FormatFourierSentences, one sentence per name.
const char* const kFourierNames[] = {"A1", "B1", "A2", "B2"};

// Every field helper writes its comma first, so fields follow the sentence name with no trailing
// separator.
void Comma(std::string& out) { out += ','; }

// Width 0 means no padding; only the precision shapes the text.
void Fixed(std::string& out, double value, int precision) {
    Comma(out);
    text::AppendFixed(out, value, 0, precision);
}

void Int(std::string& out, long long value) {
    Comma(out);
    text::AppendInt(out, value, 0);
}

void Hex(std::string& out, unsigned long long value, int digits) {
    Comma(out);
    text::AppendHex(out, value, digits, digits);
}

// The C library prints a signed 16-bit code with "%X" after promotion to int, so a negative
// code shows all 32 bits.
unsigned long long PromotedHex(std::int16_t value) {
    // Example: -1 becomes 0xFFFFFFFF rather than 0xFF, so eight digits are printed even though two
    // are asked for.
    return static_cast<unsigned int>(static_cast<int>(value));
}

// $<name>,<date and time>: the common start of the wave sentences.
std::size_t Begin(std::string& out, const char* name, const CalendarFields& time) {
    // The returned position is the "$" of the name, which AppendChecksum needs to skip.
    const std::size_t start = out.size();
    out += name;
    Comma(out);
    AppendDateTimeFields(out, time);
    return start;
}

}  // namespace

void AppendChecksum(std::string& out, std::size_t sentenceStart) {
    unsigned char sum = 0;
    // Starts one past the "$" so it is not in the sum; for "$AB" the sum is 0x41 ^ 0x42 = 0x03,
    // giving "*03".
    for (std::size_t i = sentenceStart + 1; i < out.size(); ++i) {
        sum ^= static_cast<unsigned char>(out[i]);
    }
    out += '*';
    text::AppendHex(out, sum, 2, 2);
    out += lines::kLineEnd;
}

// The first character is treated as the "$" and left out of the sum.
std::string NmeaChecksum(std::string_view sentence) {
    std::string out(sentence);
    AppendChecksum(out, 0);
    return out;
}

void AppendDateTimeFields(std::string& out, const CalendarFields& time) {
    text::AppendInt(out, time.wMonth, 2, 2);
    text::AppendInt(out, time.wDay, 2, 2);
    // Only two year digits are kept, so years a century apart print alike.
    text::AppendInt(out, time.wYear % kYearsPerCentury, 2, 2);
    Comma(out);
    text::AppendInt(out, time.wHour, 2, 2);
    text::AppendInt(out, time.wMinute, 2, 2);
    text::AppendInt(out, time.wSecond, 2, 2);
}

void FormatInfoSentence(std::string& out, const InfoFields& info) {
    const std::size_t start = out.size();
    out += "$PBRVI";
    Int(out, info.instrumentType);
    Comma(out);
    // Blanks are dropped and framing or non-printable characters become "_", so "AB 1,2" prints as
    // "AB1_2".
    for (char c : info.headSerial) {
        if (c == ' ') continue;
        const bool framing = c == ',' || c == '*' || c == '$';
        out += c >= kFirstPrintable && c <= kLastPrintable && !framing ? c : kReplacement;
    }
    Comma(out);
    text::AppendUnsigned(out, info.beams, 0);
    Comma(out);
    text::AppendUnsigned(out, info.cells, 0);
    Fixed(out, info.firstCellDistance, 2);
    Fixed(out, info.cellSize, 2);
    Int(out, static_cast<int>(info.coordinates));
    AppendChecksum(out, start);
}

bool FormatSensorSentence(std::string& out, std::span<const std::uint8_t> record,
                          const CSensorData& sensor) {
    // Checked before anything is appended, which is what makes a false return leave `out`
    // untouched.
    if (record.size() < kSensorHeaderEnd) return false;
    double heading = sensor.Heading;
    double pitch = sensor.Pitch;
    double roll = sensor.Roll;
    // For this record id the finer raw values replace the decoded ones; for example, a heading
    // count of 27000 gives 270.0 and a pitch of -150 gives -1.5.
    if (record[1] == record_id::kHighResSubRecord) {
        heading = ReadU16(record.data() + kHeadingOffset) * kFineDegreesPerCount;
        pitch = ReadI16(record.data() + kPitchOffset) * kFineDegreesPerCount;
        roll = ReadI16(record.data() + kRollOffset) * kFineDegreesPerCount;
    }
    const std::size_t start = out.size();
    out += "$PBRVS";
    Comma(out);
    AppendDateTimeFields(out, sensor.RecordClock);
    // The signed error is widened as the C library would, so a negative code prints with all 32
    // bits.
    Hex(out, PromotedHex(sensor.Error), 2);
    Hex(out, sensor.Status, 2);
    Fixed(out, sensor.Battery, 1);
    Fixed(out, sensor.SoundSpeed, 1);
    Fixed(out, heading, 1);
    Fixed(out, pitch, 1);
    Fixed(out, roll, 1);
    Fixed(out, sensor.Pressure, 3);
    Fixed(out, sensor.Temperature, 2);
    Int(out, sensor.AnalogIn1);
    Int(out, sensor.AnalogIn2);
    AppendChecksum(out, start);
    return true;
}

void FormatSensorSentenceOnline(std::string& out, std::string_view timeText,
                                const CSensorData& sensor, const CAnalogInput& input1,
                                const CAnalogInput& input2, double salinity) {
    const std::size_t start = out.size();
    out += "$PBRVS,";
    out += timeText;
    Comma(out);
    // Only the low 8 bits of the error word are shown, as binary digits.
    lines::AppendBinaryDigits(out, static_cast<std::uint8_t>(sensor.Error & 0xFF));
    Comma(out);
    lines::AppendBinaryDigits(out, sensor.Status);
    Fixed(out, sensor.Battery, 1);
    Fixed(out, sensor.SoundSpeed, 1);
    Fixed(out, sensor.Heading, 1);
    Fixed(out, sensor.Pitch, 1);
    Fixed(out, sensor.Roll, 1);
    Fixed(out, sensor.Pressure, 3);
    Fixed(out, sensor.Temperature, 2);
    Comma(out);
    // The analog counts are scaled through each input's definition, using temperature and
    // salinity, and printed five wide with one decimal.
    text::AppendFixed(out, input1.ScaledValue(sensor.Temperature, salinity, sensor.AnalogIn1), 5,
                      1);
    Comma(out);
    text::AppendFixed(out, input2.ScaledValue(sensor.Temperature, salinity, sensor.AnalogIn2), 5,
                      1);
    AppendChecksum(out, start);
}

bool FormatCurrentSentences(std::string& out, std::string_view timeFields,
                            const CCurrentData& current, int beams, int cells,
                            CoordinateSystem coordinates, std::span<const std::uint8_t> badCells) {
    // Validated before the loop, so false appends nothing; a cell count of 0 returns true with
    // nothing appended.
    if (beams < 1 || beams > kMaxBeams || cells < 0 || cells > kMaxCells) return false;
    // The empty fields that close each sentence, by number of beams.
    static constexpr std::array<const char*, kMaxBeams> kTails = {",,,,,", ",,,,", ",,,", ",,,,"};
    // One sentence per cell, each with its own start and checksum; cell numbers in the text begin
    // at 1.
    for (int c = 0; c < cells; ++c) {
        const std::size_t start = out.size();
        out += "$PBRVC,";
        out += timeFields;
        Int(out, c + 1);
        for (int b = 0; b < beams; ++b) Fixed(out, current.Velocity(b, c), 2);
        if (beams == 1) {
            out += ",,,,";
        } else {
            if (beams == 2) Comma(out);  // no third velocity
            // Whatever the beam count above one, speed and direction come from the first two
            // velocities in the given coordinate system.
            lines::SpeedDirection sd = lines::ComputeSpeedDirection(
                current.Velocity(0, c), current.Velocity(1, c), coordinates);
            // Cells past the end of a shorter badCells span are never flagged, and any non-zero
            // byte marks a cell as bad.
            if (static_cast<std::size_t>(c) < badCells.size() && badCells[c] != 0) {
                sd = {kBadCellValue, kBadCellValue};
            }
            Fixed(out, sd.speed, 2);
            Fixed(out, sd.direction, 1);
        }
        // The literal "C" field separates the velocity part from the amplitudes.
        out += ",C";
        for (int b = 0; b < beams; ++b) {
            Comma(out);
            text::AppendUnsigned(out, current.Amplitude(b, c), 0);
        }
        // The tail is chosen by beam count; for example, three beams use index 2, ",,,".
        out += kTails[static_cast<std::size_t>(beams - 1)];
        AppendChecksum(out, start);
    }
    return true;
}

bool FormatWaveSentence(std::string& out, std::span<const std::uint8_t> record) {
    // The reader returns nothing for a record too short for its fields, so false is returned
    // before any text is added.
    const auto p = lines::ReadWaveParameters(record);
    if (!p) return false;
    const std::size_t start = Begin(out, "$PBRVW", p->time);
    Int(out, p->spectrumType);
    Int(out, p->secondByte);
    for (double v : {p->hm0, p->h3, p->h10, p->hmax, p->tm02, p->tp, p->tz, p->peakDirection,
                     p->spread, p->meanDirection, p->unidirectivity, p->meanPressure}) {
        Fixed(out, v, 2);
    }
    Int(out, p->noDetects);
    Int(out, p->badDetects);
    Fixed(out, p->currentSpeed, 2);
    Fixed(out, p->currentDirection, 2);
    // The error word prints as four hexadecimal digits.
    Hex(out, p->error, 4);
    AppendChecksum(out, start);
    return true;
}

bool FormatBandSentence(std::string& out, std::span<const std::uint8_t> record) {
    const auto b = lines::ReadWaveBand(record);
    if (!b) return false;
    // Begin has already written the name and both date-time fields; the rest follow with leading
    // commas.
    const std::size_t start = Begin(out, "$PBRVB", b->time);
    Int(out, b->spectrumType);
    Int(out, b->secondByte);
    for (double v : {b->lowFrequency, b->highFrequency, b->hm0, b->tm02, b->tp, b->peakDirection,
                     b->spread, b->meanDirection}) {
        Fixed(out, v, 2);
    }
    Hex(out, b->error, 4);
    AppendChecksum(out, start);
    return true;
}

namespace {

// The header fields shared by $PBRVE and $PBRVF.
void SpectrumHeader(std::string& out, const lines::WaveSpectrum& s) {
    Int(out, s.spectrumType);
    Fixed(out, s.startFrequency, 2);
    Fixed(out, s.frequencyStep, 2);
    Int(out, s.frequencies);
}

}  // namespace

bool FormatSpectrumSentence(std::string& out, std::span<const std::uint8_t> record) {
    const auto s = lines::WaveSpectrum::Read(record);
    // Spectrum and Fourier records are told apart by IsFourier, so a record read here is printed
    // by exactly one of the two formatters.
    if (!s || s->IsFourier()) return false;
    const std::size_t start = Begin(out, "$PBRVE", s->time);
    SpectrumHeader(out, *s);
    // The frequency count read from the record sets the number of energy fields, each with seven
    // decimals.
    for (int i = 0; i < s->frequencies; ++i) Fixed(out, s->Energy(i), 7);
    AppendChecksum(out, start);
    return true;
}

bool FormatFourierSentences(std::string& out, std::span<const std::uint8_t> record) {
    const auto s = lines::WaveSpectrum::Read(record);
    if (!s || !s->IsFourier()) return false;
    // Four sentences, one per coefficient series, each closed by its own checksum.
    for (int series = 0; series < 4; ++series) {
        const std::size_t start = out.size();
        out += "$PBRVF,";
        // Unlike the other wave sentences, the series name comes before the date and time fields.
        out += kFourierNames[series];
        Comma(out);
        AppendDateTimeFields(out, s->time);
        SpectrumHeader(out, *s);
        for (int i = 0; i < s->frequencies; ++i) Fixed(out, s->Fourier(series, i), 4);
        AppendChecksum(out, start);
    }
    return true;
}

}  // namespace hydrel::nmea
