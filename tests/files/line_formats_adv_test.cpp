/*
 * Checks that BuildHeader and BuildSample place each converted value at a fixed byte offset in the
 * binary header, the second block after it, and the per-sample record. Source() supplies one
 * HeaderSource that every test starts from and then alters. Each test builds a raw record with
 * RecordBuilder, fills the destination with 0xEE, runs the builder, and reads fields back with
 * ReadU16, ReadU32 and ReadF32.
 */
#include <gtest/gtest.h>

#include "data/byte_order.h"
#include "data/record_builder.h"
#include "files/adv_file.h"

namespace hydrel::adv {
namespace {

using test::RecordBuilder;

HeaderSource Source() {
    HeaderSource s;
    s.firmwareText = "3.41 HR";
    s.headSerial = "VXA 12345";
    s.salinity = 35.5;
    s.averageInterval = 3;
    s.rangeWord = 2;
    s.word1162 = 1;
    s.word1166 = 7;
    s.headConfigByte = 0x5A;
    s.headBeams = 3;
    s.headConfigWord198 = 1001;
    s.headMatrix = {4096, -2048, 0, 0, 8192, 0, 0, 0, -4096};
    return s;
}

TEST(AdvFileTest, HeaderFieldsAtTheirOffsets) {
    const auto record = RecordBuilder(0x50, 42).I16(20, 1234).U16(22, 14875).Build();
    FileHeader header;
    // Prefilling with 0xEE makes any byte that BuildHeader leaves unwritten fail the zero checks
    // below.
    header.fill(0xEE);
    ASSERT_TRUE(BuildHeader(Source(), CalendarFields{2021, 3, 0, 5, 14, 7, 9, 0}, record, header));
    const std::uint8_t* h = header.data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h), 8), "MCQ 3.41");
    EXPECT_EQ(ReadU16(h + 8), 2021);
    EXPECT_EQ(h[10], 5);   // day
    EXPECT_EQ(h[11], 3);   // month
    EXPECT_EQ(h[12], 7);   // minute
    EXPECT_EQ(h[13], 14);  // hour
    EXPECT_EQ(h[14], 0);
    EXPECT_EQ(h[15], 9);  // second
    EXPECT_EQ(h[16], 0);
    for (int i = 17; i < 24; ++i) EXPECT_EQ(h[i], 3) << i;
    EXPECT_EQ(ReadU16(h + 24), 0);
    // The record's I16 1234 at offset 20 is stored as 12.34, a division by 100.
    EXPECT_FLOAT_EQ(ReadF32(h + 26), 12.34f);
    EXPECT_FLOAT_EQ(ReadF32(h + 30), 35.5f);
    // The U16 14875 at offset 22 becomes 1487.5, a division by 10; the same value is repeated in
    // the second block at offset 160.
    EXPECT_FLOAT_EQ(ReadF32(h + 34), 1487.5f);
    EXPECT_FLOAT_EQ(ReadF32(h + 38), 16667.0f);  // 50000 / 3 rounded
    EXPECT_EQ(ReadU16(h + 42), 3);               // range word 2
    EXPECT_EQ(ReadU16(h + 44), 2);               // the second word wins
    EXPECT_EQ(ReadU32(h + 46), 0u);
    // Every byte from 50 up to kHeaderBytes must be zero, so the 0xEE fill proves the builder
    // clears this tail.
    for (std::size_t i = 50; i < kHeaderBytes; ++i) EXPECT_EQ(h[i], 0) << i;

    const std::uint8_t* b = h + kHeaderBytes;
    // A serial of "VXA 12345" leaves "2345" followed by a NUL at offset 10 of the second block.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 10), 5), std::string("2345\0", 5));
    EXPECT_EQ(b[16], 0x5A);
    EXPECT_EQ(ReadU16(b + 18), 3);
    EXPECT_EQ(ReadU16(b + 20), 1251);  // 1001 * 1250 / 1000
    const float matrix[] = {1.0f, -0.5f, 0, 0, 2.0f, 0, 0, 0, -1.0f};
    // Each matrix entry is divided by 4096: 4096 gives 1.0, -2048 gives -0.5, 8192 gives 2.0,
    // -4096 gives -1.0.
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(ReadF32(b + 120 + 4 * i), matrix[i]) << i;
    EXPECT_FLOAT_EQ(ReadF32(b + 160), 1487.5f);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[kSecondBlockBytes - 1], 0);
}

TEST(AdvFileTest, HeaderEdgeValues) {
    HeaderSource s = Source();
    s.firmwareText = "2";
    s.headSerial = "AB";
    s.averageInterval = 0;  // would divide by zero
    s.rangeWord = 9;
    s.word1166 = 0;
    const auto record = RecordBuilder(0x50, 42).Build();
    FileHeader header;
    ASSERT_TRUE(BuildHeader(s, CalendarFields{}, record, header));
    // The firmware text is padded with spaces to fill the 8 bytes after "MCQ ".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data()), 8), "MCQ 2   ");
    // With an interval of 0 the value is 50000 itself rather than a quotient.
    EXPECT_FLOAT_EQ(ReadF32(header.data() + 38), 50000.0f);
    EXPECT_EQ(ReadU16(header.data() + 42), 5);
    EXPECT_EQ(ReadU16(header.data() + 44), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.data() + kHeaderBytes + 10), 3),
              std::string("AB\0", 3));
    // Range words 1 to 5 map to 5 minus the word, so word 2 gives 3 as in the first test.
    for (int word = 1; word <= 5; ++word) {
        s.rangeWord = word;
        ASSERT_TRUE(BuildHeader(s, CalendarFields{}, record, header));
        EXPECT_EQ(ReadU16(header.data() + 42), 5 - word);
    }
    // Cutting the record to 23 bytes splits the U16 at offset 22, and BuildHeader reports failure.
    EXPECT_FALSE(BuildHeader(s, CalendarFields{}, std::span(record).first(23), header));
}

TEST(AdvFileTest, SampleOfTheFirstCell) {
    // 2 beams, 2 cells (geometry bits: beams 1 -> 2, cells 1 -> 2).
    RecordBuilder r(0x51, 4 * 2 * 2 + 6);
    // The first cell's velocities for the two beams are 1000 and -250; the next two values belong
    // to the second cell.
    r.U8(2, 0x05).I16(4, 1000).I16(6, -250).I16(8, 7).I16(10, 8);
    r.Bytes(12, {90, 80, 1, 2}).Bytes(16, {70, 60, 3, 4});
    Sample sample;
    sample.fill(0xEE);
    // The 0.001 factor scales raw velocities, so 1000 becomes 1.0 and -250 becomes -0.25.
    ASSERT_TRUE(BuildSample(r.Build(), 0.001, sample));
    EXPECT_FLOAT_EQ(ReadF32(sample.data()), 1.0f);
    EXPECT_FLOAT_EQ(ReadF32(sample.data() + 4), -0.25f);
    EXPECT_FLOAT_EQ(ReadF32(sample.data() + 8), 0.0f);  // no third beam
    // Bytes 12 to 14 take the first two bytes of the group at record offset 12, and the third-beam
    // slot is zero.
    EXPECT_EQ(sample[12], 90);
    EXPECT_EQ(sample[13], 80);
    EXPECT_EQ(sample[14], 0);
    EXPECT_EQ(sample[15], 70);
    EXPECT_EQ(sample[16], 60);
    EXPECT_EQ(sample[17], 0);
    EXPECT_EQ(sample[18], 0);
    EXPECT_EQ(sample[19], 0);
    // A geometry byte claiming more than the record holds.
    r.U8(2, 0x1F);
    EXPECT_FALSE(BuildSample(r.Build(), 0.001, sample));
}

}  // namespace
}  // namespace hydrel::adv
