/*
 * Checks the download planning helpers against worked values: the part size in whole kilobytes,
 * the part count, how a recorder range that runs past the end wraps to the data area start, where
 * a part number goes in a file name, and how instrument file names become local ones.
 */
#include "link/download_plan.h"

#include <gtest/gtest.h>

namespace hydrel::link {
namespace {

TEST(DownloadPlan, PartSizeIsWholeKilobytesAndAtLeastOne) {
    EXPECT_EQ(DownloadPartSize(1048576), 1048576u);
    // 1049600 + 1000 = 1050600 bytes round down to 1049600, which is 1025 KiB; anything under
    // 1024, zero included, is raised to 1024.
    EXPECT_EQ(DownloadPartSize(1049600 + 1000), 1049600u);
    EXPECT_EQ(DownloadPartSize(1023), 1024u);
    EXPECT_EQ(DownloadPartSize(0), 1024u);
}

TEST(DownloadPlan, PartCountHasNoEmptyLastPart) {
    EXPECT_EQ(DownloadPartCount(3000000, 1048576), 3u);
    EXPECT_EQ(DownloadPartCount(2097152, 1048576), 2u);  // an exact multiple
    EXPECT_EQ(DownloadPartCount(1, 1024), 1u);
    EXPECT_EQ(DownloadPartCount(0, 1024), 1u);
}

TEST(DownloadPlan, RangesWrapToTheDataAreaStart) {
    const std::uint64_t dataStart = 0x7000, end = 0x10000;
    EXPECT_EQ(RecorderRanges(0x8000, 0x1000, dataStart, end),
              (std::vector<AddressRange>{{0x8000, 0x9000}}));
    // 0xF000 plus 0x1800 passes the end 0x10000 by 0x800, and those bytes continue from 0x7000 to
    // 0x7800.
    EXPECT_EQ(RecorderRanges(0xF000, 0x1800, dataStart, end),
              (std::vector<AddressRange>{{0xF000, 0x10000}, {0x7000, 0x7800}}));
    EXPECT_TRUE(RecorderRanges(0x8000, 0, dataStart, end).empty());
}

TEST(DownloadPlan, PartNamesGoBeforeTheExtensionOfTheFileName) {
    EXPECT_EQ(DownloadPartPath("/data/dep01.hyq", 2), std::filesystem::path("/data/dep01_2.hyq"));
    EXPECT_EQ(DownloadPartPath("/data/dep01", 1), std::filesystem::path("/data/dep01_1"));
    // A dot in a folder name is not the file's extension.
    EXPECT_EQ(DownloadPartPath("/my.data/dep01", 3), std::filesystem::path("/my.data/dep01_3"));
    EXPECT_EQ(DownloadPartPath("a.b.c", 1), std::filesystem::path("a.b_1.c"));
    EXPECT_EQ(PartialPath("/data/x.hyq"), std::filesystem::path("/data/x.hyq.partial"));
}

TEST(DownloadPlan, InstrumentNamesCannotLeaveTheChosenFolder) {
    EXPECT_EQ(SafeFileName("DEP01.HYQ"), "DEP01.HYQ");
    // Slashes, backslashes and control characters become underscores, and so does a leading dot or
    // dash; later dots stay, and an empty or blank name becomes "recorder".
    EXPECT_EQ(SafeFileName("../../x"), "_._.._x");
    EXPECT_EQ(SafeFileName(".."), "_.");
    EXPECT_EQ(SafeFileName("a/b\\c"), "a_b_c");
    EXPECT_EQ(SafeFileName(std::string("a\0b\n", 4)), "a_b_");
    EXPECT_EQ(SafeFileName("-rf"), "_rf");
    EXPECT_EQ(SafeFileName(""), "recorder");
    EXPECT_EQ(SafeFileName("   "), "recorder");
}

}  // namespace
}  // namespace hydrel::link
