// The magnetometer triple of the sensor record: corrected for an upside-down instrument, tilt
// compensated while a compass calibration asks for it, and fed to the calibration.

#include "link/compass_feed.h"

#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <vector>

#include "data/record_builder.h"
#include "link/online_stream.h"
#include "link/ts_comm.h"
#include "sim/instrument_config.h"

namespace hydrel::link {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Triple = std::array<int, 3>;

// The Hydrel head's beam matrix; the levelling does not depend on it (XYZ to ENU leaves the
// beams out), which the cases below also show.
constexpr HeadMatrixWords kHead = {0x0B50, 0x0B50, 0, -2896, 2896, 0, -2896, -2896, 5792};
constexpr std::uint8_t kZDown = 0x01;

// A 32-byte sensor record: pitch and roll in tenths of a degree at 8 and 10, the status at 13,
// the magnetometer triple at 18, 20 and 22.
Bytes SensorRecord(std::int16_t pitch, std::int16_t roll, std::uint8_t status, Triple raw) {
    return hydrel::test::RecordBuilder(0x02, 32)
        .Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .I16(8, pitch)
        .I16(10, roll)
        .U8(13, status)
        .I16(18, static_cast<std::int16_t>(raw[0]))
        .I16(20, static_cast<std::int16_t>(raw[1]))
        .I16(22, static_cast<std::int16_t>(raw[2]))
        .Build();
}

void Decode(CSensorData& sensor, const Bytes& record) {
    ASSERT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));
}

Triple Raw(const CSensorData& s) { return {s.RawX, s.RawY, s.RawZ}; }

TEST(CompassCorrection, UpsideDownFlipsYAndZ) {
    struct Case {
        std::uint8_t status;
        Triple raw;
        Triple expected;
    };
    const Case cases[] = {
        {0, {100, 200, -300}, {100, 200, -300}},
        {kZDown, {100, 200, -300}, {100, -200, 300}},
        {kZDown | 0x02, {0, 0, 0}, {0, 0, 0}},  // other status bits do not matter
        {kZDown, {-32768, -32768, 32767}, {-32768, 32767, -32767}},
    };
    CCoordTrans trans;
    for (const Case& c : cases) {
        CSensorData s;
        Decode(s, SensorRecord(0, 0, c.status, c.raw));
        ASSERT_TRUE(CorrectRawCompass(s, kHead, CompassCorrection::kFlipWhenDown, trans));
        EXPECT_EQ(Raw(s), c.expected) << int(c.status) << " " << c.raw[1];
    }
}

TEST(CompassCorrection, TiltCompensationRotatesLevel) {
    struct Case {
        std::int16_t pitch, roll;  // tenths of a degree
        std::uint8_t status;
        Triple raw;
        Triple expected;
    };
    const Case cases[] = {
        // Level and upright: unchanged; level and upside down: the flip.
        {0, 0, 0, {100, 200, -300}, {100, 200, -300}},
        {0, 0, kZDown, {100, 200, -300}, {100, -200, 300}},
        // 30 degrees of pitch turns X into Z: 1000 cos 30 = 866.03, 1000 sin 30 = 500.
        {300, 0, 0, {1000, 0, 0}, {866, 0, 500}},
        // 30 degrees of roll turns Y into Z.
        {0, 300, 0, {0, 1000, 0}, {0, 866, 500}},
        // Upside down, the reversed Y and Z are turned back before the roll acts on them.
        {0, 300, kZDown, {0, 1000, 0}, {0, -866, -500}},
        // Negative components round away from zero as well.
        {300, 0, 0, {-1000, 0, 0}, {-866, 0, -500}},
        // Pitch and roll together: x' = x cos p - z cos r sin p, y' = y cos r - z sin r,
        // z' = x sin p + z cos p cos r, here (0, -500, 750).
        {300, 300, 0, {0, 0, 1000}, {-433, -500, 750}},
    };
    CCoordTrans trans;
    for (const Case& c : cases) {
        CSensorData s;
        Decode(s, SensorRecord(c.pitch, c.roll, c.status, c.raw));
        ASSERT_TRUE(CorrectRawCompass(s, kHead, CompassCorrection::kTiltCompensate, trans));
        EXPECT_EQ(Raw(s), c.expected) << c.pitch << "/" << c.roll << "/" << int(c.status);
    }
}

TEST(CompassCorrection, ARotatedComponentBeyondTheWordIsHeldAtItsLimit) {
    // 45 degrees of pitch: z = 32767 (sin 45 + cos 45) = 46340, beyond a signed word.
    CSensorData s;
    Decode(s, SensorRecord(450, 0, 0, {32767, 0, 32767}));
    CCoordTrans trans;
    ASSERT_TRUE(CorrectRawCompass(s, kHead, CompassCorrection::kTiltCompensate, trans));
    EXPECT_EQ(s.RawX, 0);
    EXPECT_EQ(s.RawZ, 32767);
}

// Collects what the stream feeds.
struct Samples final : CompassSampleSink {
    void AddCompassSample(std::int16_t x, std::int16_t y, std::int16_t z, bool zDown) override {
        taken.push_back({x, y, z, zDown});
    }
    std::vector<std::tuple<int, int, int, bool>> taken;
};

struct StreamBench {
    StreamBench() {
        link.Conf() = sim::BuildInstrumentConfig(sim::InstrumentOptions{}, 45000.0);
        link.Online().PrepareRecordObjects();
    }
    void Feed(const Bytes& record) {
        link.Online().ProcessBlock(record.data(), record.size(), std::chrono::system_clock::now());
    }
    Triple Shown() {
        std::lock_guard lock(link.RecordLock());
        return Raw(link.Online().Sensor());
    }
    CTsComm link;
};

TEST(CompassFeed, StreamFlipsUpsideDownRecordsAndFeedsOnlyWhileCollecting) {
    StreamBench bench;
    Samples samples;
    bench.Feed(SensorRecord(300, 0, kZDown, {1000, 200, 300}));
    EXPECT_EQ(bench.Shown(), (Triple{1000, -200, -300}));

    bench.link.Online().StartCompassCollection(samples, false);
    EXPECT_TRUE(bench.link.Online().CompassCollecting());
    bench.Feed(SensorRecord(300, 0, kZDown, {1000, 200, 300}));
    bench.Feed(SensorRecord(0, 0, 0, {5, 6, 7}));
    bench.link.Online().StopCompassCollection();
    bench.Feed(SensorRecord(0, 0, 0, {8, 9, 10}));

    EXPECT_FALSE(bench.link.Online().CompassCollecting());
    using S = std::tuple<int, int, int, bool>;
    EXPECT_EQ(samples.taken, (std::vector<S>{S{1000, -200, -300, true}, S{5, 6, 7, false}}));
    EXPECT_EQ(bench.Shown(), (Triple{8, 9, 10}));
}

TEST(CompassFeed, TiltCompensatedCollectionFeedsTheLevelledTriple) {
    StreamBench bench;
    Samples samples;
    bench.link.Online().StartCompassCollection(samples, true);
    bench.Feed(SensorRecord(300, 0, 0, {1000, 0, 0}));
    bench.link.Online().StopCompassCollection();
    ASSERT_EQ(samples.taken.size(), 1u);
    EXPECT_EQ(samples.taken[0], std::make_tuple(866, 0, 500, false));
    EXPECT_EQ(bench.Shown(), (Triple{866, 0, 500}));
}

}  // namespace
}  // namespace hydrel::link
