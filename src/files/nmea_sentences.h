#pragma once
// Proprietary NMEA 0183 sentences of the maker (mnemonic BRV): information ($PBRVI), sensors
// ($PBRVS), current per cell ($PBRVC), onboard wave parameters ($PBRVW), wave bands ($PBRVB),
// energy spectrum ($PBRVE) and Fourier coefficients ($PBRVF). Used by the conversion (.nmea)
// and by the online stream. Every Format function appends complete sentences, each ended by
// its checksum and CR LF.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/coord_trans.h"
#include "data/system_time.h"

namespace hydrel {
class CAnalogInput;
class CCurrentData;
class CSensorData;
}  // namespace hydrel

namespace hydrel::nmea {

// Completes the sentence that starts at `sentenceStart` of `out` (its "$"): appends "*", the
// exclusive OR of every character after the "$" as two upper-case hexadecimal digits, and the
// line end.
void AppendChecksum(std::string& out, std::size_t sentenceStart);
// The same for a sentence on its own: the text with "*hh\r\n" appended.
std::string NmeaChecksum(std::string_view sentence);

// "%2.2d%2.2d%2.2d,%2.2d%2.2d%2.2d": month, day, year modulo 100, then hour, minute, second
// (two fields).
void AppendDateTimeFields(std::string& out, const CalendarFields& time);

// $PBRVI: what the following sentences describe.
struct InfoFields {
    int instrumentType = 0;
    std::string_view headSerial;  // blanks and characters that would break the framing go
    unsigned beams = 0;
    unsigned cells = 0;
    double firstCellDistance = 0.0;  // m
    double cellSize = 0.0;           // m
    CoordinateSystem coordinates = CoordinateSystem::ENU;
};
void FormatInfoSentence(std::string& out, const InfoFields& info);

// $PBRVS of the conversion from a profile record (raw, for its error and status bytes) and its
// decoded sensor values. Heading, pitch and roll of 0x2B are in hundredths of a degree.
// False, with nothing appended, for a record too short to hold the sensor header.
bool FormatSensorSentence(std::string& out, std::span<const std::uint8_t> record,
                          const CSensorData& sensor);
// $PBRVS of the online stream: `timeText` is the record time in the user's date and time
// form; analog inputs scaled by their definitions with the planning model's salinity.
void FormatSensorSentenceOnline(std::string& out, std::string_view timeText,
                                const CSensorData& sensor, const CAnalogInput& input1,
                                const CAnalogInput& input2, double salinity);

// $PBRVC, one sentence per cell 1..cells, from the decoded (and transformed) velocities and
// amplitudes of `current`. `timeFields` is the date and time field text (AppendDateTimeFields
// for the conversion, the user's form online). `badCells`, when not empty, flags the cells
// whose speed and direction print as -9.00 and -9.0 (quality flags online). Beams outside 1..4
// or cells outside the decoder's table give no sentence (false).
bool FormatCurrentSentences(std::string& out, std::string_view timeFields,
                            const CCurrentData& current, int beams, int cells,
                            CoordinateSystem coordinates,
                            std::span<const std::uint8_t> badCells = {});

// The onboard wave results, printed from their records. Each returns false, with nothing
// appended, when the record is too short for its fields (the frequency count of 0x62 and 0x63
// is checked against the record's length).
bool FormatWaveSentence(std::string& out, std::span<const std::uint8_t> record);      // 0x60
bool FormatBandSentence(std::string& out, std::span<const std::uint8_t> record);      // 0x61
bool FormatSpectrumSentence(std::string& out, std::span<const std::uint8_t> record);  // 0x62
bool FormatFourierSentences(std::string& out, std::span<const std::uint8_t> record);  // 0x63

}  // namespace hydrel::nmea
