#pragma once
// Decoder of the inertial sensor record (0x71): the instrument wraps one packet of its inertial
// measurement unit, whose inner type selects the values it carries.

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/data_record.h"

namespace hydrel {

class CINSData : public CDataRecord {
public:
    // Inner packet types.
    static constexpr std::uint8_t kDeltaAngleVelocityOrientation = 0xC3;
    static constexpr std::uint8_t kAccelRateMagOrientation = 0xCC;
    static constexpr std::uint8_t kStabilizedAccelRateMag = 0xD2;
    static constexpr std::uint8_t kDeltaAngleVelocityMag = 0xD3;

    // Decodes an inertial record of `length` bytes. False when the record or its inner packet
    // checksum is bad, or its size does not match the inner type. An inner type not listed
    // above is accepted with nothing decoded.
    bool Decode(const CSystemTime* time, const std::uint8_t* record, std::size_t length);

    CSystemTime Time;  // the caller's time of the last record
    std::uint8_t SampleCounter = 0;
    std::uint8_t InnerType = 0;
    std::uint32_t Timer = 0;                // the inner packet's timer, raw
    std::array<float, 3> Acceleration{};    // 0xCC; stabilized with 0xD2
    std::array<float, 3> AngularRate{};     // 0xCC, 0xD2
    std::array<float, 3> Magnetometer{};    // 0xCC; stabilized with 0xD2; field with 0xD3
    std::array<float, 3> DeltaAngle{};      // 0xC3, 0xD3
    std::array<double, 3> DeltaVelocity{};  // m/s: 0xC3, 0xD3
    std::array<std::array<float, 3>, 3> OrientationMatrix{};  // rows; 0xC3, 0xCC
};

}  // namespace hydrel
