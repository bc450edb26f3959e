/*
 * Formats the stage instruments' lines. AppendStageProfileLine works from the decoded CSensorData
 * and CCurrentData. AppendStageDataLine and AppendRangeLine read the raw record bytes at fixed
 * offsets. Each function validates its counts and the record length before appending anything, so
 * a false return leaves `out` unchanged.
 */
#include "files/line_formats_stage.h"

#include "data/byte_order.h"
#include "data/current_data.h"
#include "data/record_framing.h"
#include "data/record_ids.h"
#include "data/sensor_data.h"
#include "files/line_columns.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

// The record clock starts at byte 4; only range lines decode it here, through Clock.
constexpr std::size_t kClockOffset = 4;
// Stage data (0x42): its header values follow the clock in record order, a word for each
// decimal column and a byte for each count column; one byte per cell from offset 32.
constexpr std::size_t kStageHeaderValues = 10;
// Stage cell bytes start at 32; the cell count is whatever lies between there and the checksum.
constexpr std::size_t kStageCellValues = 32;
// Stage amplitude (0x41): a distance word, the noise amplitudes of beams 1-4, then the
// amplitudes [beam][cell] from offset 32.
constexpr std::size_t kRangeDistanceOffset = 10;
constexpr std::size_t kRangeNoiseOffset = 12;
constexpr std::size_t kRangeAmplitudes = 32;
// The two trailing checksum bytes are excluded from every cell count.
constexpr std::size_t kChecksumBytes = 2;

// Decodes into a fresh CalendarFields, so no field carries over from an earlier record.
CalendarFields Clock(const std::uint8_t* r) {
    CalendarFields time;
    DecodeClock(r + kClockOffset, 0, time);
    return time;
}

}  // namespace

bool AppendStageProfileLine(std::string& out, const CSensorData& sensor,
                            const CCurrentData& current) {
    const int beams = current.RecordBeams;
    const int cells = current.RecordCells;
    // These bounds keep the Velocity and Amplitude lookups inside the decoder's tables; zero cells
    // gives a line with only the sensor columns.
    if (beams < 1 || beams > kMaxBeams || cells < 0 || cells > kMaxCells) return false;
    AppendDateTime(out, sensor.RecordClock);
    AppendSeparator(out);
    AppendBinaryDigits(out, static_cast<std::uint8_t>(sensor.Error & 0xFF));
    AppendSeparator(out);
    AppendBinaryDigits(out, sensor.Status);
    AppendFixedColumn(out, sensor.Battery, 5, 1);
    AppendFixedColumn(out, sensor.SoundSpeed, 6, 1);
    AppendFixedColumn(out, sensor.Temperature, 6, 2);
    AppendIntColumn(out, sensor.AnalogIn1, 5);
    AppendIntColumn(out, sensor.AnalogIn2, 5);
    AppendSeparator(out);
    // Columns are grouped by cell: all beam velocities, then all beam amplitudes. For example, 2
    // beams and 3 cells give 12 values, ordered v0 v1 a0 a1 for each cell.
    for (int c = 0; c < cells; ++c) {
        for (int b = 0; b < beams; ++b) AppendFixedColumn(out, current.Velocity(b, c), 8, 3);
        for (int b = 0; b < beams; ++b) AppendIntColumn(out, current.Amplitude(b, c), 5);
    }
    out += kLineEnd;
    return true;
}

bool AppendStageDataLine(std::string& out, std::span<const std::uint8_t> record) {
    // A record needs at least 34 bytes; exactly 34 yields the header columns and no cell columns.
    if (record.size() < kStageCellValues + kChecksumBytes) return false;
    const std::uint8_t* r = record.data();
    // For example, a 50-byte record gives 50 − 32 − 2 = 16 cells.
    const std::size_t cells = record.size() - kStageCellValues - kChecksumBytes;
    // The columns of the header in their order: decimals (width, precision, scale) read a
    // word, counts (precision < 0) a byte.
    struct Column {
        int width;
        int precision;
        double scale;
    };
    // There are seven word columns (14 bytes) and seven byte columns, read from offset 10 through
    // byte 30, so they end before the cell data at 32.
    static constexpr Column kColumns[] = {{7, 3, 0.001}, {5, 1, 0.1},  {5, 1, 0.1},   {7, 3, 0.001},
                                          {7, 3, 0.001}, {5, -1, 1.0}, {7, 3, 0.001}, {5, -1, 1.0},
                                          {6, 1, 0.1},   {5, -1, 1.0}, {5, -1, 1.0},  {5, -1, 1.0},
                                          {5, -1, 1.0},  {5, -1, 1.0}};
    std::size_t at = kStageHeaderValues;
    bool first = true;
    for (const Column& column : kColumns) {
        // A separator goes between header columns but not before the first one.
        if (!first) AppendSeparator(out);
        first = false;
        if (column.precision < 0) {
            text::AppendInt(out, r[at], column.width);
            at += 1;
        } else {
            text::AppendFixed(out, ReadU16(r + at) * column.scale, column.width, column.precision);
            at += 2;
        }
    }
    for (std::size_t c = 0; c < cells; ++c) AppendIntColumn(out, r[kStageCellValues + c], 5);
    out += kLineEnd;
    return true;
}

bool AppendRangeLine(std::string& out, std::span<const std::uint8_t> record, int beams, int beam) {
    // `beam` is 0-based and must be below `beams`.
    if (beams < 1 || beams > kMaxBeams || beam < 0 || beam >= beams) return false;
    if (record.size() < kRangeAmplitudes + kChecksumBytes) return false;
    // CellsFromSize derives the cell count from the length; the `end` check then confirms that the
    // whole beams × cells block fits in the record.
    const int cells = CellsFromSize(record_id::kStageAmplitude, record.size(), beams);
    const std::size_t end =
        kRangeAmplitudes + static_cast<std::size_t>(beams) * static_cast<std::size_t>(cells);
    // Unlike the stage data line, a range line with no cells is rejected.
    if (cells < 1 || end > record.size()) return false;
    const std::uint8_t* r = record.data();
    AppendDateTime(out, Clock(r));
    AppendFixedColumn(out, ReadU16(r + kRangeDistanceOffset) * 0.001, 7, 3);
    // Exactly four noise bytes (12-15) are printed whatever the beam count.
    for (std::size_t b = 0; b < 4; ++b) AppendIntColumn(out, r[kRangeNoiseOffset + b], 5);
    // Amplitudes are stored beam after beam; for example, with 20 cells, beam 2 starts at 32 + 2 ×
    // 20 = 72 and ends at 91.
    const std::size_t first = kRangeAmplitudes + static_cast<std::size_t>(beam) * cells;
    for (int c = 0; c < cells; ++c) AppendIntColumn(out, r[first + static_cast<std::size_t>(c)], 5);
    out += kLineEnd;
    return true;
}

}  // namespace hydrel::lines
