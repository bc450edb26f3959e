/*
 * Checks how a path maps to an instrument type by its extension. Also checks how AcceptRecordSize
 * judges a record's length from its id and size word, where a length of 0 means the record is
 * rejected.
 */
#include "files/ts_file_type.h"

#include <gtest/gtest.h>

#include "files/ts_file_record_size.h"
#include "ts_file_test_util.h"

namespace hydrel {
namespace {

TEST(TsFileType, ExtensionsInTheirOrder) {
    struct Case {
        const char* path;
        std::optional<InstrumentType> type;
    };
    const Case cases[] = {
        {"C:/Data/DATA.HYQ", InstrumentType::Hydrel},
        {"x.hyq.prf", InstrumentType::Hydrel},  // .hyq is tested first
        {"/d/a.prf", InstrumentType::Cirrova},
        {"a.swv", InstrumentType::Swivo},
        {"a.mcq", InstrumentType::Microla},
        {"a.ZKT", InstrumentType::Flowa},
        {"a.lgp", InstrumentType::Longra},
        {"a.tqx", InstrumentType::Wavo},
        {"/runs.hyq/data.bin", InstrumentType::Hydrel},  // anywhere in the path
        {"a.dat", std::nullopt},
        {"", std::nullopt},
    };
    // Matching ignores case, as DATA.HYQ and a.ZKT show.
    for (const Case& c : cases) EXPECT_EQ(TypeFromPath(c.path), c.type) << c.path;
    bool wpb = false;
    // The upper-case .WPB name maps to Wavo and also sets the flag.
    EXPECT_EQ(TypeFromPath("b.WPB", &wpb), InstrumentType::Wavo);
    EXPECT_TRUE(wpb);
}

TEST(TsFileRecordSize, SizeWordsThatWouldStallOrOverreadAreDamage) {
    const ReaderGeometry noUser{3, 1, false};
    for (std::uint8_t id : {std::uint8_t{0x07}, std::uint8_t{0x0F}, std::uint8_t{0xAE}}) {
        // The size word counts 2-byte words. Sizes of 0 to 2 words could stall the reader, and
        // 25601 or 65535 words reach far past the 16-byte buffer.
        for (std::uint16_t words : {0, 1, 2, 25601, 65535}) {
            std::uint8_t r[16] = {0xA5, id};
            WriteU16(r + 2, words);
            EXPECT_EQ(AcceptRecordSize(r, sizeof r, noUser).length, 0u)
                << int(id) << " size word " << words;
        }
    }
    std::uint8_t annotation[16] = {0xA5, 0x0F};
    WriteU16(annotation + 2, 8);
    // 8 words give 16 bytes, exactly the buffer's size, so the record is accepted.
    EXPECT_EQ(AcceptRecordSize(annotation, sizeof annotation, noUser).length, 16u);
}

TEST(TsFileRecordSize, VelocityRecordsFollowTheConfigurationWhenItIsThere) {
    const test::Bytes v = test::VelocityRecord(test::At(0));
    // The record's size word of 21 gives 42 bytes. With the user configuration present, that
    // length matches three beams but not two.
    EXPECT_EQ(AcceptRecordSize(v.data(), v.size(), {3, 1, true}).length, 42u);
    EXPECT_EQ(AcceptRecordSize(v.data(), v.size(), {2, 1, true}).length, 0u);
    // Without the user configuration the record's size gives its beams.
    const AcceptedRecord free = AcceptRecordSize(v.data(), v.size(), {2, 1, false});
    EXPECT_EQ(free.length, 42u);
    EXPECT_EQ(free.beams, 3);
    // A sensor record of 16 words is 32 bytes, and one of 8 words is 16 bytes. A size of 9 words
    // is expected to be rejected, as is the unknown id 0x77.
    std::uint8_t sensor[4] = {0xA5, 0x02, 16, 0};
    EXPECT_EQ(AcceptRecordSize(sensor, 4, {}).length, 32u);
    sensor[2] = 8;
    EXPECT_EQ(AcceptRecordSize(sensor, 4, {}).length, 16u);
    sensor[2] = 9;
    EXPECT_EQ(AcceptRecordSize(sensor, 4, {}).length, 0u);
    const std::uint8_t unknown[4] = {0xA5, 0x77, 21, 0};
    EXPECT_EQ(AcceptRecordSize(unknown, 4, {}).length, 0u);
}

}  // namespace
}  // namespace hydrel
