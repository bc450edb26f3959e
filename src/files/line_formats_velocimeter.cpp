#include "files/line_formats_velocimeter.h"

#include "data/current_data.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

constexpr int kTableBeams = 3;
// Status byte of the laboratory velocimeter's data record (its geometry bits).
constexpr std::size_t kLabStatusOffset = 2;

void Separator(std::string& out) { out += kSeparator; }

void Fixed(std::string& out, double value, int width, int precision) {
    Separator(out);
    text::AppendFixed(out, value, width, precision);
}

void Int(std::string& out, long long value, int width) {
    Separator(out);
    text::AppendInt(out, value, width);
}

}  // namespace

void AppendVelocimeterLine(std::string& out, const CCurrentData& current,
                           const AnalogColumns& analog, double temperature, bool checksumFailed) {
    const int beams = current.RecordBeams < kTableBeams ? current.RecordBeams : kTableBeams;
    auto beamValue = [&](auto value, int b) { return b < beams ? value(b) : 0; };
    text::AppendInt(out, current.BurstCounter, 5);
    Int(out, current.EnsembleCounter + 1LL, 5);
    for (int b = 0; b < kTableBeams; ++b) {
        Fixed(out, beamValue([&](int i) { return current.Velocity(i, 0); }, b), 8, 4);
    }
    for (int b = 0; b < kTableBeams; ++b) {
        Int(out, beamValue([&](int i) { return int{current.Amplitude(i, 0)}; }, b), 5);
    }
    for (int b = 0; b < kTableBeams; ++b) {
        Fixed(out, beamValue([&](int i) { return current.SNR(i, 0); }, b), 6, 1);
    }
    for (int b = 0; b < kTableBeams; ++b) {
        Int(out, beamValue([&](int i) { return int{current.Correlation(i, 0)}; }, b), 5);
    }
    Fixed(out, current.Pressure, 7, 3);
    Separator(out);
    analog.Append(out, 1, current.AnalogIn1, temperature);
    Separator(out);
    analog.Append(out, 2, current.AnalogIn2, temperature);
    Int(out, checksumFailed ? 1 : 0, 2);
    out += kLineEnd;
}

void AppendVelocityHeaderLine(std::string& out, const CalendarFields& time,
                              std::uint32_t burstCounter, std::uint32_t samples,
                              const CCurrentData& current) {
    AppendDateTime(out, time);
    Int(out, burstCounter, 5);
    Int(out, samples, 5);
    for (int b = 0; b < kTableBeams; ++b) {
        Int(out, current.Noise[static_cast<std::size_t>(b)], 5);
    }
    out += kLineEnd;
}

void AppendVelocityHeaderSummary(std::string& out, std::span<const double, 10> values) {
    for (double v : values) text::AppendFixed(out, v, 8, 1);
    out += kLineEnd;
}

bool AppendLabVelocimeterLine(std::string& out, std::span<const std::uint8_t> record,
                              const CCurrentData& current, const LabVelocimeterColumns& columns) {
    if (record.size() <= kLabStatusOffset) return false;
    const int beams = current.RecordBeams;
    const int cells = current.RecordCells;
    if (beams < 1 || beams > kMaxBeams || cells < 0 || cells > kMaxCells) return false;
    if (columns.fileMark) {
        text::AppendInt(out, *columns.fileMark, 5);
        Separator(out);
    }
    if (columns.sampleInterval) {
        text::AppendFixed(out, current.EnsembleCounter * *columns.sampleInterval, 9, 3);
        Separator(out);
    }
    text::AppendInt(out, current.EnsembleCounter + 1LL, 8);
    Separator(out);
    AppendBinaryDigits(out, record[kLabStatusOffset]);
    for (int c = 0; c < cells; ++c) {
        for (int b = 0; b < beams; ++b) Fixed(out, current.Velocity(b, c), 8, 4);
        for (int b = 0; b < beams; ++b) Int(out, current.Amplitude(b, c), 5);
        for (int b = 0; b < beams; ++b) Fixed(out, current.SNR(b, c), 6, 1);
        for (int b = 0; b < beams; ++b) Int(out, current.Correlation(b, c), 5);
    }
    out += kLineEnd;
    return true;
}

}  // namespace hydrel::lines
