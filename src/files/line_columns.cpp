/*
 * Formats the columns the table files share, appending each to a caller's string. The column
 * helpers write the blank separator before the value, so a line's first value goes through
 * text::AppendInt or AppendFixed directly and each later one through them. SyntheticMilliseconds
 * carries the last second it saw from one call to the next, so one instance must follow one record
 * stream in order.
 */
#include "files/line_columns.h"

#include <cmath>

#include "config/analog_input.h"
#include "files/text_format.h"

namespace hydrel::lines {
namespace {

// Degrees per radian as the tables have always converted directions.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kFullCircle = 360.0;
constexpr int kMillisecondsPerSecond = 1000;
constexpr int kBitsPerByte = 8;

// Ignores any sub-second field, so two clocks within the same second match.
bool SameSecond(const CalendarFields& a, const CalendarFields& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

}  // namespace

void AppendFixedColumn(std::string& out, double value, int width, int precision) {
    AppendSeparator(out);
    text::AppendFixed(out, value, width, precision);
}

void AppendIntColumn(std::string& out, long long value, int width) {
    AppendSeparator(out);
    text::AppendInt(out, value, width);
}

void AppendDateTime(std::string& out, const CalendarFields& time) {
    text::LineBuffer line(out);
    AppendDateTime(line, time);
}

void AppendDateTime(text::LineBuffer& out, const CalendarFields& time) {
    constexpr int kTwoDigits = 2;
    constexpr int kYearDigits = 4;
    // Width and digit count are equal, so month 3 prints 03 and year 987 prints 0987.
    out.Int(time.wMonth, kTwoDigits, kTwoDigits);
    out.Text(kSeparator);
    out.Int(time.wDay, kTwoDigits, kTwoDigits);
    out.Text(kSeparator);
    out.Int(time.wYear, kYearDigits, kYearDigits);
    out.Text(kSeparator);
    out.Int(time.wHour, kTwoDigits, kTwoDigits);
    out.Text(kSeparator);
    out.Int(time.wMinute, kTwoDigits, kTwoDigits);
    out.Text(kSeparator);
    out.Int(time.wSecond, kTwoDigits, kTwoDigits);
}

void AppendMilliseconds(std::string& out, int milliseconds) {
    out += '.';
    text::AppendInt(out, milliseconds, 3, 3);
}

void AppendTenths(std::string& out, int tenths) {
    out += '.';
    text::AppendInt(out, tenths, 1, 1);
}

// Bit 7 comes first: byte 5 gives 00000101.
std::array<char, 8> BinaryDigits(std::uint8_t byte) {
    std::array<char, kBitsPerByte> digits{};
    for (int bit = 0; bit < kBitsPerByte; ++bit) {
        digits[static_cast<std::size_t>(bit)] = (byte >> (kBitsPerByte - 1 - bit)) & 1 ? '1' : '0';
    }
    return digits;
}

void AppendBinaryDigits(std::string& out, std::uint8_t byte) {
    const auto digits = BinaryDigits(byte);
    out.append(digits.data(), digits.size());
}

void AppendBinaryDigits16(std::string& out, std::uint8_t high, std::uint8_t low, int keep) {
    constexpr int kDigits = 2 * kBitsPerByte;
    const auto highDigits = BinaryDigits(high);
    const auto lowDigits = BinaryDigits(low);
    char all[kDigits];
    for (int i = 0; i < kBitsPerByte; ++i) {
        all[i] = highDigits[static_cast<std::size_t>(i)];
        all[kBitsPerByte + i] = lowDigits[static_cast<std::size_t>(i)];
    }
    // keep is clamped to 0..16; high 0x02, low 0x81 and keep 10 cut 0000001010000001 to its last
    // ten digits, 1010000001.
    if (keep < 0) keep = 0;
    if (keep > kDigits) keep = kDigits;
    out.append(all + (kDigits - keep), static_cast<std::size_t>(keep));
}

SpeedDirection ComputeSpeedDirection(double v1, double v2, CoordinateSystem system) {
    SpeedDirection result;
    // Beam coordinates leave both values at 0. Otherwise direction turns clockwise from v2's axis:
    // v1 1 and v2 0 give 90, while v1 -1 gives -90, wrapped to 270. A zero vector keeps direction
    // 0.
    if (system == CoordinateSystem::BEAM) return result;
    result.speed = std::sqrt(v1 * v1 + v2 * v2);
    if (v1 == 0.0 && v2 == 0.0) return result;
    result.direction = std::atan2(v1, v2) * kDegreesPerRadian;
    if (result.direction < 0.0) result.direction += kFullCircle;
    return result;
}

// Records of one second get 0, 250, 500 and 750, then 0 again for a fifth; a new second, or the
// first call after Reset, gets 0.
int SyntheticMilliseconds::Next(const CalendarFields& clock) {
    if (m_started && SameSecond(clock, m_second)) {
        m_milliseconds = (m_milliseconds + kStepMs) % kMillisecondsPerSecond;
    } else {
        m_started = true;
        m_second = clock;
        m_milliseconds = 0;
    }
    return m_milliseconds;
}

void SyntheticMilliseconds::Reset() {
    m_started = false;
    m_second = CalendarFields{};
    m_milliseconds = 0;
}

double AnalogColumns::Scaled(int input, long long counts, double temperature) const {
    // Any input other than 1 selects input2, and the pointer is dereferenced unchecked, so callers
    // test Scales() first.
    const CAnalogInput& definition = input == 1 ? *input1 : *input2;
    return definition.ScaledValue(temperature, salinity, counts);
}

void AnalogColumns::Append(std::string& out, int input, long long counts,
                           double temperature) const {
    // Both forms fill five characters, so the column lines up whether it is scaled or raw.
    if (Scales()) {
        text::AppendFixed(out, Scaled(input, counts, temperature), 5, 1);
    } else {
        text::AppendInt(out, counts, 5);
    }
}

}  // namespace hydrel::lines
