/*
 * Checks three retrieval rules without an instrument: the file name offered for a recorder file,
 * the byte range a memory dump reads, and the report text after a download.
 */
#include "app/retrieval_rules.h"

#include <gtest/gtest.h>

namespace hydrel::app::test {
namespace {

TEST(RetrievalFileName, ReplacesPathCharactersAndAddsTheDataExtension) {
    struct Case {
        const char* recorder;
        const char* offered;
        bool dataFilter;
    };
    // Characters that cannot stand in a path become underscores, and a trailing .HYQ is dropped.
    // The data extension and filter are used only when no other extension remains, so SYSLOG01.TXT
    // and _._up keep their own.
    const Case cases[] = {
        {"AB:1", "AB_1.hyq", true},
        {"DEP01", "DEP01.hyq", true},
        {"AB:1.HYQ", "AB_1.hyq", true},  // the display name's data extension
        {"a/b\\c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.hyq", true},
        {"SYSLOG01.TXT", "SYSLOG01.TXT", false},
        {"../up", "_._up", false},  // ".\_up" reads as an extension
    };
    for (const Case& c : cases) {
        const RetrievalName name = RetrievalFileName(c.recorder);
        EXPECT_EQ(name.name, c.offered) << c.recorder;
        EXPECT_EQ(name.filter == kDataFileFilter, c.dataFilter) << c.recorder;
        // No slash is left in any offered name.
        EXPECT_EQ(name.name.find('/'), std::string::npos);
    }
}

TEST(ComputeDumpRange, FollowsTheAddressRules) {
    constexpr std::uint64_t kCapacity = 4u * 1024 * 1024;
    struct Case {
        std::uint64_t offsetKb, amountKb;
        bool fat;
        std::uint64_t start, end;
    };
    // Without the FAT flag the start lies 0x2A00 past the offset. So offset 0 with 100 KiB gives
    // 10752..113152, and that end rounds down to 112640.
    const Case cases[] = {
        {0, 100, false, 0x2A00, 0x2A00 + 100 * 1024},  // past the FAT, whole kilobytes
        {0, 100, true, 0, 100 * 1024},
        {18, 10, false, 0x2A00 + 18 * 1024, 0x2A00 + 28 * 1024},
        {0, 8192, true, 0, kCapacity},  // held to the capacity
        {4090, 100, true, 4090 * 1024, kCapacity},
    };
    for (const Case& c : cases) {
        const auto range = ComputeDumpRange(c.offsetKb, c.amountKb, c.fat, kCapacity);
        // Stops the case before an empty range is dereferenced.
        ASSERT_TRUE(range) << c.offsetKb;
        EXPECT_EQ(range->start, c.start) << c.offsetKb;
        // The end lands on a whole kilobyte: 0x2A00 + n KiB rounds down.
        EXPECT_EQ(range->end, c.end - c.end % 1024) << c.offsetKb;
        EXPECT_EQ(range->start % 2, 0u);
    }
}

TEST(ComputeDumpRange, ReadsNothingWhenTheEndWouldNotPassTheStart) {
    constexpr std::uint64_t kCapacity = 1024 * 1024;
    // A start at the capacity, and a start inside the last kilobyte, would read a wrapped range.
    EXPECT_FALSE(ComputeDumpRange(1024, 100, true, kCapacity));
    EXPECT_FALSE(ComputeDumpRange(1023, 100, false, kCapacity));
    // A zero amount reads nothing.
    EXPECT_FALSE(ComputeDumpRange(0, 0, true, kCapacity));
    // Huge counts do not overflow into a small range.
    EXPECT_FALSE(ComputeDumpRange(~std::uint64_t{0} / 512, 1, true, kCapacity));
}

TEST(DownloadReport, TextsWithTheCounters) {
    // One file gives the singular text with its path.
    EXPECT_EQ(DownloadReport(1, false, "/d/AB_1.hyq", "/d/AB_1.hyq", 0, 0),
              "Data saved in file:\r/d/AB_1.hyq");
    // With three parts the first name is built from the base with _1 and the last is used as
    // given. Nonzero retries or CRC errors add the warning with both counters.
    EXPECT_EQ(DownloadReport(3, false, "/d/X.hyq", "/d/X_3.hyq", 2, 1),
              "Data saved in files:\r/d/X_1.hyq ...\r/d/X_3.hyq"
              "\r\rWarning: Data re-read from instrument.\rRead retries: 2, CRC errors: 1");
    const std::string failed = DownloadReport(-1, false, "/d/X.hyq", "/d/X.hyq", 3, 3);
    // rfind from position 0 checks that the report starts with this prefix.
    EXPECT_EQ(failed.rfind("/d/X.hyq\rRead data failed.\rRead retries: 3, CRC errors: 3\r\rPlease "
                           "check the serial port connection.",
                           0),
              0u);
    EXPECT_NE(failed.find("\rsuch as a floppy drive."), std::string::npos);
    // A count of -1 with the flag set, or a count of zero, gives no report at all.
    EXPECT_EQ(DownloadReport(-1, true, "/d/X.hyq", "/d/X.hyq", 0, 0), "");
    EXPECT_EQ(DownloadReport(0, false, "/d/X.hyq", "/d/X.hyq", 0, 0), "");
}

}  // namespace
}  // namespace hydrel::app::test
