#pragma once
// Sensor tables (.sen): the velocimeter's system data (0x11) and the sensor record (0x02).

#include <cstdint>
#include <span>
#include <string>

#include "files/line_columns.h"

namespace hydrel {
class CSensorData;
}

namespace hydrel::lines {

// S1 (S2 with `microla`: no attitude columns) from a velocimeter system record (0x11, for its
// analog input word at 24) and its decoded values: time, error and status as binary digits,
// battery, sound speed, [heading, pitch, roll], temperature, analog input, checksum flag (1 =
// the record failed its checksum and was replaced). False for a record of another size.
bool AppendSystemDataLine(std::string& out, std::span<const std::uint8_t> record,
                          const CSensorData& sensor, const AnalogColumns& analog,
                          bool checksumFailed, bool microla);

// S3 (32-byte record) or S4 (16-byte record) printed straight from the sensor record 0x02.
// False for a record of another size.
bool AppendSensorRecordLine(std::string& out, std::span<const std::uint8_t> record);

}  // namespace hydrel::lines
