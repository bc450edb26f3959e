/*
 * Corrects the raw magnetometer triple of a decoded sensor record in place, either by negating Y
 * and Z when the Z axis points down or by rotating the triple level through the coordinate
 * transformation.
 */
#include "link/compass_feed.h"

#include <algorithm>
#include <limits>

namespace hydrel::link {
namespace {

std::int16_t ClampToInt16(int value) {
    return static_cast<std::int16_t>(std::clamp<int>(
        value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

bool CorrectRawCompass(CSensorData& sensor, const HeadMatrixWords& head, CompassCorrection how,
                       CCoordTrans& trans) {
    const bool down = sensor.Orientation;
    if (how == CompassCorrection::kFlipWhenDown) {
        if (down) {
            // -(-32768) does not fit the word: held at 32767.
            sensor.RawY = ClampToInt16(-static_cast<int>(sensor.RawY));
            sensor.RawZ = ClampToInt16(-static_cast<int>(sensor.RawZ));
        }
        // This mode cannot fail.
        return true;
    }
    const auto level = trans.TiltCompensateCompass(head, down, sensor.Pitch, sensor.Roll,
                                                   sensor.RawX, sensor.RawY, sensor.RawZ);
    // On failure nothing has been assigned yet, so the record keeps its raw values.
    if (!level) return false;
    sensor.RawX = ClampToInt16((*level)[0]);
    sensor.RawY = ClampToInt16((*level)[1]);
    sensor.RawZ = ClampToInt16((*level)[2]);
    return true;
}

}  // namespace hydrel::link
