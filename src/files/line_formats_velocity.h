#pragma once
// The velocity table of the single-point current meter: one line per velocity record (0x01,
// 0x70, 0x81 to .dat) or diagnostics record (0x80 to .dia), in the column variant that the head
// and the configured sensors call for.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/instrument_type.h"
#include "data/coord_trans.h"
#include "data/system_time.h"
#include "files/line_columns.h"

namespace hydrel {
class CConfig;
class CCurrentData;
class CTsConf;
}  // namespace hydrel

namespace hydrel::text {
class LineBuffer;
}  // namespace hydrel::text

namespace hydrel::lines {

// The extended heads: a Hydrel whose head serial has 'L' as third character, a Cirrova whose
// serial starts with A3, A6 or H6 followed by 'P'. Their tables add the sound speed used for
// the velocities and the depth.
bool HeadKind(InstrumentType type, std::string_view headSerial);

// Everything a velocity table line needs besides the record; fixed for a run.
struct VelocityTableSettings {
    // The system the printed velocities are in; speed and direction are 0 in BEAM.
    CoordinateSystem coordinates = CoordinateSystem::ENU;
    bool headKind = false;
    bool ctSensor = false;             // serial CT sensor on input 2 (mode word bit 9)
    bool ms5 = false;                  // HydroLab MS5 sonde on input 3 (test-mode word bit 12)
    bool analogIn2Configured = false;  // word 16 is analog input 2, not the sound speed
    bool fixedSoundSpeed = false;      // planning model: sound speed mode 1
    double soundSpeed = 1500.0;        // planning model's fixed sound speed, m/s
    double planSalinity = 35.0;        // planning model's salinity, ppt
    double userSalinity = 35.0;        // user configuration's salinity, ppt
    bool syntheticMilliseconds = false;
    AnalogColumns analog;
};

// Settings from the file's configuration set and the planning model loaded from it; the
// caller adds the run's choices (coordinate system when transforming, analog scaling,
// synthetic milliseconds).
VelocityTableSettings MakeVelocityTableSettings(const CTsConf& conf, const CConfig& plan);

// The column variant of a line: the extended heads add the sound speed used and the depth, a
// serial CT sensor replaces analog input 2 by conductivity and salinity.
enum class VelocityLineForm { ExtendedCt, Extended, Ct, Base };

// The values of one line as it prints them, for the text table and the other outputs of the
// same run.
struct VelocityLine {
    VelocityLineForm form = VelocityLineForm::Base;
    bool longHeader = false;  // 0x81: burst and ensemble counters, raw compass
    bool ms5 = false;         // the HydroLab MS5 sonde columns
    CalendarFields clock;
    int milliseconds = -1;  // synthetic milliseconds of 4 Hz data; -1 none
    std::uint32_t burst = 0;
    long long ensemble = 0;
    std::uint8_t errorLow = 0;
    std::uint8_t errorHigh = 0;
    std::uint8_t status = 0;
    std::array<double, 3> velocity{};               // m/s, corrected to the sound speed used
    std::array<int, 3> amplitude{};                 // counts
    double battery = 0.0;                           // V
    double soundSpeed = 0.0;                        // m/s, as measured or configured
    double soundSpeedUsed = 0.0;                    // m/s, extended heads
    double heading = 0.0, pitch = 0.0, roll = 0.0;  // degrees
    double pressure = 0.0;                          // dbar
    double depth = 0.0;                             // m, extended heads
    double temperature = 0.0;                       // degrees C
    long long analogIn1 = 0;                        // counts
    long long analogIn2 = 0;                        // counts
    double conductivity = 0.0;                      // S/m, CT forms
    double salinity = 0.0;                          // PSU, CT forms
    SpeedDirection horizontal;
    std::array<int, 3> compass{};
    std::array<double, 4> ms5Values{};  // temperature, oxygen, turbidity, conductivity

    bool Extended() const {
        return form == VelocityLineForm::ExtendedCt || form == VelocityLineForm::Extended;
    }
    bool Ct() const { return form == VelocityLineForm::ExtendedCt || form == VelocityLineForm::Ct; }
};

// Formats the lines of one run; keeps the run's synthetic-millisecond and burst counters.
class VelocityTableFormatter {
public:
    explicit VelocityTableFormatter(const VelocityTableSettings& settings);

    const VelocityTableSettings& Settings() const { return m_settings; }
    // Starts a new run: counters back to 0.
    void Reset();

    // Appends the line of a velocity or diagnostics record (0x01, 0x70, 0x80, 0x81) of the
    // configured size. The sensor columns come from the record; the velocities and amplitudes
    // from `current` (cell 0, beams 1-3; decoded and transformed by the caller; missing beams
    // print 0). False, with nothing appended, for another identifier or a record too short
    // for its layout.
    bool AppendLine(std::string& out, std::span<const std::uint8_t> record,
                    const CCurrentData& current);
    // The values of that line, counters advanced as AppendLine does; false as AppendLine.
    bool Decode(std::span<const std::uint8_t> record, const CCurrentData& current,
                VelocityLine& line);
    // Appends the line of decoded values.
    void Append(std::string& out, const VelocityLine& line) const;

    // Burst and ensemble counters of the last 0x81 record.
    std::uint32_t BurstCounter() const { return m_burstCounter; }

private:
    // An analog input column: raw counts, or the scaled value with scaling chosen.
    void AnalogColumn(text::LineBuffer& out, int input, long long counts, double temperature) const;

    VelocityTableSettings m_settings;
    SyntheticMilliseconds m_milliseconds;
    std::uint32_t m_burstCounter = 0;
};

}  // namespace hydrel::lines
