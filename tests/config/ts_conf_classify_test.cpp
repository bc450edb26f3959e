/*
 * Runs CTsConf's instrument classification over a table of hardware and head serial pairs. Loading
 * the hardware record and then the head record sets Type(), and Classify() must give the same
 * answer from the held records. Rows are listed in rule order, so a serial that fits an earlier
 * rule is decided there before any later rule. A second suite checks the cell count that
 * classification gives to Flowa heads.
 */
#include <gtest/gtest.h>

#include "config/ts_conf.h"
#include "config/ts_conf_test_util.h"

namespace hydrel {
namespace {

// One table row: the serials that MakeHardware and MakeHead write into their records, and the type
// expected from them.
struct ClassifyCase {
    std::string_view serial;
    std::string_view head_serial;
    InstrumentType type;
};

class TsConfClassify : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(TsConfClassify, TypeFromSerials) {
    const ClassifyCase& c = GetParam();
    CTsConf conf;
    // Microla is set first so that, for the rows not expecting Microla, a matching result shows
    // that the loads replaced the type.
    conf.SetType(InstrumentType::Microla);
    ASSERT_TRUE(conf.LoadHardware(test::MakeHardware(c.serial)));
    ASSERT_TRUE(conf.LoadHead(test::MakeHead(c.head_serial)));
    EXPECT_EQ(conf.Type(), c.type);
    // Classify must agree with the type stored while loading.
    EXPECT_EQ(conf.Classify(), c.type);
}

using T = InstrumentType;

// A HYQ logger with a head that no rule names (WAX1) or no head at all ends at Hydrel, and so do
// two empty serials. A tracking-pattern head still gives Wavo even behind a HYQ logger.
INSTANTIATE_TEST_SUITE_P(
    Rules, TsConfClassify,
    ::testing::Values(
        // 1. Tracking pattern, hardware first, then head; wins over every later rule.
        ClassifyCase{"N1234567", "CAK001", T::Wavo}, ClassifyCase{"SWVN1", "N5", T::Wavo},
        ClassifyCase{"XM-Quill", "AAK", T::Wavo}, ClassifyCase{"HYQ1234", "AAM-Quill", T::Wavo},
        ClassifyCase{"NA123", "AAK", T::Hydrel},
        // 2-4.
        ClassifyCase{"SWV0001", "AAK", T::Swivo}, ClassifyCase{"MCQ0001", "", T::Microla},
        ClassifyCase{"MCR0001", "", T::Microla}, ClassifyCase{"JFW0001", "WAK", T::Cirrova},
        // 5. HYQ loggers by head serial, in order.
        ClassifyCase{"HYQ1234", "SMQ1", T::Cirrova}, ClassifyCase{"HYQ1234", "SMH1", T::Cirrova},
        ClassifyCase{"HYQ1234", "SMV1", T::Cirrova}, ClassifyCase{"HYQ1234", "SNV1", T::Cirrova},
        ClassifyCase{"HYQ1234", "EQP1", T::Cirrova}, ClassifyCase{"HYQ1234", "AAK1", T::Hydrel},
        ClassifyCase{"HYQ1234", "SAK1", T::Hydrel}, ClassifyCase{"HYQ1234", "SML1", T::Hydrel},
        ClassifyCase{"HYQ1234", "EAZ1", T::Cirrova}, ClassifyCase{"HYQ1234", "EAQ1", T::Flowa},
        ClassifyCase{"HYQ1234", "E3X1", T::Flowa}, ClassifyCase{"HYQ1234", "EAV1", T::Flowa},
        ClassifyCase{"HYQ1234", "SAX1", T::Flowa}, ClassifyCase{"HYQ1234", "WAX1", T::Hydrel},
        ClassifyCase{"HYQ1234", "", T::Hydrel},
        // 6-8.
        ClassifyCase{"TQX0001", "AAK", T::Wavo}, ClassifyCase{"GDM0001", "WAK", T::Wavo},
        ClassifyCase{"GDM0001", "AAK", T::Longra}, ClassifyCase{"GDN0001", "WAK", T::Longra},
        ClassifyCase{"VX9SRW01", "AAK", T::Wavo}, ClassifyCase{"VX9SR001", "WAK", T::Cirrova},
        // 9. By head serial alone.
        ClassifyCase{"ABC0001", "WAK", T::Wavo}, ClassifyCase{"ABC0001", "CAK", T::Longra},
        ClassifyCase{"ABC0001", "AAK", T::Hydrel}, ClassifyCase{"", "", T::Hydrel}));

struct FlowaCellsCase {
    std::string_view head_serial;
    std::uint16_t cells;
};

class TsConfFlowaCells : public ::testing::TestWithParam<FlowaCellsCase> {};

// Classification to Flowa overwrites the 7 cells set before loading with 1 or 3, depending on the
// head serial.
TEST_P(TsConfFlowaCells, ClassifySetsCells) {
    CTsConf conf;
    conf.SetUserDefaults(InstrumentType::Hydrel, 45000.0);
    conf.SetCells(7);
    ASSERT_TRUE(conf.LoadHardware(test::MakeHardware("HYQ1234")));
    ASSERT_TRUE(conf.LoadHead(test::MakeHead(GetParam().head_serial)));
    ASSERT_EQ(conf.Type(), InstrumentType::Flowa);
    EXPECT_EQ(conf.Cells(), GetParam().cells);
}

// Only EAV1 gives one cell; the other Flowa heads give three.
INSTANTIATE_TEST_SUITE_P(Heads, TsConfFlowaCells,
                         ::testing::Values(FlowaCellsCase{"EAV1", 1}, FlowaCellsCase{"E3V1", 3},
                                           FlowaCellsCase{"EAQ1", 3}, FlowaCellsCase{"SAV1", 3},
                                           FlowaCellsCase{"SAX1", 3}));

// A HYQ logger with an AAK1 head classifies as Hydrel, and the 7 cells stay as set.
TEST(TsConfClassify, OtherTypesLeaveTheCellsAlone) {
    CTsConf conf;
    conf.SetCells(7);
    ASSERT_TRUE(conf.LoadHardware(test::MakeHardware("HYQ1234")));
    ASSERT_TRUE(conf.LoadHead(test::MakeHead("AAK1")));
    EXPECT_EQ(conf.Cells(), 7);
}

}  // namespace
}  // namespace hydrel
