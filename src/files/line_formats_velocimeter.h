#pragma once
// Tables of the velocimeters: the velocity table (.dat and _ENU.dat, record 0x10), the velocity
// header table (.vhd, record 0x12, and its end-of-run summary) and the laboratory velocimeter's
// velocity table (.dat, record 0x51).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "data/system_time.h"
#include "files/line_columns.h"

namespace hydrel {
class CCurrentData;
}

namespace hydrel::lines {

// V1: burst counter, ensemble counter (from 1), velocities, amplitudes, SNR and correlations
// of beams 1-3, pressure, analog inputs 1 and 2 and the checksum flag (1 = the record failed
// its checksum and was replaced by the last good one). `temperature` is that of the last
// sensor record, for the analog scaling.
void AppendVelocimeterLine(std::string& out, const CCurrentData& current,
                           const AnalogColumns& analog, double temperature, bool checksumFailed);

// H1: the time of a velocity header (0x12), its burst counter, the number of velocity samples
// the caller counted for the burst and the noise amplitudes of beams 1-3.
void AppendVelocityHeaderLine(std::string& out, const CalendarFields& time,
                              std::uint32_t burstCounter, std::uint32_t samples,
                              const CCurrentData& current);
// H2: the ten values of the velocity header summary, "%8.1f" each without separator.
void AppendVelocityHeaderSummary(std::string& out, std::span<const double, 10> values);

// The velocity headers (0x12) of a run gathered for the summary H2: the noise amplitudes of
// beams 1-3 as their mean, their minimum and their maximum over the run, then the number of
// headers.
class VelocityHeaderSummary {
public:
    void Add(const CCurrentData& current);
    int Headers() const { return headers_; }
    std::array<double, 10> Values() const;

private:
    static constexpr int kBeams = 3;
    int headers_ = 0;
    std::array<double, kBeams> sum_{};
    std::array<double, kBeams> min_{};
    std::array<double, kBeams> max_{};
};

// L1 options of a run.
struct LabVelocimeterColumns {
    // The file-mark number, printed first while the run's file-mark flag is set.
    std::optional<int> fileMark;
    // With "include velocity time": the seconds per ensemble; the time column is the
    // ensemble counter times it.
    std::optional<double> sampleInterval;
};
// L1 from a laboratory velocimeter record (0x51, for its status byte) and its decoded values:
// [file mark], [time], ensemble counter + 1, the status byte as binary digits, then for each
// cell the velocities, amplitudes, SNR and correlations of every beam. False for a record too
// short to hold its status byte.
bool AppendLabVelocimeterLine(std::string& out, std::span<const std::uint8_t> record,
                              const CCurrentData& current, const LabVelocimeterColumns& columns);

}  // namespace hydrel::lines
