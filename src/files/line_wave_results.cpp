/*
 * Decodes the fields of onboard wave result records 0x60 to 0x63 from raw bytes into scaled
 * values. Each reader first checks the record is long enough for every offset it reads, then
 * returns nullopt or a filled struct. A word holding its missing marker becomes kMissingWaveValue.
 * WaveSpectrum keeps a span of the record and scales energy or Fourier values only on access, so
 * the caller's bytes must stay alive while the spectrum is used.
 */
#include "files/line_wave_results.h"

#include "data/byte_order.h"

namespace hydrel::lines {
namespace {

constexpr std::size_t kClockOffset = 4;
constexpr std::size_t kSpectrumTypeOffset = 10;
constexpr std::size_t kSecondByteOffset = 11;
constexpr std::uint16_t kMissingWord = 0xFFFF;
// Missing marker of the signed 32-bit mean pressure, the only 32-bit field checked for it.
constexpr std::int32_t kMissingLong = static_cast<std::int32_t>(0x80000000u);

constexpr double kMetresPerCount = 0.001;
constexpr double kSecondsPerCount = 0.01;
constexpr double kDegreesPerCount = 0.01;
constexpr double kDbarPerCount = 0.001;
constexpr double kHzPerCount = 0.001;
constexpr double kMetresPerSecondPerCount = 0.001;
// Also the missing word, so a valid ratio word / 65535 stays below 1.0.
constexpr double kFullScale = 65535.0;

// 0x60 fields.
constexpr std::size_t kParameterHm0 = 12;
constexpr std::size_t kParameterTm02 = 20;
constexpr std::size_t kParameterPeakDirection = 26;
constexpr std::size_t kParameterUnidirectivity = 32;
constexpr std::size_t kParameterMeanPressure = 34;
constexpr std::size_t kParameterNoDetects = 38;
constexpr std::size_t kParameterBadDetects = 40;
constexpr std::size_t kParameterCurrentSpeed = 42;
constexpr std::size_t kParameterCurrentDirection = 44;
constexpr std::size_t kParameterError = 46;
constexpr std::size_t kParameterExtra = 50;
// 14 extra words from offset 50 end at byte 78, the highest byte ReadWaveParameters touches.
constexpr std::size_t kParameterEnd = kParameterExtra + 2 * 14;

// 0x61 fields, in the order of the band sentence.
constexpr std::size_t kBandLowFrequency = 12;
constexpr std::size_t kBandHighFrequency = 14;
constexpr std::size_t kBandHm0 = 16;
constexpr std::size_t kBandTm02 = 18;
constexpr std::size_t kBandPeakDirection = 22;
constexpr std::size_t kBandError = 28;
// The 32-bit error word at 28 ends here, so a record of 32 bytes covers every band field.
constexpr std::size_t kBandEnd = 32;

// 0x62 and 0x63 header.
constexpr std::size_t kSpectrumFrequencies = 12;
constexpr std::size_t kSpectrumStart = 14;
constexpr std::size_t kSpectrumStep = 18;
constexpr std::size_t kEnergyScaleOffset = 38;
constexpr double kEnergyScaleUnit = 0.0001;
constexpr std::size_t kEnergyValues = 42;
constexpr std::size_t kFourierValues = 30;
constexpr int kFourierSeries = 4;
// Fourier coefficients lie within -1..1, stored as signed words of that full scale.
constexpr double kFourierFullScale = 32767.0;
constexpr std::size_t kChecksumBytes = 2;

// A scaled word, or the missing value.
double Scaled(const std::uint8_t* r, std::size_t offset, double scale) {
    // A word of 1250 with kMetresPerCount gives 1.25; 0xFFFF gives -9 whatever the scale.
    const std::uint16_t word = ReadU16(r + offset);
    return word == kMissingWord ? kMissingWaveValue : word * scale;
}

CalendarFields Clock(const std::uint8_t* r) {
    CalendarFields time;
    DecodeClock(r + kClockOffset, 0, time);
    return time;
}

}  // namespace

std::optional<WaveParameters> ReadWaveParameters(std::span<const std::uint8_t> record) {
    // One length check guards all fixed offsets below, since kParameterEnd lies past every field
    // read.
    if (record.size() < kParameterEnd) return std::nullopt;
    const std::uint8_t* r = record.data();
    WaveParameters p;
    p.time = Clock(r);
    p.spectrumType = r[kSpectrumTypeOffset];
    p.secondByte = r[kSecondByteOffset];
    p.hm0 = Scaled(r, kParameterHm0, kMetresPerCount);
    p.h3 = Scaled(r, kParameterHm0 + 2, kMetresPerCount);
    p.h10 = Scaled(r, kParameterHm0 + 4, kMetresPerCount);
    p.hmax = Scaled(r, kParameterHm0 + 6, kMetresPerCount);
    p.tm02 = Scaled(r, kParameterTm02, kSecondsPerCount);
    p.tp = Scaled(r, kParameterTm02 + 2, kSecondsPerCount);
    p.tz = Scaled(r, kParameterTm02 + 4, kSecondsPerCount);
    p.peakDirection = Scaled(r, kParameterPeakDirection, kDegreesPerCount);
    p.spread = Scaled(r, kParameterPeakDirection + 2, kDegreesPerCount);
    p.meanDirection = Scaled(r, kParameterPeakDirection + 4, kDegreesPerCount);
    // Unidirectivity is a fraction of full scale, not a per-count unit: 32767 gives about 0.5.
    const std::uint16_t unidirectivity = ReadU16(r + kParameterUnidirectivity);
    p.unidirectivity =
        unidirectivity == kMissingWord ? kMissingWaveValue : unidirectivity / kFullScale;
    // Mean pressure is a signed 32-bit count: 10250 gives 10.25 dbar.
    const std::int32_t pressure = ReadI32(r + kParameterMeanPressure);
    p.meanPressure = pressure == kMissingLong ? kMissingWaveValue : pressure * kDbarPerCount;
    // Detection counts are copied raw, with no missing-marker check.
    p.noDetects = ReadU16(r + kParameterNoDetects);
    p.badDetects = ReadU16(r + kParameterBadDetects);
    p.currentSpeed = Scaled(r, kParameterCurrentSpeed, kMetresPerSecondPerCount);
    p.currentDirection = Scaled(r, kParameterCurrentDirection, kDegreesPerCount);
    p.error = ReadU32(r + kParameterError);
    for (std::size_t i = 0; i < p.extra.size(); ++i) {
        p.extra[i] = ReadU16(r + kParameterExtra + 2 * i);
    }
    return p;
}

std::optional<WaveBand> ReadWaveBand(std::span<const std::uint8_t> record) {
    // kBandEnd covers the error word at 28 to 31, the last field read.
    if (record.size() < kBandEnd) return std::nullopt;
    const std::uint8_t* r = record.data();
    WaveBand b;
    b.time = Clock(r);
    b.spectrumType = r[kSpectrumTypeOffset];
    b.secondByte = r[kSecondByteOffset];
    b.lowFrequency = Scaled(r, kBandLowFrequency, kHzPerCount);
    b.highFrequency = Scaled(r, kBandHighFrequency, kHzPerCount);
    b.hm0 = Scaled(r, kBandHm0, kMetresPerCount);
    b.tm02 = Scaled(r, kBandTm02, kSecondsPerCount);
    b.tp = Scaled(r, kBandTm02 + 2, kSecondsPerCount);
    b.peakDirection = Scaled(r, kBandPeakDirection, kDegreesPerCount);
    b.spread = Scaled(r, kBandPeakDirection + 2, kDegreesPerCount);
    b.meanDirection = Scaled(r, kBandPeakDirection + 4, kDegreesPerCount);
    b.error = ReadU32(r + kBandError);
    return b;
}

std::optional<WaveSpectrum> WaveSpectrum::Read(std::span<const std::uint8_t> record) {
    constexpr std::uint8_t kFourierIdentifier = 0x63;
    // The shorter Fourier header size is checked first, so the identifier byte r[1] can be read
    // before the type-specific size is known.
    if (record.size() < kFourierValues + kChecksumBytes) return std::nullopt;
    const std::uint8_t* r = record.data();
    WaveSpectrum s;
    s.m_fourier = r[1] == kFourierIdentifier;
    // Values start at byte 30 for 0x63 and at byte 42 for 0x62, after the energy scale at 38.
    const std::size_t first = s.m_fourier ? kFourierValues : kEnergyValues;
    if (record.size() < first + kChecksumBytes) return std::nullopt;
    // The count comes from the record: it must fit the record's bytes.
    s.frequencies = ReadU16(r + kSpectrumFrequencies);
    const std::size_t perFrequency = s.m_fourier ? 2 * kFourierSeries : 2;
    // The count is checked against the record: 20 energy frequencies need 42 + 2*20 + 2 = 84
    // bytes, and 20 Fourier frequencies need 30 + 8*20 + 2 = 192 bytes.
    if (first + perFrequency * static_cast<std::size_t>(s.frequencies) + kChecksumBytes >
        record.size()) {
        return std::nullopt;
    }
    // Only a view of the caller's bytes is stored; Energy and Fourier read through it later.
    s.m_record = record;
    s.time = Clock(r);
    s.spectrumType = r[kSpectrumTypeOffset];
    s.startFrequency = ReadU16(r + kSpectrumStart) * kHzPerCount;
    s.frequencyStep = ReadU16(r + kSpectrumStep) * kHzPerCount;
    // The scale word is in units of 0.0001, so 20000 gives 2.0 m^2/Hz at full scale.
    if (!s.m_fourier) s.m_energyScale = ReadU32(r + kEnergyScaleOffset) * kEnergyScaleUnit;
    return s;
}

double WaveSpectrum::Energy(int i) const {
    // No bounds check here: i must be below frequencies, which Read validated against the record
    // size.
    const std::uint16_t word = ReadU16(m_record.data() + kEnergyValues + 2 * i);
    return word == kMissingWord ? kMissingWaveValue : m_energyScale * word / kFullScale;
}

double WaveSpectrum::Fourier(int series, int i) const {
    // Series are stored one after another: with 20 frequencies, series 1 value 3 lies at 30 +
    // 2*(20 + 3) = 76, and a word of 32767 reads as 1.0.
    const std::size_t at =
        kFourierValues + 2 * (static_cast<std::size_t>(series) * frequencies + i);
    return ReadI16(m_record.data() + at) / kFourierFullScale;
}

}  // namespace hydrel::lines
