// The readable settings: every value shown can be entered again, and edits follow the rules
// of the planning pages.

#include "config/plan_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/plan_messages.h"

namespace hydrel {
namespace {

using namespace plan;
using Edits = std::vector<std::pair<std::string, std::string>>;

// FindPlanField must return the address of the table entry itself, so the pointer is compared with
// &field rather than the values. Unknown names give nullptr.
TEST(PlanFields, NamesAreUniqueAndEveryFieldIsDescribed) {
    std::set<std::string_view> names;
    for (const PlanField& field : PlanFields()) {
        EXPECT_TRUE(names.insert(field.name).second) << field.name;
        EXPECT_FALSE(field.label.empty()) << field.name;
        EXPECT_FALSE(field.range.empty()) << field.name;
        EXPECT_EQ(FindPlanField(field.name), &field);
    }
    EXPECT_EQ(FindPlanField("no-such-setting"), nullptr);
}

// The Set calls unlock fields that are otherwise locked. A non-empty locked() string means apply
// would refuse, so those fields are skipped. Each remaining field's formatted text must apply
// without error and leave every byte of the plan as it was.
TEST(PlanFields, EveryShownValueEntersAgainUnchanged) {
    CConfig plan;
    plan.Set(kDeploymentName, "ABC");
    plan.Set(kComments, "Test mooring");
    plan.Set(kHardwareMode, 1);  // unlocks the timing counts
    plan.Set(kImmEnabled, 1);    // unlocks the modem settings
    plan.Set(kBatteryPack, 6);   // unlocks the capacity
    plan.Set(kBatteryCapacity, 77.5);
    const CConfig::Image before = plan.Bytes();
    for (const PlanField& field : PlanFields()) {
        if (!field.locked(plan).empty()) continue;
        std::vector<std::string> notices;
        const std::string shown = field.format(plan);
        EXPECT_EQ(field.apply(plan, shown, notices), "") << field.name << " = " << shown;
        EXPECT_EQ(plan.Bytes(), before) << field.name << " = " << shown;
    }
}

// The default 720:00 is 43200 s. "10:30" gives 10 × 60 + 30 = 630 s, and a bare "15" is read as
// minutes, giving 900 s.
TEST(PlanFields, DiagnosticsIntervalInMinutesAndSeconds) {
    CConfig plan;
    const PlanField& field = *FindPlanField("diagnostics-interval");
    EXPECT_EQ(field.format(plan), "720:00");
    std::vector<std::string> notices;
    EXPECT_EQ(field.apply(plan, "10:30", notices), "");
    EXPECT_EQ(plan.Get(kDiagnosticsInterval), 630);
    EXPECT_EQ(field.apply(plan, "15", notices), "");
    EXPECT_EQ(plan.Get(kDiagnosticsInterval), 900);
    // Each malformed or out-of-range text is refused, and none of them changes the stored 900.
    for (const char* bad : {"", "10:", "10:100", "-1:00", "1.5", "12345:00"}) {
        EXPECT_NE(field.apply(plan, bad, notices), "") << bad;
    }
    EXPECT_EQ(plan.Get(kDiagnosticsInterval), 900);
}

// Choosing a named pack stores its code and its fixed capacity, and the capacity field stays
// locked until the pack is other.
TEST(PlanFields, BatteryPackSetsItsCapacityAndOtherUnlocksIt) {
    CConfig plan;
    const Edits lithium{{"battery-pack", "lithium"}};
    EXPECT_EQ(EditPlan(plan, lithium).error, "");
    EXPECT_EQ(plan.Get(kBatteryPack), 4);
    EXPECT_EQ(plan.Get(kBatteryCapacity), 165.0);
    EXPECT_NE(EditPlan(plan, Edits{{"battery-capacity", "200"}}).error, "");
    // The pack also accepts its display label. Edits in one call apply in order, so the pack
    // unlocks the capacity before the capacity value is applied.
    EXPECT_EQ(
        EditPlan(plan, Edits{{"battery-pack", "Other (see Help)"}, {"battery-capacity", "200"}})
            .error,
        "");
    EXPECT_EQ(plan.Get(kBatteryCapacity), 200.0);
    EXPECT_EQ(FindPlanField("battery-pack")->format(plan), "Other (see Help)");
}

// four-hz=on forces both intervals to 1 s, switches diagnostics off and sets T5 to 128. The plan
// still validates afterwards.
TEST(PlanFields, FourHzSetsOneSecondIntervalsAndLocksThem) {
    CConfig plan;
    const PlanEditOutcome outcome = EditPlan(plan, Edits{{"four-hz", "on"}});
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.result, kPlanValid);
    EXPECT_EQ(plan.Get(kMeasurementInterval), 1);
    EXPECT_EQ(plan.Get(kAverageInterval), 1);
    EXPECT_EQ(plan.Get(kDiagnostics), 0);
    EXPECT_EQ(plan.Get(kT5), 128);
    // The locked field refuses the edit with a message that names the controlling setting, and the
    // stored interval stays at 1.
    const PlanEditOutcome locked = EditPlan(plan, Edits{{"measurement-interval", "60"}});
    EXPECT_EQ(locked.error, "measurement-interval is fixed in 4 Hz mode (four-hz=on)");
    EXPECT_EQ(plan.Get(kMeasurementInterval), 1);
}

// Choosing serial-ct stores input 2 as 1 and also sets the serial-CT and output-power flags, with
// a notice. Going back to analog clears both flags.
TEST(PlanFields, SerialCtOnInputTwoPowersTheSensorAndReloadsAsSerialCt) {
    CConfig plan;
    const PlanEditOutcome outcome = EditPlan(plan, Edits{{"input-2", "serial-ct"}});
    EXPECT_EQ(plan.Get(kInput2), 1);
    EXPECT_EQ(plan.Get(kSerialCt), 1);
    EXPECT_EQ(plan.Get(kOutputPower), 1);
    ASSERT_FALSE(outcome.notices.empty());
    EXPECT_EQ(outcome.notices[0], plan_text::kSerialCtSelected);
    EXPECT_EQ(FindPlanField("input-2")->format(plan), "SERIAL CT");
    EditPlan(plan, Edits{{"input-2", "analog"}});
    EXPECT_EQ(plan.Get(kSerialCt), 0);
    EXPECT_EQ(plan.Get(kOutputPower), 0);
}

// Each option turns the other off and reports this as the first notice. Raw magnetometer output
// also forces the compass update rate.
TEST(PlanFields, RawMagnetometerAndInductiveModemExcludeEachOther) {
    CConfig plan;
    EditPlan(plan, Edits{{"imm", "on"}});
    const PlanEditOutcome raw = EditPlan(plan, Edits{{"raw-magnetometer", "on"}});
    EXPECT_EQ(plan.Get(kImmEnabled), 0);
    ASSERT_FALSE(raw.notices.empty());
    EXPECT_EQ(raw.notices[0], plan_text::kRawMagnetometerDisablesImm);
    EXPECT_EQ(plan.Get(kCompassUpdateRate), 1);  // stored as 1 with raw magnetometer output

    const PlanEditOutcome imm = EditPlan(plan, Edits{{"imm", "on"}});
    EXPECT_EQ(plan.Get(kRawMagnetometer), 0);
    ASSERT_FALSE(imm.notices.empty());
    EXPECT_EQ(imm.notices[0], plan_text::kImmDisablesRawMagnetometer);
}

// The load can only be entered with auto-load off. Entering 50 is turned into 12 pings, which are
// stored back as a 52 load. 101 is refused.
TEST(PlanFields, LoadIsEnteredOnlyWithoutAutomaticLoad) {
    CConfig plan;
    EXPECT_EQ(EditPlan(plan, Edits{{"measurement-load", "50"}}).error,
              "measurement-load follows the average interval while auto-load=on");
    EXPECT_EQ(EditPlan(plan, Edits{{"auto-load", "off"}, {"measurement-load", "50"}}).error, "");
    EXPECT_EQ(plan.Get(kPings), 12);
    EXPECT_EQ(plan.Get(kMeasurementLoad), 52);
    EXPECT_NE(EditPlan(plan, Edits{{"measurement-load", "101"}}).error, "");
}

// The average interval of 90 is lowered to the 60 s measurement interval, and the derived
// continuous-profile flag already reflects this when the same EditPlan call returns.
TEST(PlanFields, CorrectionsReachTheDerivedTimingAtOnce) {
    CConfig plan;
    const PlanEditOutcome outcome = EditPlan(
        plan,
        Edits{{"diagnostics", "off"}, {"measurement-interval", "60"}, {"average-interval", "90"}});
    EXPECT_EQ(outcome.result, kPlanValid);
    EXPECT_EQ(plan.Get(kAverageInterval), 60);
    EXPECT_EQ(plan.Get(kProfileContinuous), 1);
}

// The bad values include a comma decimal, nan, a non-existent date, a one-digit seconds part, an
// unknown word and values out of range. Each must be refused before anything is written, so the
// image matches its state before the edit.
TEST(PlanFields, ValuesAreCheckedBeforeTheyAreStored) {
    struct Case {
        const char* name;
        const char* value;
    };
    for (const Case c :
         {Case{"measurement-interval", "0"}, Case{"measurement-interval", "1e3"},
          Case{"blanking", "0,5"}, Case{"blanking", "nan"}, Case{"sound-speed-mode", "estimated"},
          Case{"name", "TOOLONG"}, Case{"name", "A B"}, Case{"start-time", "2024-02-30 10:00"},
          Case{"start-time", "2024-01-01 10:00:5"}, Case{"four-hz", "maybe"},
          Case{"salinity", "-1"}, Case{"assumed-duration", "40000"}}) {
        CConfig plan;
        const CConfig::Image before = plan.Bytes();
        EXPECT_NE(EditPlan(plan, Edits{{c.name, c.value}}).error, "") << c.name << '=' << c.value;
        EXPECT_EQ(plan.Bytes(), before) << c.name << '=' << c.value;
    }
}

// The ISO "T" separator is accepted on input, and the value is shown with a space and seconds.
TEST(PlanFields, StartTimeInLocalCalendarForm) {
    CConfig plan;
    EXPECT_EQ(EditPlan(plan, Edits{{"start-time", "2025-03-01T12:30"}}).error, "");
    EXPECT_EQ(FindPlanField("start-time")->format(plan), "2025-03-01 12:30:00");
    // An OLE date counts days, with the time as the fraction: 12:30 is 12.5 / 24 ≈ 0.520833 of a
    // day.
    EXPECT_NEAR(plan.Get(kDeploymentStart), 45717.520833, 1e-6);  // OLE date
}

}  // namespace
}  // namespace hydrel
