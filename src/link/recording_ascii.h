#pragma once
// The text the ASCII side of the disk recording writes for each accepted record, built from the
// link's decoded record objects: one line per velocity record, a header line and one line per
// cell for the profiles, one line per laboratory velocimeter sample. Lines end with CR LF.

#include <cstdint>
#include <string>

#include "config/ts_conf.h"
#include "data/current_data.h"
#include "data/sensor_data.h"

namespace hydrel::link {

struct AsciiRecordContext {
    const CCurrentData& current;
    const CSensorData& sensor;
    const CTsConf& conf;
    int beams = 3;  // the link's configured geometry
    int cells = 1;
    double sampleInterval = 1.0;  // seconds between laboratory velocimeter samples
    int fileMarkCount = 0;
};

// Appends the text of the record `identifier` to `out`; nothing for identifiers without text.
void AppendAsciiRecord(std::uint8_t identifier, const AsciiRecordContext& context,
                       std::string& out);

// Speed (m/s) and direction (degrees, 0 to 360) of the horizontal velocity in the first two
// components; both 0 in beam coordinates and for a zero vector.
struct SpeedDirection {
    double speed = 0.0;
    double direction = 0.0;
};
SpeedDirection ComputeSpeedDirection(double vel1, double vel2, bool beamCoordinates);

// Time between two laboratory velocimeter samples: the velocimeters' average interval word in
// their own units, the measurement interval for the other types.
double SampleIntervalSeconds(const CTsConf& conf);

}  // namespace hydrel::link
