// Stage, range, inertial and probe check lines.

#include "files/line_formats_stage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/byte_order.h"
#include "data/current_data.h"
#include "data/ins_data.h"
#include "data/record_builder.h"
#include "data/sensor_data.h"
#include "files/line_formats_inertial.h"
#include "files/line_formats_probe.h"
#include "files/line_test_util.h"

namespace hydrel::lines {
namespace {

using test::FormatLine;
using test::RecordBuilder;
using test::S;

// Both decoders read one record. The line is the header columns, then one block per cell holding
// each beam's velocity (scaled by 0.001) and then each beam's amplitude. Because the record stores
// them beam by beam, cell 0 gathers 100 and -300 (printed 0.1 and -0.3) with amplitudes 1 and 3.
TEST(StageLineTest, StageProfileLine) {
    // 0x40 with 2 beams and 2 cells: velocities [beam][cell] from 28, amplitudes from 36.
    RecordBuilder r(0x40, 3 * 2 * 2 + 30);
    // Word 12 = 1525 prints as 15.25, word 14 = 125 as 12.5 and word 16 = 14800 as 1480.0. Of word
    // 10 (0x0104) only the 0x04 part shows, as 00000100, and byte 19 prints as 10000000.
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U16(10, 0x0104)
        .I16(12, 1525)
        .U16(14, 125)
        .U16(16, 14800)
        .U8(19, 0x80)
        .U16(20, 42)
        .U16(22, 43)
        .I16(28, 100)
        .I16(30, 200)
        .I16(32, -300)
        .I16(34, 400)
        .Bytes(36, {1, 2, 3, 4});
    const auto record = r.Build();
    CSensorData sensor;
    sensor.AnalogIn1Mode = 1;
    CCurrentData current;
    current.Beams = 2;
    current.Cells = 2;
    ASSERT_TRUE(sensor.Decode(nullptr, record.data(), record.size()));
    ASSERT_TRUE(current.Decode(nullptr, record.data(), record.size()));
    std::string out;
    ASSERT_TRUE(AppendStageProfileLine(out, sensor, current));
    EXPECT_EQ(out, FormatLine("%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%s%s%s%s%5.1f%s%6.1f%s%6."
                              "2f%s%5d%s%5d%s"
                              "%s%8.3f%s%8.3f%s%5d%s%5d"
                              "%s%8.3f%s%8.3f%s%5d%s%5d\n",
                              3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, "00000100", S, "10000000", S,
                              12.5, S, 1480.0, S, 15.25, S, 42, S, 43, S,  //
                              S, 0.1, S, -0.3, S, 1, S, 3,                 //
                              S, 0.2, S, 0.4, S, 2, S, 4));
}

// Fields print in record order, including the word at the odd offset 21. Words 10, 16, 18 and 21
// are thousandths (1500 -> 1.5) and words 12 and 14 are tenths (15 -> 1.5). Word 24 prints 455 as
// 45.5 and bytes 20 and 23 print raw. Bytes 26 to 30 follow, then each byte from 32 onward.
TEST(StageLineTest, StageDataLineTakesItsHeaderInRecordOrder) {
    // 34 fixed bytes, plus three cells and one pad byte.
    RecordBuilder r(0x42, 3 + 1 + 34);
    r.U16(10, 1500)
        .U16(12, 15)
        .U16(14, 25)
        .U16(16, 2000)
        .U16(18, 2500)
        .U8(20, 7)
        .U16(21, 3000)
        .U8(23, 8)
        .U16(24, 455)
        .Bytes(26, {1, 2, 3, 4, 5})
        .Bytes(32, {200, 201, 202});
    std::string out;
    ASSERT_TRUE(AppendStageDataLine(out, r.Build()));
    // Three cells and the pad byte: the pad prints as a fourth value.
    EXPECT_EQ(out, FormatLine("%7.3f%s%5.1f%s%5.1f%s%7.3f%s%7.3f%s%5d%s%7.3f%s%5d%s%6.1f%s%5d%s%"
                              "5d%s%5d%s%5d%s%5d%s%5d%s%5d%s%5d%s%5d\n",
                              1.5, S, 1.5, S, 2.5, S, 2.0, S, 2.5, S, 7, S, 3.0, S, 8, S, 45.5, S,
                              1, S, 2, S, 3, S, 4, S, 5, S, 200, S, 201, S, 202, S, 0));
    // A bare 32-byte record is refused.
    EXPECT_FALSE(AppendStageDataLine(out, RecordBuilder(0x42, 32).Raw()));
}

// The call gets a beam count and a zero-based beam index but no cell count. Beam 1 prints 20, 21,
// 22 after the clock, word 10 (12345 as 12.345) and bytes 12 to 15.
TEST(StageLineTest, RangeLineOfOneBeam) {
    // 0x41 with 2 beams and 3 cells: amplitudes [beam][cell] from 32.
    RecordBuilder r(0x41, 2 * 3 + 34);
    r.Clock({0x07, 0x09, 0x05, 0x14, 0x21, 0x03})
        .U16(10, 12345)
        .Bytes(12, {5, 6, 7, 8})
        .Bytes(32, {10, 11, 12, 20, 21, 22});
    std::string out;
    ASSERT_TRUE(AppendRangeLine(out, r.Build(), 2, 1));
    EXPECT_EQ(out,
              FormatLine("%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s%7.3f%s%5d%s%5d%s%5d%s%5d%s%5d%"
                         "s%5d%s%5d\n",
                         3, S, 5, S, 2021, S, 14, S, 7, S, 9, S, 12.345, S, 5, S, 6, S, 7, S, 8, S,
                         20, S, 21, S, 22));
    // Index 2 with two beams and a count of five beams both return false.
    EXPECT_FALSE(AppendRangeLine(out, r.Build(), 2, 2));
    EXPECT_FALSE(AppendRangeLine(out, r.Build(), 5, 0));
}

// Timer 125000 prints as 2.000, so 62500 ticks make a second. With no orientation matrix set, the
// last three columns print 0.0.
TEST(InertialLineTest, ValuesOfEachInnerType) {
    CINSData ins;
    ins.SampleCounter = 42;
    ins.Timer = 125000;  // 2 s
    ins.InnerType = CINSData::kStabilizedAccelRateMag;
    ins.Acceleration = {0.5f, -0.25f, 1.0f};
    ins.AngularRate = {0.125f, 0.0f, -2.0f};
    ins.Magnetometer = {0.3125f, 0.5f, 0.75f};
    std::string out;
    AppendInertialLine(out, ins);
    EXPECT_EQ(out, FormatLine("%5d%s%10.3f%s%8.4f%s%8.4f%s%8.4f%s%8.4f%s%8.4f%s%8.4f%s%8.4f%s%8."
                              "4f%s%8.4f%s%5.1f%s%5.1f%s%5.1f\n",
                              42, S, 2.0, S, 0.5, S, -0.25, S, 1.0, S, 0.125, S, 0.0, S, -2.0, S,
                              0.3125, S, 0.5, S, 0.75, S, 0.0, S, 0.0, S, 0.0));

    // Delta angles print five decimals; a level matrix turned by 30 degrees gives heading 30.
    ins.InnerType = CINSData::kDeltaAngleVelocityOrientation;
    ins.DeltaAngle = {0.00125f, 0.0f, -0.5f};
    ins.DeltaVelocity = {0.25, 0.5, -1.0};
    // 57.29577951308232 degrees make one radian. This level matrix is a 30 degree turn about the
    // vertical axis.
    const float c = static_cast<float>(std::cos(30.0 / 57.29577951308232));
    const float s = static_cast<float>(std::sin(30.0 / 57.29577951308232));
    ins.OrientationMatrix = {{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    out.clear();
    AppendInertialLine(out, ins);
    // 47 characters cover the counter, the time and three %9.5f columns (5 + 10 + 27) plus five
    // separators, so S is one character.
    EXPECT_EQ(out.substr(0, 47), FormatLine("%5d%s%10.3f%s%9.5f%s%9.5f%s%9.5f%s", 42, S, 2.0, S,
                                            0.00125, S, 0.0, S, -0.5, S));
    EXPECT_EQ(out.substr(out.size() - 20),
              FormatLine("%s%5.1f%s%5.1f%s%5.1f\n", S, 30.0, S, 0.0, S, 0.0));
}

// A 2 MHz head: 0.6 cm per transmit count, 2.390625 cm per receive count, 2.288818359375 cm
// per time count. T1 = 125 (75 cm) and a first count of 55 put the first sample at a blanking
// of floor(55 x 2.2888 - 75) = 50 cm; sample k lies floor(k x 2.390625) cm further out.
struct ProbeCheckFixture {
    CConfig model;
    CTsConf conf;
    CCurrentData current;

    // Beam 0 gets amplitudes 100 to 102 and beam 1 gets 50 to 52 over the three samples. start is
    // the first count, which sets the blanking.
    explicit ProbeCheckFixture(std::uint16_t start) {
        model.Set(plan::kFrequency, 2000000.0);
        model.Set(plan::kT1, 125);
        current.ProbeSamples = 3;
        current.ProbeStart = start;
        for (int k = 0; k < 3; ++k) {
            current.ProbeAmplitude(0, k) = static_cast<std::uint8_t>(100 + k);
            current.ProbeAmplitude(1, k) = static_cast<std::uint8_t>(50 + k);
        }
    }
    void SetHighVelocityRange() {
        WriteU16(conf.Hardware().data() + config::hw::kStatus, config::hw::kVelocityRangeHigh);
    }
};

// One line per sample: its 1-based number, its distance in mm and one amplitude per beam. Start 55
// places sample 1 at 500 mm. Samples 2 and 3 add floor(2.39) = 2 cm and floor(4.78) = 4 cm.
TEST(ProbeCheckLineTest, OneLinePerSampleAtItsDistanceFromTheTransducer) {
    ProbeCheckFixture f(55);
    std::string out;
    ASSERT_TRUE(AppendProbeCheckLines(out, f.current, 2, ProbeCheckRange(f.model, f.conf)));
    EXPECT_EQ(out, FormatLine("%5d%s%8.2lf%s%5d%s%5d\n", 1, S, 500.0, S, 100, S, 50) +
                       FormatLine("%5d%s%8.2lf%s%5d%s%5d\n", 2, S, 520.0, S, 101, S, 51) +
                       FormatLine("%5d%s%8.2lf%s%5d%s%5d\n", 3, S, 540.0, S, 102, S, 52));
    // Zero beams returns false.
    EXPECT_FALSE(AppendProbeCheckLines(out, f.current, 0, ProbeCheckRange(f.model, f.conf)));
}

// DistanceMm takes the start count and a zero-based sample index, so indexes 1 and 2 are samples 2
// and 3.
TEST(ProbeCheckLineTest, DistanceRules) {
    struct Case {
        const char* what;
        std::uint16_t start;
        bool highRange;
        double second;  // mm, sample 2
        double third;   // mm, sample 3
    };
    // Start 0 gives no blanking rather than a negative floor(0 - 75) cm. In the high range the
    // floored 2 and 4 cm are divided by 2.5, while the 500 mm blanking stays.
    const Case cases[] = {
        // A record that starts at the pulse has no blanking.
        {"from the pulse", 0, false, 20.0, 40.0},
        // The high range samples 2.5 times faster: 2 cm and 4 cm become 0.8 cm and 1.6 cm.
        {"high velocity range", 55, true, 508.0, 516.0},
    };
    for (const Case& c : cases) {
        ProbeCheckFixture f(c.start);
        if (c.highRange) f.SetHighVelocityRange();
        const ProbeCheckRange range(f.model, f.conf);
        EXPECT_DOUBLE_EQ(range.DistanceMm(c.start, 1), c.second) << c.what;
        EXPECT_DOUBLE_EQ(range.DistanceMm(c.start, 2), c.third) << c.what;
    }
    // Without a frequency the counts have no length; without a plan there is nothing to convert.
    ProbeCheckFixture f(55);
    f.model.Set(plan::kFrequency, 0.0);
    EXPECT_EQ(ProbeCheckRange(f.model, f.conf).DistanceMm(55, 2), 0.0);
    EXPECT_EQ(ProbeCheckRange().DistanceMm(55, 2), 0.0);
}

}  // namespace
}  // namespace hydrel::lines
