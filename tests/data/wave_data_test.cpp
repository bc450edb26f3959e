/*
 * Tests CWaveData, which builds one wave burst from a header record followed by sample records.
 * The header's raw words are scaled into engineering values and set how many samples the burst
 * expects. Each later sample is stored in order until that count is reached, and the burst then
 * completes only once. Helpers build records with RecordBuilder at fixed byte offsets and feed
 * them through Decode. A sample is only taken while a header has opened a burst, and a new header
 * clears the previous burst.
 */
#include "data/wave_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/record_builder.h"

namespace hydrel {
namespace {

using test::RecordBuilder;
using Bytes = std::vector<std::uint8_t>;

// Builds a 60-byte header record (id 0x31) holding every field the tests check; only the count,
// flags and window offset vary between tests. The six clock bytes are BCD, and the year byte 0x23
// and month byte 0x06 give the 2023 and 6 checked below.
Bytes Header(std::uint16_t count, std::uint8_t flags = 0, std::int16_t windowOffset = 0) {
    return RecordBuilder(0x31, 60)
        .Clock({0x30, 0x00, 0x01, 0x12, 0x23, 0x06})
        .U16(10, count)
        .U16(12, 500)
        .U16(14, 131)
        .U16(16, 15075)
        .I16(18, 2700)
        .I16(20, -15)
        .I16(22, 15)
        .U16(24, 1000)
        .U16(26, 2000)
        .I16(28, 1555)
        .U16(30, 750)
        .Bytes(32, {21, 22, 23, 24})
        .U16(44, 400)
        .U16(46, 80)
        .I16(54, windowOffset)
        .U8(56, flags)
        .Build();
}

// Builds a 24-byte sample record (id 0x30) in which only the pressure word varies; bytes 18 to 21
// carry three amplitudes and then the quality byte 99.
Bytes Sample(std::uint16_t pressure) {
    return RecordBuilder(0x30, 24)
        .U16(4, pressure)
        .U16(6, 12500)
        .I16(8, -5)
        .I16(10, 100)
        .I16(12, -200)
        .I16(14, 300)
        .I16(16, 12000)
        .Bytes(18, {61, 62, 63, 99})
        .Build();
}

// Passes nullptr as Decode's first argument and lets a test report the checksum as bad; the
// returned bool is Decode's own accept or reject result.
bool Decode(CWaveData& w, const Bytes& r, bool checksumGood = true) {
    return w.Decode(nullptr, r.data(), r.size(), checksumGood);
}

// Counts below 512 are kept as given; larger counts drop to the largest of 512, 1024 or 2048 not
// above them, so 1023 gives 512 and 65535 gives 2048.
TEST(WaveData, ExpectedSamplesFollowTheBurstSizes) {
    const std::pair<std::uint16_t, int> cases[] = {
        {0, 0},       {100, 100},   {512, 512},   {513, 512},   {1023, 512},  {1024, 1024},
        {1025, 1024}, {2047, 1024}, {2048, 2048}, {2049, 2048}, {65535, 2048}};
    for (const auto& [count, expected] : cases) {
        EXPECT_EQ(CWaveData::ExpectedSamples(count), expected) << count;
    }
}

TEST(WaveData, HeaderFields) {
    CWaveData w;
    // Flag 0x01 selects the coarse 0.2 tilt scale and flag 0x04 adds the high word to the minimum
    // pressure; the window offset 250 reads as 2.5.
    ASSERT_TRUE(Decode(w, Header(1024, 0x40 | 0x04 | 0x01, 250)));
    EXPECT_EQ(w.BurstClock.wYear, 2023);
    EXPECT_EQ(w.BurstClock.wMonth, 6);
    EXPECT_EQ(w.WaveRecords, 1024);
    EXPECT_DOUBLE_EQ(w.CellPosition, 50.0);  // direct scaling: x 0.1 m
    // Each raw word is scaled by a single factor: 131 becomes 13.1, 15075 becomes 1507.5, 2700
    // becomes 270.0, 1555 becomes 15.55 and 750 becomes 0.75.
    EXPECT_DOUBLE_EQ(w.Battery, 13.1);
    EXPECT_DOUBLE_EQ(w.SoundSpeed, 1507.5);
    EXPECT_DOUBLE_EQ(w.Heading, 270.0);
    EXPECT_NEAR(w.MinPressure, 1.0 + 65.535, 1e-9);  // bit 2: high word
    EXPECT_NEAR(w.MaxPressure, 2.0, 1e-9);
    EXPECT_DOUBLE_EQ(w.Temperature, 15.55);
    EXPECT_DOUBLE_EQ(w.CellSize, 0.75);
    EXPECT_EQ(w.Noise[3], 24);
    // 400 counts times 0.02390625 gives 9.5625.
    EXPECT_NEAR(w.AstWindowStart, 400 * 0.02390625, 1e-12);
    EXPECT_DOUBLE_EQ(w.AstWindowOffset, 2.5);
    EXPECT_DOUBLE_EQ(w.TiltScale, 0.2);
    EXPECT_EQ(w.Expected, 1024);

    // ReferenceDistance is set before decoding because the counted cell position subtracts it: 500
    // × 100 × 0.02288818359375 − 1.0 is about 1143.41.
    CWaveData counted;
    counted.ReferenceDistance = 1.0;
    // Flag 0x02 selects the counted cell position and puts the high word on the maximum pressure;
    // without flag 0x01 the tilt scale stays 0.1.
    ASSERT_TRUE(Decode(counted, Header(10, 0x02)));
    EXPECT_NEAR(counted.CellPosition, 500 * 100 * 0.02288818359375 - 1.0, 1e-9);
    EXPECT_NEAR(counted.MaxPressure, 2.0 + 65.535, 1e-9);
    EXPECT_DOUBLE_EQ(counted.TiltScale, 0.1);
}

TEST(WaveData, SamplesCarryTheWindowOffset) {
    CWaveData w;
    // The window offset 150 becomes 1.5, which is added to the pressure and to both AST distances
    // of each sample, e.g. 10000 gives 10.0 + 1.5.
    ASSERT_TRUE(Decode(w, Header(4, 0, 150)));
    ASSERT_TRUE(Decode(w, Sample(10000)));
    const CWaveData::Sample& s = w.Samples[0];
    EXPECT_TRUE(s.checksumGood);
    EXPECT_NEAR(s.pressure, 10.0 + 1.5, 1e-9);
    EXPECT_NEAR(s.astDistance1, 12.5 + 1.5, 1e-9);
    EXPECT_NEAR(s.astDistance2, 12.0 + 1.5, 1e-9);
    EXPECT_EQ(s.analogInput, -5);
    // Velocity words are read in thousandths, so −200 gives −0.2.
    EXPECT_DOUBLE_EQ(s.velocity[1], -0.2);
    EXPECT_EQ(s.amplitude[2], 63);
    EXPECT_EQ(s.astQuality, 99);
}

TEST(WaveData, HeadingAndTiltRecord) {
    CWaveData w;
    ASSERT_TRUE(Decode(w, Header(4, 0x01)));
    // Record 0x36 updates the first sample: 1234 reads as heading 123.4, 5000 as pressure 5.0, the
    // signed tilt bytes −10 and 25 are scaled by the header's 0.2, and 7 reads as velocity 0.007.
    const Bytes r = RecordBuilder(0x36, 24)
                        .I16(2, 1234)
                        .U16(4, 5000)
                        .I8(8, -10)
                        .I8(9, 25)
                        .I16(10, 7)
                        .Bytes(18, {1, 2, 3, 4})
                        .Build();
    ASSERT_TRUE(Decode(w, r));
    const CWaveData::Sample& s = w.Samples[0];
    EXPECT_DOUBLE_EQ(s.heading, 123.4);
    EXPECT_DOUBLE_EQ(s.pitch, -2.0);  // coarse tilt: 0.2 degree per count
    EXPECT_DOUBLE_EQ(s.roll, 5.0);
    EXPECT_DOUBLE_EQ(s.pressure, 5.0);
    EXPECT_DOUBLE_EQ(s.velocity[0], 0.007);
}

TEST(WaveData, BurstCompletesOnceWithBadSamplesCounted) {
    CWaveData w;
    // A sample that arrives before any header is refused because no burst is collecting.
    EXPECT_FALSE(Decode(w, Sample(1)));  // no burst yet: ignored
    ASSERT_TRUE(Decode(w, Header(3)));
    ASSERT_TRUE(Decode(w, Sample(1000)));
    Bytes bad = Sample(2000);
    // Flips a bit in byte 5, inside the pressure word at offset 4, and reports the checksum as
    // bad. The sample still takes a slot, but none of its values are decoded, so its pressure
    // stays 0.0.
    bad[5] ^= 0x10;
    EXPECT_FALSE(Decode(w, bad, false));  // stored as a bad sample
    EXPECT_EQ(w.Stored, 2);
    EXPECT_FALSE(w.Samples[1].checksumGood);
    EXPECT_DOUBLE_EQ(w.Samples[1].pressure, 0.0);
    EXPECT_FALSE(w.Complete);
    // The third stored sample reaches the expected 3, which completes the burst and counts the one
    // bad sample.
    ASSERT_TRUE(Decode(w, Sample(3000)));
    EXPECT_TRUE(w.Complete);
    EXPECT_EQ(w.CompletedBursts, 1u);
    EXPECT_EQ(w.BadSamples, 1);
    EXPECT_FALSE(Decode(w, Sample(4000)));  // after completion: ignored
    EXPECT_FALSE(w.CloseBurst());           // completes only once
    EXPECT_EQ(w.CompletedBursts, 1u);
    EXPECT_EQ(w.Stored, 3);
}

TEST(WaveData, OwnerCloseCountsTheMissingSamples) {
    CWaveData w;
    ASSERT_TRUE(Decode(w, Header(600)));  // 512 expected
    ASSERT_TRUE(Decode(w, Sample(1)));
    ASSERT_TRUE(Decode(w, Sample(2)));
    // CloseBurst completes the open burst and returns true; the 510 bad samples are the 512
    // expected minus the 2 stored.
    EXPECT_TRUE(w.CloseBurst());
    EXPECT_EQ(w.BadSamples, 510);
    EXPECT_EQ(w.CompletedBursts, 1u);
    EXPECT_FALSE(Decode(w, Sample(3)));
    // The next header clears the burst.
    ASSERT_TRUE(Decode(w, Header(2)));
    EXPECT_EQ(w.Stored, 0);
    EXPECT_EQ(w.BadSamples, 0);
    EXPECT_TRUE(w.Samples.empty());
}

TEST(WaveData, BurstWithoutCountStopsAtTheArraySize) {
    CWaveData w;
    // A count of 0 expects no samples, so the burst only stops when Samples reaches kMaxSamples,
    // and the next sample is then refused.
    ASSERT_TRUE(Decode(w, Header(0)));
    for (int i = 0; i < CWaveData::kMaxSamples; ++i) ASSERT_TRUE(Decode(w, Sample(1)));
    EXPECT_FALSE(Decode(w, Sample(1)));
    EXPECT_EQ(w.Stored, CWaveData::kMaxSamples);
}

TEST(WaveData, BandRecordsAreCountedAndBadHeadersRejected) {
    CWaveData w;
    // A band record (0x39), sized by ExpectedRecordSize for the arguments 3 and 2, is accepted and
    // only counted.
    ASSERT_TRUE(Decode(w, RecordBuilder(0x39, ExpectedRecordSize(0x39, 3, 2)).Build()));
    EXPECT_EQ(w.BandRecords, 1u);
    Bytes header = Header(5);
    // A header altered after building is rejected even when the checksum is reported good, and the
    // rejection leaves no burst collecting; a header reported with a bad checksum is refused as
    // well.
    header[12] ^= 1;
    EXPECT_FALSE(Decode(w, header));
    EXPECT_FALSE(w.Collecting);
    EXPECT_FALSE(Decode(w, Header(5), false));
}

}  // namespace
}  // namespace hydrel
