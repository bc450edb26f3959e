/*
 * Checks how the temperature offset word is corrected from a measured and a known temperature,
 * when the correction is refused, and where the two words sit in the head record. The correction
 * cases trace the offset formula through its rounding, and the refusal cases cover a missing
 * reading, a zero scale and a result that would not fit a signed 16-bit word.
 */
#include "calib/temperature_calib.h"

#include <gtest/gtest.h>

namespace hydrel::calib {
namespace {

// One row of the formula table: the current offset word, the scale word, the two temperatures and
// the offset the correction must produce.
struct CorrectionCase {
    const char* what;
    std::int16_t word;
    std::uint16_t scale;
    double measured;
    double known;
    int expected;
};

// c = W - (measured - known) * 100 * 65536 / S, rounded half away from zero.
TEST(TemperatureCalib, CorrectionFollowsTheOffsetFormula) {
    // With S = 2048 one degree is 100 * 65536 / 2048 = 3200 counts. With S = 25600 it is 256
    // counts, so 1/512 degree is exactly half a count, which rounds away from zero.
    const CorrectionCase cases[] = {
        {"one degree warm", 0, 2048, 21.0, 20.0, -3200},
        {"one degree cold on a set word", 500, 2048, 19.0, 20.0, 3700},
        {"exactly -0.5 rounds away from zero", 0, 25600, 1.0 / 512, 0.0, -1},
        {"exactly +0.5 rounds away from zero", 0, 25600, -1.0 / 512, 0.0, 1},
        {"no error keeps the word", -1234, 4000, 15.5, 15.5, -1234},
    };
    for (const auto& c : cases) {
        const auto result = CorrectTemperatureOffset({c.word, c.scale}, c.measured, c.known);
        // Printing the refusal shows why a row got no offset.
        ASSERT_TRUE(result.offset.has_value()) << c.what << ": " << result.refusal;
        EXPECT_EQ(*result.offset, c.expected) << c.what;
    }
}

TEST(TemperatureCalib, RefusesWithoutReadingScaleOrRoom) {
    const auto noReading = CorrectTemperatureOffset({0, 2048}, std::nullopt, 20.0);
    EXPECT_FALSE(noReading.offset);
    EXPECT_EQ(noReading.refusal, kNoTemperatureReading);

    const auto noScale = CorrectTemperatureOffset({0, 0}, 21.0, 20.0);
    EXPECT_FALSE(noScale.offset);
    EXPECT_EQ(noScale.refusal, kNoTemperatureScale);

    // 100 degrees of error would be -320000: far outside the word, never wrapped.
    const auto tooFar = CorrectTemperatureOffset({0, 2048}, 100.0, 0.0);
    EXPECT_FALSE(tooFar.offset);
    EXPECT_EQ(tooFar.refusal, kTemperatureOutOfRange);

    const auto justOutside = CorrectTemperatureOffset({32767, 65535}, -0.01, 0.0);
    // With the word already at 32767, one more count gives 32768, one above the largest signed
    // 16-bit value.
    EXPECT_FALSE(justOutside.offset) << "32767 + 0.01 * 6553600 / 65535 is above the word";
}

TEST(TemperatureCalib, ReadsAndWritesTheHeadWords) {
    config::HeadRecord head{};
    // The offset is stored low byte first at 132 and 133, so 0x80 then 0xF3 gives the signed word
    // 0xF380.
    head[132] = 0x80;  // -3200 = 0xF380
    head[133] = 0xF3;
    // The scale word sits at 196 and 197, low byte first: 0x0800 is 2048.
    head[196] = 0x00;
    head[197] = 0x08;
    const auto words = ReadTemperatureWords(head);
    EXPECT_EQ(words.offset, -3200);
    EXPECT_EQ(words.scale, 2048);
    // Writing 7 must clear the high byte, not leave the 0xF3 from before.
    WriteTemperatureOffset(head, 7);
    EXPECT_EQ(head[132], 7);
    EXPECT_EQ(head[133], 0);
}

}  // namespace
}  // namespace hydrel::calib
