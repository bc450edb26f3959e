/*
 * Tests CCurrentData::Decode, which takes an optional caller time, a record buffer and its length.
 * It picks the layout from the record id and fills per-beam, per-cell velocity, amplitude,
 * correlation and SNR tables plus header fields such as clock, pressure and counters. A record
 * whose beams or cells disagree with the configured Beams and Cells, or that fails its checksum or
 * length, is refused and leaves the decoded values as they were. Noise records (0x12, 0x41, 0x50)
 * set the noise that later SNR values use. After editing bytes by hand, the tests call
 * StoreChecksum again, since a changed byte alone makes Decode refuse the record.
 */
#include "data/current_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "data/record_builder.h"

namespace hydrel {
namespace {

using test::RecordBuilder;
using test::VelocityRecord;
using Bytes = std::vector<std::uint8_t>;

// A null time means Decode takes Time from the record's own clock.
bool Decode(CCurrentData& d, const Bytes& r, const CSystemTime* time = nullptr) {
    return d.Decode(time, r.data(), r.size());
}

TEST(CurrentDataVelocity, OneTwoAndThreeBeamsAtTheirOffsets) {
    struct Case {
        int beams;
        std::vector<std::int16_t> velocities;
        std::vector<std::uint8_t> amplitudes;
        std::size_t amplitudeOffset;
    };
    // Velocities start at offset 30 with two bytes per beam, and the amplitudes follow right after
    // them: 30 + 2 x beams gives 32, 34 or 36.
    const Case cases[] = {
        {1, {-1500}, {77}, 32},
        {2, {1000, -2}, {40, 41}, 34},
        {3, {1, 2000, -32768}, {10, 20, 31}, 36},
    };
    for (const Case& c : cases) {
        RecordBuilder b(0x01, ExpectedRecordSize(0x01, c.beams, 1));
        b.Clock({0x45, 0x12, 0x31, 0x23, 0x19, 0x12});
        for (int i = 0; i < c.beams; ++i) {
            b.I16(30 + 2 * i, c.velocities[i]);
            b.U8(c.amplitudeOffset + i, c.amplitudes[i]);
        }
        CCurrentData d;
        d.Beams = c.beams;
        ASSERT_TRUE(Decode(d, b.Build())) << c.beams;
        int sum = 0;
        for (int i = 0; i < c.beams; ++i) {
            // The default scale is 0.001, so a raw -1500 reads as -1.5.
            EXPECT_DOUBLE_EQ(d.Velocity(i, 0), c.velocities[i] * 0.001);
            EXPECT_EQ(d.Amplitude(i, 0), c.amplitudes[i]);
            // With no noise record yet, SNR is amplitude x 0.43: 77 gives 33.11.
            EXPECT_NEAR(d.SNR(i, 0), c.amplitudes[i] * 0.43, 1e-12);  // no noise level yet
            sum += c.amplitudes[i];
        }
        // The mean is an integer division: for three beams, (10 + 20 + 31) / 3 = 20.
        EXPECT_EQ(d.MeanAmplitude[0], sum / c.beams);  // integer mean
        // Year and minute come from the clock bytes 0x19 and 0x45, read digit for digit.
        EXPECT_EQ(d.RecordClock.wYear, 2019);
        EXPECT_EQ(d.RecordClock.wMinute, 45);
        EXPECT_EQ(d.Time, d.RecordClock);  // no caller time: the record's clock
        EXPECT_EQ(d.RecordBeams, c.beams);
    }
}

TEST(CurrentDataVelocity, CallerTimeAndScaleAndPressure) {
    CCurrentData d;
    d.VelocityScale = 0.0001;
    const CSystemTime received(2024, 6, 1, 12, 0, 0, 250);
    // Pressure (MSB x 65536 + LSW) x 0.001 dbar: 0x02 and 0x86A0 are 165536 counts.
    const Bytes r = VelocityRecord(3, {1234, 0, 0}, {1, 2, 3}).U8(24, 0x02).U16(26, 0x86A0).Build();
    ASSERT_TRUE(Decode(d, r, &received));
    // A caller time replaces Time, while RecordClock is still decoded from the record.
    EXPECT_EQ(d.Time, received);
    EXPECT_EQ(d.RecordClock.wYear, 2021);
    // The raw 1234 at a scale of 0.0001 reads as 0.1234.
    EXPECT_DOUBLE_EQ(d.Velocity(0, 0), 0.1234);
    EXPECT_NEAR(d.Pressure, 165.536, 1e-9);
}

TEST(CurrentDataVelocity, RecordOfOtherBeamsOrDamagedIsRefusedAndChangesNothing) {
    CCurrentData d;
    ASSERT_TRUE(Decode(d, VelocityRecord(3, {5, 6, 7}, {8, 9, 10}).Build()));
    // The default configuration accepted three beams, so a two-beam record is refused.
    EXPECT_FALSE(Decode(d, VelocityRecord(2, {100, 100}, {100, 100}).Build()));
    Bytes bad = VelocityRecord(3, {100, 100, 100}, {1, 1, 1}).Build();
    bad[31] ^= 1;
    EXPECT_FALSE(Decode(d, bad));
    const Bytes good = VelocityRecord(3, {100, 100, 100}, {1, 1, 1}).Build();
    EXPECT_FALSE(d.Decode(nullptr, good.data(), good.size() - 1));  // cut short
    // After the three refusals the first record's values remain: 5 x 0.001 and amplitude 10.
    EXPECT_DOUBLE_EQ(d.Velocity(0, 0), 0.005);
    EXPECT_EQ(d.Amplitude(2, 0), 10);
}

TEST(CurrentDataVelocity, LongSensorHeaderAndDiagnostics) {
    CCurrentData d;
    // The 0x81 layout is 52 bytes long, with the ensemble counter as a 16-bit value at offset 32
    // and the amplitudes at 46.
    const Bytes r81 = VelocityRecord(3, {-10, 20, -30}, {46, 47, 48}, 0x81).U16(32, 0).Build();
    ASSERT_EQ(r81.size(), 52u);
    ASSERT_TRUE(Decode(d, r81));
    EXPECT_DOUBLE_EQ(d.Velocity(2, 0), -0.030);
    EXPECT_EQ(d.Amplitude(0, 0), 46);  // at offset 46
    EXPECT_EQ(d.Amplitude(2, 0), 48);
    EXPECT_EQ(d.EnsembleCounter, 0u);
    EXPECT_EQ(d.BurstCounter, 1u);  // counter 0 starts a burst
    ASSERT_TRUE(Decode(d, VelocityRecord(3, {1, 2, 3}, {4, 5, 6}, 0x81).U16(32, 7).Build()));
    EXPECT_EQ(d.EnsembleCounter, 7u);
    EXPECT_EQ(d.BurstCounter, 1u);
    // 0x80 decodes with the same velocity offsets: 9 x 0.001.
    ASSERT_TRUE(Decode(d, VelocityRecord(3, {9, 9, 9}, {1, 2, 3}, 0x80).Build()));
    EXPECT_EQ(d.RecordId, 0x80);
    EXPECT_DOUBLE_EQ(d.Velocity(1, 0), 0.009);
}

TEST(CurrentDataSnr, AmplitudeBelowTheNoiseGivesNegativeSnr) {
    CCurrentData d;
    ASSERT_TRUE(Decode(d, RecordBuilder(0x12, 42).Bytes(12, {50, 20, 0, 9}).Build()));
    EXPECT_EQ(d.Noise[0], 50);
    ASSERT_TRUE(Decode(d, VelocityRecord(3, {0, 0, 0}, {30, 20, 60}).Build()));
    // Below the noise, SNR is (amplitude - noise) x 0.43: (30 - 50) x 0.43 = -8.6. Beam 1 sits at
    // its noise of 20 and gives 0, and beam 2, with noise 0, gives 25.8.
    EXPECT_NEAR(d.SNR(0, 0), -8.6, 1e-9);
    EXPECT_NEAR(d.SNR(1, 0), 0.0, 1e-12);
    EXPECT_NEAR(d.SNR(2, 0), 60 * 0.43, 1e-9);
    EXPECT_NEAR(d.MeanSNR[0], (-8.6 + 0.0 + 25.8) / 3, 1e-9);
}

// A profile of `id` for 3 beams and `cells` cells; velocity of beam b, cell c = 100 b + c,
// amplitude 10 b + c, correlation (high-resolution only) 50 + b + c.
Bytes Profile(std::uint8_t id, int cells, std::size_t velocities) {
    constexpr int kBeams = 3;
    RecordBuilder r(id, ExpectedRecordSize(id, kBeams, cells));
    r.Clock({0x00, 0x30, 0x15, 0x10, 0x22, 0x07});
    const std::size_t bc = static_cast<std::size_t>(kBeams) * cells;
    // 0x29 carries no velocities, so its amplitudes start where the velocities would.
    const bool velocity = id != 0x29;
    // Velocities take two bytes per beam-cell, so amplitudes follow after 2 x bc bytes and
    // correlations after 3 x bc bytes. For 4 cells at 54 that is amplitudes at 78 and correlations
    // at 90.
    const std::size_t amplitudes = velocity ? velocities + 2 * bc : velocities;
    for (int b = 0; b < kBeams; ++b) {
        for (int c = 0; c < cells; ++c) {
            const std::size_t i = static_cast<std::size_t>(b) * cells + c;
            if (velocity) r.I16(velocities + 2 * i, static_cast<std::int16_t>(100 * b + c));
            r.U8(amplitudes + i, static_cast<std::uint8_t>(10 * b + c));
            if (id == 0x2A || id == 0x2B) {
                r.U8(velocities + 3 * bc + i, static_cast<std::uint8_t>(50 + b + c));
            }
        }
    }
    // 0x2B sub-record header: cell count at 35, zero at 52 and sub-record number 1 as 32 bits at
    // 30.
    if (id == 0x2B) r.U8(35, static_cast<std::uint8_t>(cells)).U8(52, 0).U32(30, 1);
    return r.Build();
}

TEST(CurrentDataProfile, EveryLayoutAtItsOffsets) {
    struct Case {
        std::uint8_t id;
        std::size_t velocities;
    };
    // Velocity offset of each layout: 30 for 0x21 and 0x28, 118 for 0x20, 0x24, 0x27 and 0x29, 54
    // for the high-resolution 0x2A and 0x2B, and 28 for 0x40.
    const Case cases[] = {{0x21, 30},  {0x28, 30}, {0x20, 118}, {0x24, 118}, {0x27, 118},
                          {0x29, 118}, {0x2A, 54}, {0x2B, 54},  {0x40, 28}};
    for (const Case& c : cases) {
        CCurrentData d;
        d.Cells = 4;
        ASSERT_TRUE(Decode(d, Profile(c.id, 4, c.velocities))) << std::hex << int(c.id);
        for (int b = 0; b < 3; ++b) {
            for (int cell = 0; cell < 4; ++cell) {
                if (c.id != 0x29) {
                    EXPECT_DOUBLE_EQ(d.Velocity(b, cell), (100 * b + cell) * 0.001)
                        << std::hex << int(c.id);
                }
                EXPECT_EQ(d.Amplitude(b, cell), 10 * b + cell) << std::hex << int(c.id);
                if (c.id == 0x2A || c.id == 0x2B) {
                    EXPECT_EQ(d.Correlation(b, cell), 50 + b + cell);
                }
            }
        }
        // Cell 3 holds amplitudes 3, 13 and 23, so the mean is 13.
        EXPECT_EQ(d.MeanAmplitude[3], (3 + 13 + 23) / 3);
        EXPECT_EQ(d.RecordCells, 4);
    }
}

TEST(CurrentDataProfile, OneCellTooManyIsRejectedAndTheGeometryStays) {
    CCurrentData d;
    d.Cells = 4;
    ASSERT_TRUE(Decode(d, Profile(0x21, 4, 30)));
    // Five cells against four configured: the record is refused, and neither Cells nor RecordCells
    // moves to 5.
    EXPECT_FALSE(Decode(d, Profile(0x21, 5, 30)));
    EXPECT_EQ(d.Cells, 4);
    EXPECT_EQ(d.RecordCells, 4);
}

TEST(CurrentDataProfile, HighResolutionScalingAndSubSecond) {
    CCurrentData d;
    d.Cells = 4;
    Bytes r = Profile(0x2A, 4, 54);
    r[25] = 0x02;  // fine velocity scaling
    WriteU16(&r[10], 250);
    StoreChecksum(r.data(), r.size());
    ASSERT_TRUE(Decode(d, r));
    EXPECT_TRUE(d.FineVelocityScale);
    // Byte 25 set to 0x02 switches the scale to 0.0001: beam 1, cell 2 holds 102, which reads as
    // 0.0102.
    EXPECT_DOUBLE_EQ(d.Velocity(1, 2), 102 * 0.0001);
    EXPECT_EQ(d.RecordClock.wMilliseconds, 250);
}

TEST(CurrentDataProfile, SubRecordWhoseCellCountDisagreesIsRejected) {
    CCurrentData d;
    d.Cells = 4;
    Bytes r = Profile(0x2B, 4, 54);
    ASSERT_TRUE(Decode(d, r));
    EXPECT_EQ(d.SubRecord, 1u);
    r[52] = 0xFF;  // 65284 cells claimed
    StoreChecksum(r.data(), r.size());
    // The sub-record's claimed cell count must match the configured cells, or the record is
    // refused.
    EXPECT_FALSE(Decode(d, r));
}

TEST(CurrentDataProfile, AuxiliaryDistances) {
    CCurrentData d;
    d.Cells = 2;
    Bytes r28 = Profile(0x28, 2, 30);
    r28[24] = 7;
    // 0x28 has an auxiliary quality byte at 24 and a distance in thousandths at 26: 2500 reads as
    // 2.5.
    WriteU16(&r28[26], 2500);
    StoreChecksum(r28.data(), r28.size());
    ASSERT_TRUE(Decode(d, r28));
    EXPECT_EQ(d.AuxQuality[0], 7);
    EXPECT_DOUBLE_EQ(d.AuxDistance[0], 2.5);
    EXPECT_DOUBLE_EQ(d.Pressure, 0.0);  // 0x28 carries no pressure
    Bytes r29 = Profile(0x29, 2, 118);
    WriteU16(&r29[38], 1200);
    WriteU16(&r29[40], 3400);
    // 0x29 distances at 38 and 40 read in thousandths, and the value at 32 in tenths: 55 gives
    // 5.5.
    WriteU16(&r29[32], 55);
    StoreChecksum(r29.data(), r29.size());
    ASSERT_TRUE(Decode(d, r29));
    EXPECT_DOUBLE_EQ(d.AuxDistance[0], 1.2);
    EXPECT_DOUBLE_EQ(d.AuxDistance[1], 3.4);
    EXPECT_DOUBLE_EQ(d.BeamAuxiliary[1], 5.5);
}

TEST(CurrentDataVelocimeter, CountersWidenAndHeadersResetThem) {
    CCurrentData d;
    auto record = [](std::uint8_t counter) {
        return RecordBuilder(0x10, 24)
            .U8(2, 0x34)
            .U8(3, counter)
            .U8(4, 0x01)  // 0x01 and 0x86A0: 100000 counts
            .U8(5, 0x12)
            .U16(6, 0x86A0)
            .I16(8, 999)
            .I16(10, -250)
            .Bytes(16, {11, 12, 13, 90, 91, 92})
            .Build();
    };
    d.AnalogIn1Mode = 2;
    d.AnalogIn2Mode = 2;
    const std::uint8_t bytes[] = {250, 255, 3, 200, 100};
    // The 8-bit counter is widened to 32 bits. When a byte is below the one before, 256 is added:
    // 3 after 255 gives 259, 200 gives 456 and 100 gives 612.
    const std::uint32_t expected[] = {250, 255, 259, 456, 612};
    for (std::size_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(Decode(d, record(bytes[i])));
        EXPECT_EQ(d.EnsembleCounter, expected[i]) << i;
    }
    EXPECT_DOUBLE_EQ(d.Velocity(0, 0), -0.25);
    EXPECT_EQ(d.Amplitude(2, 0), 13);
    EXPECT_EQ(d.Correlation(0, 0), 90);
    EXPECT_NEAR(d.Pressure, 100.0, 1e-9);
    EXPECT_EQ(d.AnalogIn1, 999);
    // With analog mode 2, the second input is put together from byte 5 (0x12, high) and byte 2
    // (0x34, low).
    EXPECT_EQ(d.AnalogIn2, 0x1234);
    // A 0x12 header record resets the widened counter, so the next byte 5 starts again at 5.
    ASSERT_TRUE(Decode(d, RecordBuilder(0x12, 42).Build()));
    EXPECT_EQ(d.EnsembleCounter, 0u);
    ASSERT_TRUE(Decode(d, record(5)));
    EXPECT_EQ(d.EnsembleCounter, 5u);
}

TEST(CurrentDataLabVelocimeter, CellMajorOrderSnrAndCounter) {
    CCurrentData d;
    d.Beams = 2;
    d.Cells = 3;
    ASSERT_TRUE(Decode(d, RecordBuilder(0x50, 42).Bytes(12, {0, 10, 3, 4}).Build()));
    EXPECT_EQ(d.Noise[0], 1);  // a noise below 1 reads as 1
    // Geometry byte: beams 2 (bits 2-4 = 1), cells 3 (bits 0-1 = 2).
    RecordBuilder r(0x51, ExpectedRecordSize(0x51, 2, 3));
    // Byte 2 is the geometry and byte 3 the counter. Values are stored cell-major, index = cell x
    // beams + beam.
    r.U8(2, 0x06).U8(3, 255);
    for (int c = 0; c < 3; ++c) {
        for (int b = 0; b < 2; ++b) {
            const int i = c * 2 + b;
            r.I16(4 + 2 * i, static_cast<std::int16_t>(10 * c + b));
            r.U8(16 + i, static_cast<std::uint8_t>(c == 0 && b == 0 ? 0 : 100));
            r.U8(22 + i, static_cast<std::uint8_t>(60 + i));
        }
    }
    ASSERT_TRUE(Decode(d, r.Build()));
    // Beam 1, cell 2 is index 5: velocity 21 x 0.001, correlation 60 + 5.
    EXPECT_DOUBLE_EQ(d.Velocity(1, 2), 0.021);
    EXPECT_EQ(d.Correlation(1, 2), 65);
    // The lab layout computes SNR as 20 log10(amplitude / noise), not the 0.43 factor, so
    // amplitude 0 gives minus infinity.
    EXPECT_NEAR(d.SNR(1, 1), 20.0, 1e-12);                    // 100 against noise 10
    EXPECT_NEAR(d.SNR(0, 1), 40.0, 1e-12);                    // 100 against noise floor 1
    EXPECT_TRUE(std::isinf(d.SNR(0, 0)) && d.SNR(0, 0) < 0);  // amplitude 0
    EXPECT_EQ(d.EnsembleCounter, 255u);
}

TEST(CurrentDataLabVelocimeter, HostileGeometryByteIsRejected) {
    CCurrentData d;
    d.Beams = 4;
    d.Cells = 4;
    // Eight beams and four cells: a valid checksum over 134 bytes, but more beams than any head.
    const Bytes r = RecordBuilder(0x51, ExpectedRecordSize(0x51, 8, 4)).U8(2, 0xFF).Build();
    // Eight beams exceed any head, so the record is refused even though its size and checksum
    // agree.
    EXPECT_FALSE(Decode(d, r));
    // A geometry other than the configured one.
    const Bytes other = RecordBuilder(0x51, ExpectedRecordSize(0x51, 4, 3)).U8(2, 0x0E).Build();
    // 0x0E gives four beams and three cells, which differs from the configured 4 x 4.
    EXPECT_FALSE(Decode(d, other));
}

TEST(CurrentDataProbeCheck, SampleCountFromTheRecordIsBounded) {
    CCurrentData d;
    d.Beams = 2;
    // N = 4 samples per beam, start 17: 2 x 4 amplitude bytes from offset 8.
    RecordBuilder r(0x07, ExpectedRecordSize(0x07, 2, 4));
    // Samples per beam sit at 4 and the start at 6; amplitudes are stored beam-major from 8, so
    // beam 1, sample 0 is index 4.
    r.U16(4, 4).U16(6, 17).Bytes(8, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(Decode(d, r.Build()));
    EXPECT_EQ(d.ProbeSamples, 4);
    EXPECT_EQ(d.ProbeStart, 17);
    EXPECT_EQ(d.ProbeAmplitude(1, 0), 5);
    EXPECT_EQ(d.ProbeAmplitude(1, 3), 8);
    // N claims far more samples than the record holds.
    EXPECT_FALSE(Decode(d, RecordBuilder(0x07, 26).U16(4, 65535).Build()));
    EXPECT_FALSE(Decode(d, RecordBuilder(0x07, 26).U16(4, 9).Build()));  // 18 > 26 - 10
    // The refused records leave the earlier sample count in place.
    EXPECT_EQ(d.ProbeSamples, 4);
}

TEST(CurrentDataStage, NoiseFromAmplitudeRecordAndStageCells) {
    CCurrentData d;
    d.Beams = 2;
    ASSERT_TRUE(Decode(
        d, RecordBuilder(0x41, ExpectedRecordSize(0x41, 2, 8)).Bytes(12, {5, 6, 7, 8}).Build()));
    EXPECT_EQ(d.Noise[1], 6);
    ASSERT_TRUE(Decode(
        d,
        RecordBuilder(0x42, ExpectedRecordSize(0x42, 1, 6)).Bytes(32, {1, 2, 3, 4, 5, 6}).Build()));
    // 0x42 takes the stage values from offset 32, one byte per cell.
    EXPECT_EQ(d.StageCells, 6);
    EXPECT_EQ(d.StageValues[5], 6);
}

TEST(CurrentData, RecordsItDoesNotDecode) {
    CCurrentData d;
    EXPECT_FALSE(Decode(d, RecordBuilder(0x11, 28).Build()));
    EXPECT_FALSE(Decode(d, RecordBuilder(0x22, 56).Build()));
    EXPECT_FALSE(Decode(d, RecordBuilder(0x30, 24).Build()));
    // A null buffer is refused, whatever length is given.
    EXPECT_FALSE(d.Decode(nullptr, nullptr, 42));
    const Bytes good = VelocityRecord(3, {1, 2, 3}, {4, 5, 6}).Build();
    // A length of 3 is too short for any layout, so the record is refused before any field is
    // read.
    EXPECT_FALSE(d.Decode(nullptr, good.data(), 3));
}

}  // namespace
}  // namespace hydrel
