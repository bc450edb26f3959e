#pragma once
// The magnetometer triple of the instrument's sensor record (0x02) on its way from the online
// stream to the compass calibration. The instrument sends the triple in its own frame; an
// instrument mounted upside down (Z axis pointing down) has its Y and Z axes reversed, and a
// tilted one sees the field rotated by its pitch and roll. The stream corrects every triple
// for that before it is shown or collected.

#include <cstdint>

#include "data/coord_trans.h"
#include "data/sensor_data.h"

namespace hydrel::link {

// How the raw triple is corrected.
enum class CompassCorrection {
    // Y and Z negated when the record says the Z axis points down; otherwise unchanged.
    kFlipWhenDown,
    // Rotated level with the head's transformation matrix, the record's orientation, pitch and
    // roll (heading left out), each component rounded half away from zero.
    kTiltCompensate,
};

// Takes the corrected triples while a compass calibration collects samples.
class CompassSampleSink {
public:
    virtual ~CompassSampleSink() = default;
    // One triple in counts, corrected; `zDown` is the record's orientation bit: the samples
    // were taken with the Z axis pointing down.
    virtual void AddCompassSample(std::int16_t x, std::int16_t y, std::int16_t z, bool zDown) = 0;
};

// Corrects RawX, RawY and RawZ of a decoded sensor record in place. `head` is the head's
// beam-to-XYZ matrix (used by the tilt compensation only), `trans` a transformation object
// reused from record to record. Components beyond the 16-bit range are held at its limits.
// False, with the values unchanged, when the rotation failed (text in trans.LastError()).
bool CorrectRawCompass(CSensorData& sensor, const HeadMatrixWords& head, CompassCorrection how,
                       CCoordTrans& trans);

}  // namespace hydrel::link
