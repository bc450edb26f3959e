/*
 * Builds FAT images slot by slot and checks the parsing functions against them. The builder writes
 * each 16-byte entry and the trailing checksum word, so a test describes only the slots it needs
 * and leaves the rest zero. The checks cover checksum validation, the decoding of one entry's
 * fields, and ScanFat on sparse, wrapped and implausible tables. They also cover the file sizes
 * FatFileSize derives from them and the extension for each file type. Every scan assumes a 4 MiB
 * recorder whose data begins at protocol::kRecorderDataStart.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "data/byte_order.h"
#include "link/fat.h"

namespace hydrel::link {
namespace {

// 4 * 1024 * 1024 = 4194304 bytes. Each file size below is checked against this.
constexpr std::uint64_t kRecorder = 4 * 1024 * 1024;  // a 4 MiB recorder
constexpr std::uint32_t kStart = protocol::kRecorderDataStart;

// A FAT built slot by slot, with its checksum.
class FatBuilder {
public:
    // Entry layout: name in bytes 0 to 5 (shorter names leave zero bytes), sequence at 6, status
    // at 7, start address at 8, end address at 12. The default status 3 << 2 puts type 3 above the
    // two low flag bits.
    FatBuilder& Entry(int slot, const char* name, std::uint32_t start, std::uint32_t end,
                      std::uint8_t status = 3 << 2, std::uint8_t sequence = 0) {
        std::uint8_t* e = bytes_.data() + slot * protocol::kFatEntryBytes;
        std::memcpy(e, name, std::min<std::size_t>(6, std::strlen(name)));
        e[6] = sequence;
        e[7] = status;
        WriteU32(e + 8, start);
        WriteU32(e + 12, end);
        return *this;
    }
    // The checksum is the wrapping 16-bit sum of the first 255 words (bytes 0 to 509), XORed with
    // kFatChecksumMask and stored at byte 510. FatChecksumValid must reproduce that sum.
    std::array<std::uint8_t, protocol::kFatBytes> Build() const {
        auto fat = bytes_;
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 255; ++i)
            sum = static_cast<std::uint16_t>(sum + ReadU16(&fat[2 * i]));
        WriteU16(&fat[510], static_cast<std::uint16_t>(sum ^ protocol::kFatChecksumMask));
        return fat;
    }

private:
    std::array<std::uint8_t, protocol::kFatBytes> bytes_{};
};

TEST(Fat, ChecksumOffByOneIsRejected) {
    auto fat = FatBuilder().Entry(0, "DEP001", kStart, kStart + 100).Build();
    EXPECT_TRUE(FatChecksumValid(fat.data()));
    // Raising the stored word by one must fail validation, so no tolerance is allowed.
    WriteU16(&fat[510], static_cast<std::uint16_t>(ReadU16(&fat[510]) + 1));
    EXPECT_FALSE(FatChecksumValid(fat.data()));
}

TEST(Fat, EntryFieldsAtTheirOffsets) {
    // Status 0x0D decodes to type 3 (0x0D >> 2) with bit 0 set for wrapped. Sequence byte 0x85
    // decodes to sequence 5, and with it ReadOnly is true.
    const auto fat = FatBuilder().Entry(2, "ABCDEF", 0x12345678, 0x9ABCDEF0, 0x0D, 0x85).Build();
    const FatEntry e = DecodeFatEntry(fat.data() + 2 * 16);
    EXPECT_EQ(e.Name(), "ABCDEF");
    EXPECT_EQ(e.Sequence(), 5);
    EXPECT_TRUE(e.ReadOnly());
    EXPECT_TRUE(e.Wrapped());
    EXPECT_EQ(e.Type(), 3);
    EXPECT_EQ(e.start, 0x12345678u);
    EXPECT_EQ(e.end, 0x9ABCDEF0u);
}

TEST(Fat, UnusedSlotBetweenUsedOnesIsSkipped) {
    const auto fat = FatBuilder()
                         .Entry(0, "AAA", kStart, kStart + 1000)
                         .Entry(2, "CCC", kStart + 1000, kStart + 3000)
                         .Build();
    const FatScan scan = ScanFat(fat.data(), kRecorder);
    EXPECT_EQ(scan.count, 2);
    // Slots 0 and 2 are used, so count is 2. highestSlot is 3, one past the last used slot, and
    // the all-zero slot 1 is skipped rather than ending the scan.
    EXPECT_EQ(scan.highestSlot, 3);
    EXPECT_TRUE(scan.entries[0].Used());
    EXPECT_FALSE(scan.entries[1].Used());
    // The size of an unwrapped file is end minus start: 3000 - 1000 = 2000.
    EXPECT_EQ(FatFileSize(scan.entries[2], kRecorder), 2000u);
}

TEST(Fat, WrappedRecorderClipsTheOldestSurvivorAndEndsTheList) {
    // Slot 2 is the newest: it wrapped (status bit 0) and ends at 0x9000. Slot 1 started below
    // that end: partly overwritten, it now starts at the newest end. Slot 0 is gone.
    const std::uint32_t newestEnd = 0x9000;
    const auto fat = FatBuilder()
                         .Entry(0, "OLD", kStart, 0x8000)
                         .Entry(1, "MID", 0x8000, 0x300000)
                         .Entry(2, "NEW", 0x300000, newestEnd, (3 << 2) | 1)
                         .Build();
    const FatScan scan = ScanFat(fat.data(), kRecorder);
    EXPECT_EQ(scan.count, 2);
    EXPECT_FALSE(scan.entries[0].Used());
    EXPECT_EQ(scan.entries[1].start, newestEnd);
    EXPECT_EQ(scan.entries[1].end, 0x300000u);
    // The wrapped newest file runs from 0x300000 to the recorder's end and then from the data
    // start to 0x9000. That is 0x100000 + 0x9000 - kStart bytes.
    EXPECT_EQ(FatFileSize(scan.entries[2], kRecorder), kRecorder - 0x300000 + newestEnd - kStart);
}

TEST(Fat, WrappedFileWhoseStartEqualsItsEndFillsTheDataArea) {
    const auto fat = FatBuilder().Entry(0, "ALL", 0x50000, 0x50000, (3 << 2) | 1).Build();
    const FatScan scan = ScanFat(fat.data(), kRecorder);
    ASSERT_EQ(scan.count, 1);
    // A wrapped file whose start equals its end covers the whole data area: kRecorder - kStart
    // bytes.
    EXPECT_EQ(FatFileSize(scan.entries[0], kRecorder), kRecorder - kStart);
}

TEST(Fat, AddressesOutsideTheDataAreaAreNoFile) {
    const auto fat = FatBuilder()
                         .Entry(0, "LOW", 0x100, 0x2000)                  // below the data area
                         .Entry(1, "HIGH", kStart, kRecorder + 4096)      // past the recorder
                         .Entry(2, "BACK", kStart + 5000, kStart + 4000)  // end before start
                         .Entry(3, "GOOD", kStart + 8192, kStart + 9192)
                         .Build();
    const FatScan scan = ScanFat(fat.data(), kRecorder);
    EXPECT_EQ(scan.count, 1);
    EXPECT_TRUE(scan.entries[3].Used());
    for (int slot : {0, 1, 2}) EXPECT_FALSE(scan.entries[slot].Used()) << slot;
    // Slot 1 ends 4096 bytes past the recorder, and FatEntryPlausible rejects it on its own as
    // well.
    EXPECT_FALSE(FatEntryPlausible(DecodeFatEntry(fat.data() + 16), kRecorder));
}

TEST(Fat, RecorderSmallerThanItsReservedAreaHoldsNoFile) {
    const auto fat = FatBuilder().Entry(0, "X", kStart, kStart + 10).Build();
    // A 0x6000-byte recorder ends below the data start, so even a well-formed entry is dropped.
    EXPECT_EQ(ScanFat(fat.data(), 0x6000).count, 0);
}

TEST(Fat, TypeExtensions) {
    EXPECT_STREQ(FatTypeExtension(0), "");
    EXPECT_STREQ(FatTypeExtension(1), ".TXT");
    EXPECT_STREQ(FatTypeExtension(3), ".HYQ");
    EXPECT_STREQ(FatTypeExtension(5), ".WPB");
    EXPECT_STREQ(FatTypeExtension(6), ".SWV");
    // Type 63, the largest value the six type bits can hold, maps to ".SWV" as type 6 does.
    EXPECT_STREQ(FatTypeExtension(63), ".SWV");
}

}  // namespace
}  // namespace hydrel::link
