/*
 * Turns decoded wave bursts and raw onboard wave result records into text table lines, appending
 * each to a caller-owned string with its own line end. Header and data lines take values the
 * caller already decoded. The .lev functions emit a burst line and then pressure values that wrap
 * after every tenth value, so the caller must pass each burst's value index from 0. The result
 * functions parse the record through line_wave_results and return false, with nothing appended,
 * when parsing rejects it or the spectrum kind does not match.
 */
#include "files/line_formats_wave.h"

#include "data/byte_order.h"
#include "files/line_columns.h"
#include "files/line_wave_results.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

// The .lev values: the pressure word of a wave data record in millimetres, ten to a line.
constexpr std::size_t kLevelPressureOffset = 4;
// A pressure word of 1234 becomes 1.234, which the "%7.2f" field prints as 1.23.
constexpr double kLevelScale = 0.001;
constexpr int kLevelValuesPerLine = 10;
// The wave header carries no clipping figure of its own: the last column reads 0.
constexpr double kClippedUnknown = 0.0;
// Scales of the extra words of the long wave parameter line.
constexpr double kExtraPeriodScale = 0.01;
// Applied to extra words 4 and 5 of the long line; words 0 to 3 take kExtraPeriodScale and word 6
// prints unscaled.
constexpr double kExtraDistanceScale = 0.001;

// The columns of a wave data sample after its time or counters.
void SampleColumns(std::string& out, const CWaveData::Sample& s, bool headingTilt) {
    // Both AppendWaveDataLine overloads share these columns; only the lead columns (date-time and
    // tenths, or the two counters) differ.
    AppendFixedColumn(out, s.pressure, 7, 3);
    AppendFixedColumn(out, s.astDistance1, 7, 3);
    AppendFixedColumn(out, s.astDistance2, 7, 3);
    AppendIntColumn(out, s.astQuality, 5);
    AppendIntColumn(out, s.analogInput, 5);
    for (double v : s.velocity) AppendFixedColumn(out, v, 8, 3);
    for (std::uint8_t a : s.amplitude) AppendIntColumn(out, a, 5);
    // Only the 0x36 form has attitude columns, so lines without it are three columns shorter.
    if (headingTilt) {
        AppendFixedColumn(out, s.heading, 5, 1);
        AppendFixedColumn(out, s.pitch, 5, 1);
        AppendFixedColumn(out, s.roll, 5, 1);
    }
    out += kLineEnd;
}

// A row of values of one spectrum, separated by blanks.
template <typename Value>
void Row(std::string& out, int count, int precision, Value value) {
    // The first value gets no separator, so a row of n values has n-1 separators and no leading
    // blank.
    for (int i = 0; i < count; ++i) {
        if (i > 0) AppendSeparator(out);
        text::AppendFixed(out, value(i), 7, precision);
    }
    out += kLineEnd;
}

}  // namespace

// A fixed column order ending with a zero clipped column, so every header line has the same column
// count.
void AppendWaveHeaderLine(std::string& out, const CWaveData& wave, std::uint32_t burstNumber) {
    AppendDateTime(out, wave.BurstClock);
    AppendIntColumn(out, burstNumber, 5);
    AppendIntColumn(out, wave.WaveRecords, 5);
    AppendFixedColumn(out, wave.CellPosition, 6, 2);
    AppendFixedColumn(out, wave.Battery, 5, 1);
    AppendFixedColumn(out, wave.SoundSpeed, 6, 1);
    AppendFixedColumn(out, wave.Heading, 5, 1);
    AppendFixedColumn(out, wave.Pitch, 5, 1);
    AppendFixedColumn(out, wave.Roll, 5, 1);
    AppendFixedColumn(out, wave.MinPressure, 7, 3);
    AppendFixedColumn(out, wave.MaxPressure, 7, 3);
    AppendFixedColumn(out, wave.Temperature, 6, 2);
    AppendFixedColumn(out, wave.CellSize, 6, 2);
    for (std::uint8_t noise : wave.Noise) AppendIntColumn(out, noise, 5);
    AppendFixedColumn(out, wave.AstWindowStart, 6, 2);
    AppendFixedColumn(out, wave.AstWindowSize, 6, 2);
    AppendFixedColumn(out, wave.AstWindowOffset, 6, 2);
    AppendFixedColumn(out, kClippedUnknown, 6, 2);
    out += kLineEnd;
}

void AppendWaveDataLine(std::string& out, const CWaveData::Sample& sample,
                        const WaveSampleTime& time, bool headingTilt) {
    AppendDateTime(out, time.time);
    AppendTenths(out, time.tenths);
    SampleColumns(out, sample, headingTilt);
}

void AppendWaveDataLine(std::string& out, const CWaveData::Sample& sample,
                        std::uint32_t burstCounter, std::uint32_t ensembleCounter,
                        bool headingTilt) {
    // The burst counter opens the line where the timed overload puts the date-time.
    text::AppendInt(out, burstCounter, 5);
    AppendIntColumn(out, ensembleCounter, 5);
    SampleColumns(out, sample, headingTilt);
}

void AppendLevelBurstLine(std::string& out, std::uint32_t burstNumber,
                          const CalendarFields& burstClock, std::uint16_t waveRecords,
                          bool firstBurst) {
    // This line end first closes the previous burst's last row. If that burst's value count was a
    // multiple of ten, AppendLevelValue already ended the row, so a blank line results; otherwise
    // it only closes a partial row.
    if (!firstBurst) out += kLineEnd;
    text::AppendUnsigned(out, burstNumber, 6);
    out += "    ";
    text::AppendInt(out, burstClock.wYear, 4, 4);
    out += '/';
    text::AppendInt(out, burstClock.wMonth, 2, 2);
    out += '/';
    text::AppendInt(out, burstClock.wDay, 2, 2);
    out += '.';
    text::AppendInt(out, burstClock.wHour, 2, 2);
    out += ':';
    text::AppendInt(out, burstClock.wMinute, 2, 2);
    out += " Wavo pressure data     ";
    text::AppendInt(out, waveRecords, 4, 4);
    out += kLineEnd;
}

bool AppendLevelValue(std::string& out, std::span<const std::uint8_t> record, int valueIndex) {
    // A record ending before the two bytes of the pressure word is rejected before any text is
    // appended.
    if (record.size() < kLevelPressureOffset + 2) return false;
    text::AppendFixed(out, ReadU16(record.data() + kLevelPressureOffset) * kLevelScale, 7, 2);
    // valueIndex 9 is the tenth value, so (9 + 1) % 10 == 0 ends the row; the row for indexes 10
    // to 19 then starts.
    if ((valueIndex + 1) % kLevelValuesPerLine == 0) out += kLineEnd;
    return true;
}

bool AppendWaveParameterLine(std::string& out, std::span<const std::uint8_t> record,
                             bool shortLines) {
    // ReadWaveParameters returns nullopt for a record shorter than its field layout, so false
    // leaves out untouched.
    const auto p = ReadWaveParameters(record);
    if (!p) return false;
    AppendDateTime(out, p->time);
    AppendIntColumn(out, p->spectrumType, 2);
    for (double v : {p->hm0, p->h3, p->h10, p->hmax, p->tm02, p->tp, p->tz})
        AppendFixedColumn(out, v, 5, 2);
    // The long form adds four extra words here, scaled as periods; shortLines omits them and the
    // other extra columns.
    if (!shortLines) {
        for (std::size_t i = 0; i < 4; ++i)
            AppendFixedColumn(out, p->extra[i] * kExtraPeriodScale, 5, 2);
    }
    AppendFixedColumn(out, p->peakDirection, 6, 2);
    AppendFixedColumn(out, p->spread, 5, 2);
    AppendFixedColumn(out, p->meanDirection, 6, 2);
    AppendFixedColumn(out, p->unidirectivity, 5, 2);
    AppendFixedColumn(out, p->meanPressure, 7, 3);
    if (!shortLines) {
        AppendFixedColumn(out, p->extra[4] * kExtraDistanceScale, 7, 3);
        AppendFixedColumn(out, p->extra[5] * kExtraDistanceScale, 7, 3);
    }
    AppendIntColumn(out, p->noDetects, 4);
    AppendIntColumn(out, p->badDetects, 4);
    // Extra word 6 prints as a raw count.
    if (!shortLines) AppendIntColumn(out, p->extra[6], 4);
    AppendFixedColumn(out, p->currentSpeed, 5, 2);
    AppendFixedColumn(out, p->currentDirection, 5, 1);
    // The error column is one character narrower in the short form.
    AppendIntColumn(out, p->error, shortLines ? 3 : 4);
    out += kLineEnd;
    return true;
}

bool AppendWaveBandLine(std::string& out, std::span<const std::uint8_t> record) {
    const auto b = ReadWaveBand(record);
    if (!b) return false;
    AppendDateTime(out, b->time);
    AppendIntColumn(out, b->spectrumType, 2);
    AppendFixedColumn(out, b->lowFrequency, 5, 3);
    AppendFixedColumn(out, b->highFrequency, 5, 3);
    AppendFixedColumn(out, b->hm0, 5, 2);
    AppendFixedColumn(out, b->tm02, 5, 2);
    AppendFixedColumn(out, b->tp, 5, 2);
    AppendFixedColumn(out, b->peakDirection, 6, 2);
    AppendFixedColumn(out, b->spread, 5, 2);
    AppendFixedColumn(out, b->meanDirection, 6, 2);
    AppendIntColumn(out, b->error, 3);
    out += kLineEnd;
    return true;
}

bool AppendSpectrumFrequencyLine(std::string& out, std::span<const std::uint8_t> record) {
    const auto s = WaveSpectrum::Read(record);
    if (!s || s->IsFourier()) return false;
    // Frequency i is start + i * step; with start 0.02 Hz and step 0.01 Hz, i = 2 prints 0.040.
    Row(out, s->frequencies, 3, [&](int i) { return s->startFrequency + i * s->frequencyStep; });
    return true;
}

bool AppendSpectrumLine(std::string& out, std::span<const std::uint8_t> record) {
    const auto s = WaveSpectrum::Read(record);
    if (!s || s->IsFourier()) return false;
    // Read has checked that all frequencies energy words lie inside the record, so Energy(i) for i
    // below frequencies stays in bounds.
    Row(out, s->frequencies, 3, [&](int i) { return s->Energy(i); });
    return true;
}

bool AppendFourierLines(std::string& out, std::span<const std::uint8_t> record) {
    const auto s = WaveSpectrum::Read(record);
    if (!s || !s->IsFourier()) return false;
    // Series 0 to 3 each give one row, in the order A1, B1, A2, B2, at four decimals.
    for (int series = 0; series < 4; ++series) {
        Row(out, s->frequencies, 4, [&](int i) { return s->Fourier(series, i); });
    }
    return true;
}

}  // namespace hydrel::lines
