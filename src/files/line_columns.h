#pragma once
// Columns shared by the table files: the blank separator, the six date and time columns, the
// binary-digit form of error and status bytes, speed and direction from two horizontal
// velocities, the synthetic milliseconds of 4 Hz data, analog inputs raw or scaled, and the
// line end. Text files end their lines with CR LF whatever the platform.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/coord_trans.h"
#include "data/system_time.h"

namespace hydrel {
class CAnalogInput;
}
namespace hydrel::text {
class LineBuffer;
}

namespace hydrel::lines {

// Column separator of every fixed-width table (only the .csv uses the delimiter).
inline constexpr std::string_view kSeparator = " ";
inline constexpr std::string_view kLineEnd = "\r\n";

// A column after a line's first: the separator, then "%<width>.<precision>f" or "%<width>d".
inline void AppendSeparator(std::string& out) { out += kSeparator; }
void AppendFixedColumn(std::string& out, double value, int width, int precision);
void AppendIntColumn(std::string& out, long long value, int width);

// "%2.2d %2.2d %4.4d %2.2d %2.2d %2.2d": month, day, year, hour, minute, second.
void AppendDateTime(std::string& out, const CalendarFields& time);
void AppendDateTime(text::LineBuffer& out, const CalendarFields& time);
// ".%3.3d" of milliseconds, or ".%1d" of tenths of a second.
void AppendMilliseconds(std::string& out, int milliseconds);
void AppendTenths(std::string& out, int tenths);

// Eight characters "1" or "0", most significant bit first.
std::array<char, 8> BinaryDigits(std::uint8_t byte);
void AppendBinaryDigits(std::string& out, std::uint8_t byte);
// The binary digits of `high` followed by those of `low`, cut to the last `keep` characters
// (1..16).
void AppendBinaryDigits16(std::string& out, std::uint8_t high, std::uint8_t low, int keep);

// Horizontal speed and direction of two velocities (East or X, North or Y): speed =
// sqrt(v1^2 + v2^2), direction = atan2(v1, v2) in degrees, 0 to 360. Along the beams there is no
// horizontal plane: both are 0.
struct SpeedDirection {
    double speed = 0.0;      // m/s
    double direction = 0.0;  // degrees
};
SpeedDirection ComputeSpeedDirection(double v1, double v2, CoordinateSystem system);

// The sub-second part of records that the instrument writes several times a second with a
// clock of whole seconds (4 Hz): 0 for the first record of a second, then 250, 500, 750, and
// on modulo 1000 for further records of the same second.
class SyntheticMilliseconds {
public:
    static constexpr int kStepMs = 250;
    int Next(const CalendarFields& clock);
    void Reset();

private:
    bool m_started = false;
    CalendarFields m_second{};
    int m_milliseconds = 0;
};

// The analog inputs of a run: raw counts ("%5d") unless scaling is chosen and both
// definitions are present, then the scaled value ("%5.1lf") of each definition with the
// record's temperature and the planning model's salinity.
struct AnalogColumns {
    bool scaled = false;
    const CAnalogInput* input1 = nullptr;
    const CAnalogInput* input2 = nullptr;
    double salinity = 35.0;  // ppt

    bool Scales() const { return scaled && input1 != nullptr && input2 != nullptr; }
    // The scaled value of `input` (1 or 2); meaningful when Scales().
    double Scaled(int input, long long counts, double temperature) const;
    // `input` is 1 or 2.
    void Append(std::string& out, int input, long long counts, double temperature) const;
};

}  // namespace hydrel::lines
