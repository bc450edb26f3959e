// Edits applied as the planning pages apply them, and every given value the plan does not keep
// reported with its reason; budget warnings for plans that cannot be met.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/plan_budget_warnings.h"
#include "config/plan_fields.h"

namespace hydrel {
namespace {

using namespace plan;
using Edits = std::vector<std::pair<std::string, std::string>>;

// A raw-magnetometer=on edit forces the compass update rate to 1, and the later imm=on edit turns
// raw-magnetometer off but leaves that rate at 1. The plan ends up with the same bytes whether
// both edits come in one EditPlan call or in two calls.
TEST(PlanEdit, OneCommandAndSeveralGiveTheSamePlan) {
    CConfig together;
    ASSERT_EQ(EditPlan(together, Edits{{"raw-magnetometer", "on"}, {"imm", "on"}}).error, "");
    CConfig apart;
    ASSERT_EQ(EditPlan(apart, Edits{{"raw-magnetometer", "on"}}).error, "");
    ASSERT_EQ(EditPlan(apart, Edits{{"imm", "on"}}).error, "");
    EXPECT_EQ(together.Get(kCompassUpdateRate), 1);
    EXPECT_EQ(together.Get(kImmEnabled), 1);
    EXPECT_EQ(together.Get(kRawMagnetometer), 0);
    EXPECT_TRUE(together.Bytes() == apart.Bytes());
}

// Each case must produce exactly one PlanChange. Several cases can be traced from the default 600
// s measurement interval: a diagnostics interval of 0:00 rounds up to one interval (10:00), and a
// compass rate of 9999 or an average interval of 900 is lowered to 600.
TEST(PlanEdit, EveryValueThatIsNotKeptIsReportedWithItsReason) {
    struct Case {
        Edits edits;
        std::string name, given, now, reason;
    };
    const std::vector<Case> cases = {
        {{{"diagnostics-interval", "0:00"}},
         "diagnostics-interval",
         "0:00",
         "10:00",
         "whole measurement intervals"},
        {{{"compass-update-rate", "9999"}},
         "compass-update-rate",
         "9999",
         "600",
         "at least once per measurement"},
        {{{"battery-pack", "other"}, {"battery-capacity", "0"}},
         "battery-capacity",
         "0",
         "1",
         "0.0001 Wh or less"},
        {{{"compass-update-rate", "30"}, {"raw-magnetometer", "on"}},
         "compass-update-rate",
         "30",
         "1",
         "every second while raw-magnetometer=on"},
        {{{"raw-magnetometer", "on"}, {"imm", "on"}},
         "raw-magnetometer",
         "on",
         "off",
         "changed by imm=on"},
        {{{"auto-load", "off"}, {"measurement-load", "50"}},
         "measurement-load",
         "50",
         "52",
         "whole pings"},
        {{{"diagnostics", "off"}, {"average-interval", "900"}},
         "average-interval",
         "900",
         "600",
         "fits in the measurement interval"},
        {{{"diagnostics", "off"}, {"imm", "on"}, {"measurement-interval", "30"}},
         "measurement-interval",
         "30",
         "90",
         "inductive modem needs 60 s"},
    };
    // Each case starts from a fresh default plan, so one case's corrections cannot carry into the
    // next.
    for (const Case& c : cases) {
        CConfig plan;
        const PlanEditOutcome outcome = EditPlan(plan, c.edits);
        ASSERT_EQ(outcome.error, "") << c.name;
        ASSERT_EQ(outcome.changes.size(), 1u) << c.name;
        const PlanChange& change = outcome.changes[0];
        EXPECT_EQ(change.name, c.name);
        EXPECT_EQ(change.given, c.given) << c.name;
        EXPECT_EQ(change.now, c.now) << c.name;
        // The reason only has to contain the expected phrase, so the rest of its wording can
        // change without breaking the test.
        EXPECT_NE(change.reason.find(c.reason), std::string::npos) << change.reason;
    }
}

// The 9999 compass rate would be corrected to the 900 s interval, but the later 300 in the same
// call replaces it, so no change is reported for it. The other values are kept as given.
TEST(PlanEdit, KeptValuesAndRepeatedSettingsAreNotReported) {
    CConfig plan;
    const PlanEditOutcome outcome = EditPlan(plan, Edits{{"measurement-interval", "900"},
                                                         {"compass-update-rate", "9999"},
                                                         {"compass-update-rate", "300"},
                                                         {"assumed-duration", "60"}});
    EXPECT_EQ(outcome.error, "");
    // The streamed name is only evaluated when the expectation fails, that is when there is at
    // least one change, so index 0 exists.
    EXPECT_TRUE(outcome.changes.empty()) << outcome.changes[0].name;
}

TEST(PlanBudgetWarnings, PlanBeyondItsBatteryOrAnyRecorderIsWarnedAbout) {
    CConfig plan;
    // A default plan fits its battery and recorder and gives no warnings.
    EXPECT_TRUE(PlanBudgetWarnings(plan).empty());

    ASSERT_EQ(EditPlan(plan, Edits{{"battery-pack", "other"}, {"battery-capacity", "0"}}).error,
              "");
    const std::vector<std::string> battery = PlanBudgetWarnings(plan);
    ASSERT_EQ(battery.size(), 1u);
    // rfind with position 0 tests that the warning starts with this text. The battery capacity is
    // corrected to 1, so 975 % means the plan needs 9.75 times the capacity, and 30 / 9.75 ≈ 3.08
    // gives about 3.1 days.
    EXPECT_EQ(battery[0].rfind("the plan needs 975 % of the battery capacity: the battery lasts "
                               "about 3.1 of the 30 days planned",
                               0),
              0u)
        << battery[0];

    CConfig busy;
    ASSERT_EQ(EditPlan(busy, Edits{{"diagnostics", "off"},
                                   {"measurement-interval", "1"},
                                   {"assumed-duration", "32768"},
                                   {"battery-pack", "other"},
                                   {"battery-capacity", "1000000"}})
                  .error,
              "");
    // One-second measurements for 90 years outrun every battery and every recorder.
    const std::vector<std::string> warnings = PlanBudgetWarnings(busy);
    // Both the battery warning and the recorder warning are expected, with the recorder warning
    // second.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("MB of recorder memory, more than any recorder holds (65535.9 MB)"),
              std::string::npos)
        << warnings[1];
    EXPECT_EQ(busy.ValidationMessage(), "");  // the level stays as the check computes it
}

}  // namespace
}  // namespace hydrel
