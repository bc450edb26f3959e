// Taking a planned configuration set: the checks against the connected instrument's set.

#include <gtest/gtest.h>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "link/link_test_support.h"
#include "sim/instrument_config.h"

namespace hydrel::link::test {
namespace {

// A link that holds a connected instrument's configuration, and a plan for it.
struct AdoptBench {
    // Builds the simulated instrument's set with the given head frequency and compass option and
    // marks it loaded. The plan starts as a copy with only the measurement interval changed to
    // 900, so a taken plan can be told apart from the old set.
    explicit AdoptBench(std::uint16_t headKhz = 2000, bool compass = true) {
        sim::InstrumentOptions options = QuietInstrument();
        options.frequencyKhz = headKhz;
        options.compass = compass;
        link.Conf() = sim::BuildInstrumentConfig(options, 45000.0);
        link.SetConfigLoaded(true);
        link.SetUserInterface(&ui);
        plan = link.Conf();
        plan.SetMeasurementInterval(900);
    }
    ScriptedUserInterface ui;
    CTsComm link;
    CTsConf plan;
};

TEST(AdoptConfiguration, TakesAMatchingPlan) {
    AdoptBench bench;
    // The second argument is the head frequency in kHz that the plan is meant for; here it matches
    // the 2000 kHz head.
    ASSERT_TRUE(bench.link.AdoptConfiguration(bench.plan, 2000));
    EXPECT_EQ(bench.link.Conf().MeasurementInterval(), 900);
    EXPECT_EQ(bench.link.Conf().User(), bench.plan.User());  // checksum stored in both
    EXPECT_EQ(bench.link.Beams(), 3);
    EXPECT_EQ(bench.link.Cells(), 1);
    EXPECT_TRUE(bench.ui.Messages().empty());
}

TEST(AdoptConfiguration, ReadsAStored200KhzHeadAs190) {
    AdoptBench bench(200);
    // A stored 200 is read as 190. A plan for 190 is taken, and the head record's frequency word
    // then holds 190.
    ASSERT_TRUE(bench.link.AdoptConfiguration(bench.plan, 190));
    EXPECT_EQ(ReadU16(bench.link.Conf().Head().data() + config::head::kFrequency), 190);

    AdoptBench other(200);
    // The same 200 kHz head refuses a plan for 200 and names 190 in its message.
    EXPECT_FALSE(other.link.AdoptConfiguration(other.plan, 200));
    EXPECT_EQ(other.ui.MessageTexts(),
              (std::vector<std::string>{
                  "The instrument head frequency is 190 kHz\rbut the configuration is "
                  "specified for\ra 200 kHz instrument.\r\rPlease check your configuration "
                  "parameters."}));
    // A refusal leaves the held set as it was, so the interval is not 900.
    EXPECT_NE(other.link.Conf().MeasurementInterval(), 900);  // nothing taken
}

TEST(AdoptConfiguration, AnEnuPlanWithoutCompassBecomesXyz) {
    AdoptBench bench(2000, false);
    bench.plan.SetCoordinateSystem(0);
    ASSERT_TRUE(bench.link.AdoptConfiguration(bench.plan, 2000));
    // The plan is changed through its reference as well as the copy that is taken.
    EXPECT_EQ(bench.plan.CoordinateSystem(), 1);
    EXPECT_EQ(bench.link.Conf().CoordinateSystem(), 1);
    EXPECT_EQ(bench.ui.MessageTexts(),
              (std::vector<std::string>{"No compass installed.\rCannot use ENU "
                                        "coordinates.\r\rCoordinate system set to XYZ."}));
}

TEST(AdoptConfiguration, TheEnuNoteIsQuietWithoutErrorMessages) {
    AdoptBench bench(2000, false);
    // With error messages off, the switch to XYZ still happens but nothing is shown.
    bench.link.SetShowErrors(false);
    bench.plan.SetCoordinateSystem(0);
    ASSERT_TRUE(bench.link.AdoptConfiguration(bench.plan, 2000));
    EXPECT_TRUE(bench.ui.Messages().empty());
}

TEST(AdoptConfiguration, RefusesTheHighRateModeWithACompass) {
    AdoptBench bench;
    // T5 of 128 makes the plan high rate, which an instrument with a compass refuses.
    bench.plan.SetT5(128);
    EXPECT_FALSE(bench.link.AdoptConfiguration(bench.plan, 2000));
    EXPECT_EQ(bench.ui.MessageTexts(),
              (std::vector<std::string>{"Compass installed.\rPlease disable high rate mode."}));
}

TEST(AdoptConfiguration, RefusesAProbePlanForAnInstrumentWithoutProbe) {
    AdoptBench bench;
    bench.plan.SetProbeFlag(1);
    EXPECT_FALSE(bench.link.AdoptConfiguration(bench.plan, 2000));
    EXPECT_EQ(bench.ui.MessageTexts(),
              (std::vector<std::string>{
                  "The instrument configuration is does not match the probe type."}));
}

TEST(AdoptConfiguration, WithoutALoadedConfigurationOnlyTakesTheRecord) {
    AdoptBench bench(200);
    // Without a loaded set no check runs: a 200 kHz head, a frequency of 999 and high rate mode
    // all pass, and the record is taken as it is.
    bench.link.SetConfigLoaded(false);
    bench.plan.SetT5(128);
    ASSERT_TRUE(bench.link.AdoptConfiguration(bench.plan, 999));
    EXPECT_EQ(bench.link.Conf().T5(), 128);
}

TEST(AdoptConfiguration, RefusesARecordWithoutItsHeader) {
    AdoptBench bench;
    // Changing byte 1 of the user record makes it refused without any message.
    bench.plan.User()[1] = 0x05;
    EXPECT_FALSE(bench.link.AdoptConfiguration(bench.plan, 2000));
    EXPECT_TRUE(bench.ui.Messages().empty());
}

}  // namespace
}  // namespace hydrel::link::test
