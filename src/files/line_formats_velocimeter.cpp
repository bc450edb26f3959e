/*
 * Formats the velocimeter lines. V1 always prints three beams from CCurrentData. H1 prints a
 * velocity header's time, counters and noise. VelocityHeaderSummary gathers the noise of each
 * header through Add; its Values feed AppendVelocityHeaderSummary for the H2 line. L1 combines the
 * status byte of the raw 0x51 record with every decoded cell and beam.
 */
#include "files/line_formats_velocimeter.h"

#include <algorithm>

#include "data/current_data.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

constexpr int kTableBeams = 3;
// Status byte of the laboratory velocimeter's data record (its geometry bits).
constexpr std::size_t kLabStatusOffset = 2;

}  // namespace

void AppendVelocimeterLine(std::string& out, const CCurrentData& current,
                           const AnalogColumns& analog, double temperature, bool checksumFailed) {
    // Beams are capped at three, and beamValue yields 0 for any beam the record lacks. Every V1
    // line therefore has three columns per quantity; with two beams, for example, the third
    // velocity prints as 0.0000.
    const int beams = current.RecordBeams < kTableBeams ? current.RecordBeams : kTableBeams;
    auto beamValue = [&](auto value, int b) { return b < beams ? value(b) : 0; };
    text::AppendInt(out, current.BurstCounter, 5);
    // Adding 1LL widens the counter before the increment, so the largest counter value cannot
    // wrap.
    AppendIntColumn(out, current.EnsembleCounter + 1LL, 5);
    for (int b = 0; b < kTableBeams; ++b) {
        AppendFixedColumn(out, beamValue([&](int i) { return current.Velocity(i, 0); }, b), 8, 4);
    }
    for (int b = 0; b < kTableBeams; ++b) {
        AppendIntColumn(out, beamValue([&](int i) { return int{current.Amplitude(i, 0)}; }, b), 5);
    }
    for (int b = 0; b < kTableBeams; ++b) {
        AppendFixedColumn(out, beamValue([&](int i) { return current.SNR(i, 0); }, b), 6, 1);
    }
    for (int b = 0; b < kTableBeams; ++b) {
        AppendIntColumn(out, beamValue([&](int i) { return int{current.Correlation(i, 0)}; }, b),
                        5);
    }
    AppendFixedColumn(out, current.Pressure, 7, 3);
    AppendSeparator(out);
    analog.Append(out, 1, current.AnalogIn1, temperature);
    AppendSeparator(out);
    analog.Append(out, 2, current.AnalogIn2, temperature);
    AppendIntColumn(out, checksumFailed ? 1 : 0, 2);
    out += kLineEnd;
}

void AppendVelocityHeaderLine(std::string& out, const CalendarFields& time,
                              std::uint32_t burstCounter, std::uint32_t samples,
                              const CCurrentData& current) {
    AppendDateTime(out, time);
    AppendIntColumn(out, burstCounter, 5);
    AppendIntColumn(out, samples, 5);
    // Noise entries 0-2 are printed unconditionally, regardless of RecordBeams.
    for (int b = 0; b < kTableBeams; ++b) {
        AppendIntColumn(out, current.Noise[static_cast<std::size_t>(b)], 5);
    }
    out += kLineEnd;
}

void AppendVelocityHeaderSummary(std::string& out, std::span<const double, 10> values) {
    // Ten fields of width 8 are written back to back; a value wider than 8 characters runs into
    // its neighbour.
    for (double v : values) text::AppendFixed(out, v, 8, 1);
    out += kLineEnd;
}

void VelocityHeaderSummary::Add(const CCurrentData& current) {
    for (int b = 0; b < kBeams; ++b) {
        const auto i = static_cast<std::size_t>(b);
        const double noise = current.Noise[i];
        sum_[i] += noise;
        // The first header seeds min and max with its own noise. headers_ is only incremented
        // after the loop, so all three beams see the seed case.
        min_[i] = headers_ == 0 ? noise : std::min(min_[i], noise);
        max_[i] = headers_ == 0 ? noise : std::max(max_[i], noise);
    }
    ++headers_;
}

std::array<double, 10> VelocityHeaderSummary::Values() const {
    std::array<double, 10> values{};
    // With no headers gathered, all ten values stay 0.
    if (headers_ == 0) return values;
    for (std::size_t i = 0; i < kBeams; ++i) {
        // The layout is means at 0-2, minimums at 3-5, maximums at 6-8 and the header count at 9.
        // For example, beam 1 noise of 20 then 30 gives 25, 20, 30 and a count of 2.
        values[i] = sum_[i] / headers_;
        values[kBeams + i] = min_[i];
        values[2 * kBeams + i] = max_[i];
    }
    values[3 * kBeams] = headers_;
    return values;
}

bool AppendLabVelocimeterLine(std::string& out, std::span<const std::uint8_t> record,
                              const CCurrentData& current, const LabVelocimeterColumns& columns) {
    // The record must reach byte 2 for the status column.
    if (record.size() <= kLabStatusOffset) return false;
    const int beams = current.RecordBeams;
    const int cells = current.RecordCells;
    // Unlike V1, this line prints every beam up to kMaxBeams, not just three.
    if (beams < 1 || beams > kMaxBeams || cells < 0 || cells > kMaxCells) return false;
    if (columns.fileMark) {
        text::AppendInt(out, *columns.fileMark, 5);
        AppendSeparator(out);
    }
    if (columns.sampleInterval) {
        // Time is EnsembleCounter × interval, so the first ensemble (counter 0) is 0.000 while the
        // next column shows 1. For example, counter 7 at 0.04 s gives 0.280.
        text::AppendFixed(out, current.EnsembleCounter * *columns.sampleInterval, 9, 3);
        AppendSeparator(out);
    }
    text::AppendInt(out, current.EnsembleCounter + 1LL, 8);
    AppendSeparator(out);
    // The status comes from the raw record byte, not from the decoded values.
    AppendBinaryDigits(out, record[kLabStatusOffset]);
    // Columns are grouped by cell: velocities, amplitudes, SNR and correlations, each over every
    // beam.
    for (int c = 0; c < cells; ++c) {
        for (int b = 0; b < beams; ++b) AppendFixedColumn(out, current.Velocity(b, c), 8, 4);
        for (int b = 0; b < beams; ++b) AppendIntColumn(out, current.Amplitude(b, c), 5);
        for (int b = 0; b < beams; ++b) AppendFixedColumn(out, current.SNR(b, c), 6, 1);
        for (int b = 0; b < beams; ++b) AppendIntColumn(out, current.Correlation(b, c), 5);
    }
    out += kLineEnd;
    return true;
}

}  // namespace hydrel::lines
