/*
 * Turns an online snapshot into the boxes of the tabular view as ready strings. TabularBoxes
 * assembles them in drawing order. The current box comes first, then the magnetometer box only
 * with raw magnetometer output, then status, system and sensors. The logger and SD card boxes
 * follow only when the instrument has a data logger. Each builder formats its numbers through one
 * printf helper with a fixed buffer and reads flags bit by bit out of the status, error and
 * hardware configuration words.
 */
#include "ui/tabular_text.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

#include "files/line_columns.h"

namespace hydrel::ui {

namespace {

// printf into a string; the numeric locale is "C" for the whole program, so "." is the
// decimal point.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    // vsnprintf cuts the text at 127 characters plus the terminator, so a longer result is
    // truncated.
    std::array<char, 128> buffer{};
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    return buffer.data();
}

std::string Binary(std::uint8_t byte) {
    const auto digits = lines::BinaryDigits(byte);
    return std::string(digits.begin(), digits.end());
}

// Example: word 0x0400 at bit 10 gives YES.
const char* YesNo(std::uint16_t word, int bit) { return (word >> bit) & 1U ? "YES" : "NO"; }

// Keeps the beam loops within 1..kMaxBeams even for a plan with 0 or too many beams.
int BeamCount(const OnlineSnapshot& s) { return std::clamp(s.plan.beams, 1, kMaxBeams); }

TabularBox CurrentBox(const OnlineSnapshot& s) {
    const int beams = BeamCount(s);
    TabularBox box{"Current ", BeamColumnLabels(s.plan.coordinateSystem, beams), {}, 1};
    TabularRow velocity{"Velocity (m/s)", {}};
    TabularRow amplitude{"Amplitude (counts)", {}};
    // Only the first cell is shown; front() requires a non-empty cells list.
    const CellValues& cell = s.cells.front();
    for (int beam = 0; beam < beams; ++beam) {
        const auto b = static_cast<std::size_t>(beam);
        velocity.values.push_back(Format("%8.3lf", cell.velocity[b]));
        amplitude.values.push_back(Format("%3d", cell.amplitude[b]));
    }
    const lines::SpeedDirection sd = SpeedAndDirection(cell);
    box.rows = {velocity,
                amplitude,
                {"Speed (m/s)", {Format("%8.3lf", sd.speed)}},
                {"Direction (deg)", {Format("%6.1lf", sd.direction)}}};
    return box;
}

TabularBox MagnetometerBox(const OnlineSnapshot& s) {
    TabularRow row{"", {}};
    for (int value : s.magnetometer) row.values.push_back(Format("%d", value));
    return {"Magnetometer", {" Hx ", " Hy ", " Hz "}, {row}, 1};
}

TabularBox StatusBox(const OnlineSnapshot& s) {
    const CalendarFields& t = s.time;
    // Shows 0 kB when not recording, whatever recordedBytes holds; the division rounds down, so
    // 1500 bytes show as 1.
    const unsigned long long kilobytes = s.recording ? s.recordedBytes / 1024 : 0;
    return {"Status ",
            {},
            {{"Time",
              {Format("%2.2d/%2.2d/%2.2d  %2.2d:%2.2d:%2.2d", t.wYear % 100, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond)}},
             {"Status", {Binary(s.status)}},
             {"Error", {Binary(static_cast<std::uint8_t>(s.error & 0xFF))}},
             {"Disk file (kB)", {Format("%llu", kilobytes)}}},
            1};
}

TabularBox SystemBox(const OnlineSnapshot& s) {
    const InstrumentView& i = s.instrument;
    // Whole megabytes, rounded down.
    const unsigned long long megabytes = i.recorderBytes / (1024ULL * 1024ULL);
    return {"System ",
            {},
            {{"Serial no", {Format("%10s", i.serialNumber.c_str())}},
             {"Probe no", {Format("%10s", i.headSerialNumber.c_str())}},
             {"Firmware", {Format("%10s", i.firmware.c_str())}},
             {"Recorder (MB)", {Format("%llu", megabytes)}}},
            1};
}

// Analog input `n` (1 or 2) as the table shows it: the record value its setting names,
// scaled; "N/A" when the input is not in use.
std::string AnalogText(const OnlineSnapshot& s, int n) {
    // Setting 1 shows the raw analog value and setting 2 the one carried in the velocity record;
    // any other setting shows N/A.
    const int setting = n == 1 ? s.instrument.analogIn1Setting : s.instrument.analogIn2Setting;
    std::uint16_t count = 0;
    if (setting == 1) {
        count = n == 1 ? s.analogIn1 : s.analogIn2;
    } else if (setting == 2) {
        count = n == 1 ? s.velocityAnalogIn1 : s.velocityAnalogIn2;
    } else {
        return "N/A";
    }
    // n is 1 or 2, so it picks inputs 0 or 1.
    const CAnalogInput& input = s.analog.inputs[static_cast<std::size_t>(n - 1)];
    return Format("%5.1lf", input.ScaledValue(s.temperature, s.plan.salinity, count));
}

// pairColumns 2 lays the eight sensor rows out as two label-value pairs side by side.
TabularBox SensorsBox(const OnlineSnapshot& s) {
    return {"Sensors ",
            {},
            {{"Temp. (deg C)", {Format("%8.2lf", s.temperature)}},
             {"Pressure (dBar)", {Format("%8.3lf", DisplayedPressure(s))}},
             {"Battery (V)", {Format("%8.1lf", s.battery)}},
             {"Sound Speed (m/s)", {Format("%8.1lf", s.soundSpeed)}},
             {"Pitch (deg)", {Format("%5.1lf", s.pitch)}},
             {"Roll (deg)", {Format("%5.1lf", s.roll)}},
             {"Heading (deg)", {Format("%5.1lf", s.heading)}},
             {"Ain1, Ain2", {AnalogText(s, 1) + ", " + AnalogText(s, 2)}}},
            2};
}

TabularBox LoggerBox(const OnlineSnapshot& s, bool xSwitch) {
    const InstrumentView& i = s.instrument;
    TabularBox box{"Marbix ",
                   {},
                   {{"Serial no", {Format("%d", i.loggerId)}},
                    {"Firmware", {i.loggerFirmware}},
                    {"Hardware", {}}},
                   1};
    // Without xSwitch, the Hardware row keeps an empty value list.
    if (xSwitch) {
        // Bits 5-8 of the hardware configuration word count the board revision from 'A'.
        const int revision = (i.hardwareConfigWord >> 5) & 0x0F;
        // Example: 2 in those bits shows C.
        box.rows.back().values.push_back(Format("%c", 'A' + revision));
    }
    return box;
}

TabularBox SdCardBox(const OnlineSnapshot& s) {
    const std::uint16_t w = s.instrument.hardwareConfigWord;
    // Bits of the same word: 9 write protection, 10 inserted, 11 ready, 12 SDHC when set, 13
    // supported.
    return {"SD card ",
            {},
            {{"Inserted", {YesNo(w, 10)}},
             {"Ready", {YesNo(w, 11)}},
             {"Write prot.", {YesNo(w, 9)}},
             {"Type", {(w >> 12) & 1U ? "SDHC" : "SD"}},
             {"Supported", {YesNo(w, 13)}}},
            1};
}

}  // namespace

std::vector<std::string> BeamColumnLabels(CoordinateSystem system, int beams) {
    static const std::array<std::array<const char*, kMaxBeams>, 3> kLabels = {{
        {" East ", " North ", " Up ", " Up "},
        {" X ", " Y ", " Z ", " Z "},
        {" Beam 1 ", " Beam 2 ", " Beam 3 ", " Beam 4 "},
    }};
    // A coordinate system outside 0..2 is clamped to the nearest row; the fourth beam repeats Up
    // or Z in the first two rows.
    const auto index = static_cast<std::size_t>(std::clamp(static_cast<int>(system), 0, 2));
    std::vector<std::string> labels;
    // Example: system 2 with 3 beams gives Beam 1 to Beam 3; 0 beams still gives one label.
    for (int beam = 0; beam < std::clamp(beams, 1, kMaxBeams); ++beam) {
        labels.emplace_back(kLabels[index][static_cast<std::size_t>(beam)]);
    }
    return labels;
}

std::vector<TabularBox> TabularBoxes(const OnlineSnapshot& snapshot, bool xSwitch) {
    std::vector<TabularBox> boxes{CurrentBox(snapshot)};
    if (snapshot.plan.rawMagnetometer) boxes.push_back(MagnetometerBox(snapshot));
    boxes.push_back(StatusBox(snapshot));
    boxes.push_back(SystemBox(snapshot));
    boxes.push_back(SensorsBox(snapshot));
    if (snapshot.instrument.hasDataLogger) {
        boxes.push_back(LoggerBox(snapshot, xSwitch));
        boxes.push_back(SdCardBox(snapshot));
    }
    return boxes;
}

}  // namespace hydrel::ui
