/*
 * Checks the helpers behind the plan editing pages: the diagnostics interval text field, the
 * decision taken when a page is left, entry parsing with its range messages, and the copying
 * between a CConfig and the page value structs. Values come from LoadStandardPage or
 * LoadModemPage. They are changed through ChooseInput2, TickFourHz or ApplyStandardEnableRules,
 * then written back with the matching Store call.
 */
#include "config/plan_pages.h"

#include <gtest/gtest.h>

#include "config/plan_messages.h"

namespace hydrel {
namespace {

using namespace plan;

TEST(PlanPages, DiagnosticsIntervalFieldByPosition) {
    // The field is minutes:seconds, with the minutes right-aligned in four places: 43200 s is 720
    // minutes, 630 s is 10 minutes 30.
    EXPECT_EQ(FormatDiagnosticsField(43200), " 720:00");
    EXPECT_EQ(FormatDiagnosticsField(630), "  10:30");
    const struct {
        const char* text;
        long long seconds;
    } cases[] = {{"  10:30", 630}, {" 720:00", 43200}, {"  00:00", 0}, {"9999:99", 600039},
                 {"    :  ", 0},   {"1 0 :3 ", 63},    {"", 0},        {"  10", 600}};
    // Parsing goes by position around the colon. Seconds are not limited to 59, so 9999:99 is
    // 599940 + 99 = 600039. Blanks count as zero. Each part is read up to its first gap, so "1 0
    // :3 " is 60 + 3 = 63. Text with no colon is taken as minutes, so "  10" is 600.
    for (const auto& c : cases) EXPECT_EQ(ParseDiagnosticsField(c.text), c.seconds) << c.text;
}

TEST(PlanPages, LeavingAPage) {
    const struct {
        int result;
        bool closing, shown, stays;
    } cases[] = {
        {kPlanValid, false, false, false},   {kPlanValid, true, false, false},
        {kPlanWarning, false, false, false}, {kPlanWarning, true, true, false},
        {kPlanError, false, true, true},     {kPlanError, true, true, true},
    };
    // A valid plan never shows a message or holds the page. A warning is shown only when the page
    // is closing and never holds it. An error is always shown and always keeps the page open.
    for (const auto& c : cases) {
        const PageLeaveDecision d = DecidePageLeave(c.result, c.closing);
        EXPECT_EQ(d.showMessage, c.shown) << c.result << c.closing;
        EXPECT_EQ(d.stay, c.stays) << c.result << c.closing;
    }
}

TEST(PlanPages, EntriesOutOfRangeAreRefusedWithTheFrameworksWords) {
    // Whole entries are trimmed of surrounding blanks and the bounds are inclusive. A value
    // outside them gets the framework's range sentence, and a fractional entry is refused.
    EXPECT_EQ(ReadWholeEntry(" 600 ", 1, 65535).value, 600);
    EXPECT_TRUE(ReadWholeEntry("600", 1, 65535).error.empty());
    EXPECT_EQ(ReadWholeEntry("0", 1, 65535).error, "Please enter an integer between 1 and 65535.");
    EXPECT_EQ(ReadWholeEntry("70000", 1, 65535).error,
              "Please enter an integer between 1 and 65535.");
    EXPECT_FALSE(ReadWholeEntry("1.5", 1, 65535).error.empty());
    // For numbers a comma is not a decimal mark, and "nan" is refused with the plain sentence.
    // Only a parsable number outside the bounds gets the range sentence.
    EXPECT_EQ(ReadNumberEntry("0.5", -1, 1).value, 0.5);
    EXPECT_EQ(ReadNumberEntry("1,5", 0, 9).error, "Please enter a number.");
    EXPECT_EQ(ReadNumberEntry("nan", 0, 9).error, "Please enter a number.");
    EXPECT_EQ(ReadNumberEntry("10", 0, 9).error, "Please enter a number between 0 and 9.");
}

TEST(PlanPages, SerialCtIsStoredWithItsFlagAndLoadedBack) {
    CConfig plan;
    StandardPageValues values = LoadStandardPage(plan);
    // Choosing the serial CT returns its notice and switches output power on. Storing writes 1
    // into kInput2 together with the kSerialCt flag, and loading maps that pair back to
    // kInput2SerialCt.
    const auto notice = ChooseInput2(values, kInput2SerialCt);
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, plan_text::kSerialCtSelected);
    EXPECT_TRUE(values.outputPower);
    StoreStandardPage(values, plan);
    EXPECT_EQ(plan.Get(kInput2), 1);
    EXPECT_TRUE(plan.IsOn(kSerialCt));
    EXPECT_EQ(LoadStandardPage(plan).input2, kInput2SerialCt);
    // Choosing plain input 1 gives no notice and switches output power off again.
    EXPECT_FALSE(ChooseInput2(values, 1));
    EXPECT_FALSE(values.outputPower);
}

TEST(PlanPages, RawMagnetometerShowsTheCompassAtOneSecondAndTheModemOff) {
    CConfig plan;
    // With the raw magnetometer on, the standard page shows a compass rate of 1 although 600 is
    // stored, and the modem page shows the modem off.
    plan.Set(kImmEnabled, 1);
    plan.Set(kCompassUpdateRate, 600);
    plan.Set(kRawMagnetometer, 1);
    EXPECT_EQ(LoadStandardPage(plan).compassUpdateRate, 1);
    EXPECT_FALSE(LoadModemPage(plan).enabled);
    // Storing the modem page as loaded writes that off state into kImmEnabled.
    StoreModemPage(LoadModemPage(plan), plan);
    EXPECT_FALSE(plan.IsOn(kImmEnabled));
}

TEST(PlanPages, BatteryRuleAndFourHz) {
    CConfig plan;
    StandardPageValues values = LoadStandardPage(plan);
    // The alkaline pack disables the capacity field and leaves the capacity at 50.
    values.batteryPack = 0;  // Alkaline
    EXPECT_FALSE(ApplyStandardEnableRules(values, plan).capacity);
    EXPECT_EQ(values.batteryCapacity, 50.0);
    values.fourHz = true;
    values.diagnostics = true;
    // TickFourHz forces both intervals to 1 s and clears the diagnostics choice.
    TickFourHz(values);
    EXPECT_EQ(values.measurementInterval, 1);
    EXPECT_EQ(values.averageInterval, 1);
    EXPECT_FALSE(values.diagnostics);
    // The enable rules then lock the interval fields and the diagnostics box.
    const StandardPageEnables e = ApplyStandardEnableRules(values, plan);
    EXPECT_FALSE(e.intervals);
    EXPECT_FALSE(e.diagnosticsBox);
}

}  // namespace
}  // namespace hydrel
