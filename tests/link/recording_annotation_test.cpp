/*
 * Checks the byte layout of annotation records built from a text and a six-byte clock. Each record
 * has a two-byte header, a size word, the clock, the text padded with zeros to an even length, and
 * a trailing checksum word.
 */
#include "link/recording_annotation.h"

#include <gtest/gtest.h>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"

namespace hydrel::link {
namespace {

const ClockBytes kClock{0x30, 0x15, 0x07, 0x12, 0x24, 0x03};  // 2024-03-07 12:30:15

TEST(RecordingAnnotation, ThirteenCharacterTextMakesA28ByteRecord) {
    const auto r = BuildAnnotation("File mark: 10", kClock);
    ASSERT_EQ(r.size(), 28u);
    EXPECT_EQ(r[0], 0xA5);
    EXPECT_EQ(r[1], 0x0F);
    // The size word counts 16-bit words, so a 28-byte record holds 14.
    EXPECT_EQ(ReadU16(&r[2]), 14);
    EXPECT_TRUE(std::equal(kClock.begin(), kClock.end(), r.begin() + 4));
    EXPECT_EQ(std::string(r.begin() + 10, r.begin() + 23), "File mark: 10");
    EXPECT_EQ(r[23], 0);
    EXPECT_EQ(r[24], 0);
    EXPECT_EQ(r[25], 0);
    // The checksum covers the 13 words before it, which are bytes 0 to 25.
    EXPECT_EQ(ReadU16(&r[26]), RecordChecksum(r.data(), 13));
    EXPECT_TRUE(IsValidRecord(r.data(), r.size()));
}

TEST(RecordingAnnotation, SizeIsTextPlus16HalvedRoundedDown) {
    for (const std::string text : {"", "A", "File info:", "File mark: 1", "0123456789abcd"}) {
        const auto r = BuildAnnotation(text, kClock);
        // For example, 13 characters give (13 + 16) / 2 * 2 = 28, and an empty text gives 16.
        EXPECT_EQ(r.size(), (text.size() + 16) / 2 * 2) << text;
        EXPECT_EQ(ReadU16(&r[2]) * 2u, r.size()) << text;
        EXPECT_TRUE(HasValidChecksum(r.data(), r.size())) << text;
    }
}

}  // namespace
}  // namespace hydrel::link
