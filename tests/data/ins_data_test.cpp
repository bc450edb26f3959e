#include "data/ins_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/record_builder.h"

namespace hydrel {
namespace {

using test::RecordBuilder;
using Bytes = std::vector<std::uint8_t>;

// An inertial record with inner type `type`, value i = i + 0.5 from offset 6, the timer and,
// when `summed` is not 0, the byte sum of `summed` bytes from offset 5 behind the timer.
RecordBuilder Inertial(std::uint8_t type, std::size_t bytes, int values, std::size_t summed) {
    RecordBuilder r(0x71, bytes);
    r.U8(4, 42).U8(5, type);
    for (int i = 0; i < values; ++i) r.F32(6 + 4 * i, static_cast<float>(i) + 0.5f);
    const std::size_t timer = 6 + 4 * static_cast<std::size_t>(values);
    r.U32(timer, 123456);
    if (summed != 0) {
        const Bytes raw = r.Raw();
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < summed; ++i) sum = static_cast<std::uint16_t>(sum + raw[5 + i]);
        r.U16(timer + 4, sum);
    }
    return r;
}

bool Decode(CINSData& d, const Bytes& r) { return d.Decode(nullptr, r.data(), r.size()); }

TEST(INSData, AccelerationRateMagnetometerOrientation) {
    CINSData d;
    ASSERT_TRUE(Decode(d, Inertial(0xCC, 86, 18, 76).Build()));
    EXPECT_EQ(d.SampleCounter, 42);
    EXPECT_EQ(d.InnerType, 0xCC);
    EXPECT_FLOAT_EQ(d.Acceleration[0], 0.5f);
    EXPECT_FLOAT_EQ(d.AngularRate[2], 5.5f);
    EXPECT_FLOAT_EQ(d.Magnetometer[0], 6.5f);
    EXPECT_FLOAT_EQ(d.OrientationMatrix[0][0], 9.5f);
    EXPECT_FLOAT_EQ(d.OrientationMatrix[2][2], 17.5f);
    EXPECT_EQ(d.Timer, 123456u);
}

TEST(INSData, DeltaValuesInMetresPerSecond) {
    CINSData d;
    ASSERT_TRUE(Decode(d, Inertial(0xC3, 72, 15, 0).Build()));
    EXPECT_FLOAT_EQ(d.DeltaAngle[2], 2.5f);
    EXPECT_NEAR(d.DeltaVelocity[0], 3.5 * 9.80665, 1e-6);
    EXPECT_FLOAT_EQ(d.OrientationMatrix[1][0], 9.5f);
    ASSERT_TRUE(Decode(d, Inertial(0xD3, 50, 9, 40).Build()));
    EXPECT_NEAR(d.DeltaVelocity[2], 5.5 * 9.80665, 1e-6);
    EXPECT_FLOAT_EQ(d.Magnetometer[2], 8.5f);
    ASSERT_TRUE(Decode(d, Inertial(0xD2, 50, 9, 40).Build()));
    EXPECT_FLOAT_EQ(d.Acceleration[1], 1.5f);
}

TEST(INSData, InnerChecksumFailureRejectsTheRecord) {
    CINSData d;
    RecordBuilder r = Inertial(0xD2, 50, 9, 40);
    Bytes bad = r.Raw();
    bad[46] ^= 0x01;  // inner checksum; the outer checksum is made good again
    StoreChecksum(bad.data(), bad.size());
    EXPECT_FALSE(Decode(d, bad));
    EXPECT_EQ(d.InnerType, 0);
}

TEST(INSData, SizeMustFitTheInnerType) {
    CINSData d;
    // Inner type 0xCC in a 50-byte record: its values would run past the end.
    EXPECT_FALSE(Decode(d, Inertial(0xD2, 50, 9, 40).U8(5, 0xCC).Build()));
    // Unknown inner types are accepted with nothing decoded.
    ASSERT_TRUE(Decode(d, Inertial(0x99, 50, 9, 0).Build()));
    EXPECT_EQ(d.InnerType, 0);
    EXPECT_EQ(d.SampleCounter, 0);
}

}  // namespace
}  // namespace hydrel
