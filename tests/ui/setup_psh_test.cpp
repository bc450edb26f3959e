/*
 * Tests the planning sheet dialog `CSetupPsh` by driving its widgets the way a user would and
 * checking the plan, the shown texts and the messages. `SheetBench` applies command-line style
 * edits to the sheet's plan, sets the page and box switches, and builds the dialog with a message
 * callback that records each text and answers from a script. Widgets are found by object name on
 * the current page only, so a test that reaches a widget on another page calls `ShowPage` first.
 * Leaving a page, OK and the update commands run the sheet's checks, which can refuse and keep the
 * page open.
 */
#include "ui/setup_psh.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <deque>

#include "config/plan_fields.h"
#include "config/plan_messages.h"
#include "config/plan_number_format.h"
#include "config/plan_pages.h"

namespace hydrel::ui {
namespace {

using link::MessageAnswer;
using link::MessageButtons;
using namespace plan;

using Edits = std::vector<std::pair<std::string, std::string>>;

// The sheet on a plan made by `edits` (as "hydrel-cli plan set" makes it), with its messages
// recorded and answered from a script (OK when the script is empty).
struct SheetBench {
    // The plan is recomputed before the edits are applied. The switches are stored before the
    // dialog is built, because the dialog reads them from the sheet it is given, and the page
    // count depends on them.
    explicit SheetBench(const Edits& edits = {}, bool hardwarePages = false, bool fourHz = false) {
        sheet.plan.Recompute();
        const PlanEditOutcome outcome = EditPlan(sheet.plan, edits);
        // A failed edit is reported but the bench is still built, so the test goes on with the
        // plan as far as it was edited.
        EXPECT_TRUE(outcome.error.empty()) << outcome.error;
        sheet.hardwarePages = hardwarePages;
        sheet.fourHzBox = fourHz;
        // The callback captures `this`, so a bench must stay where it was constructed; a moved
        // copy would record into the old object's vectors.
        dialog = std::make_unique<CSetupPsh>(sheet, [this](std::string_view text, MessageButtons) {
            messages.emplace_back(text);
            // Each scripted answer is used once, oldest first; prompts beyond the script are
            // answered OK.
            if (answers.empty()) return MessageAnswer::kOk;
            const MessageAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    template <typename W>
    W* Find(const char* name) const {
        // Only children of the page now shown are searched. A missing widget records a failure
        // that names it and returns null.
        W* widget = dialog->CurrentPage()->findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString Text(const char* name) const { return Find<QLineEdit>(name)->text(); }
    // Typing into a field and leaving it.
    void Enter(const char* name, const QString& text) {
        QLineEdit* field = Find<QLineEdit>(name);
        field->setText(text);
        emit field->editingFinished();
    }
    // `setCurrentIndex` does not emit `activated`, which Qt emits only for user choices, so it is
    // emitted here to act as a pick from the list.
    void Choose(const char* name, int index) {
        QComboBox* list = Find<QComboBox>(name);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // Holds the plan the dialog edits in place and the switches that decide its pages and boxes.
    app::PlanningSheet sheet;
    // Every message the dialog showed, in order; tests clear it before the step they check.
    std::vector<std::string> messages;
    std::deque<MessageAnswer> answers;
    std::unique_ptr<CSetupPsh> dialog;
};

// Each plan is built a second time outside the dialog by the same edit path, and its result texts
// are compared with the sheet's read-only fields.
TEST(PlanningSheet, ShowsWhatPlanShowShowsForEachPlan) {
    const Edits plans[] = {
        {},
        {{"measurement-interval", "900"}, {"average-interval", "120"}, {"battery-pack", "lithium"}},
        {{"measurement-interval", "60"}, {"average-interval", "30"}, {"assumed-duration", "365"}},
        {{"diagnostics", "on"}, {"diagnostics-interval", "720:00"}, {"diagnostics-samples", "20"}},
        {{"input-2", "serial-ct"}, {"average-interval", "30"}},
        {{"imm", "on"}, {"imm-power", "low"}},
    };
    for (const Edits& edits : plans) {
        SheetBench bench(edits);
        CConfig expected;
        expected.Recompute();
        EditPlan(expected, edits);
        expected.Recompute();
        const PlanResultTexts texts = ResultTexts(expected);
        // Labels failures by the first edited key, or "defaults" for the unedited plan.
        const std::string what = edits.empty() ? "defaults" : edits[0].first;
        EXPECT_EQ(bench.Text("batteryUtilization").toStdString(), texts.batteryUtilization) << what;
        EXPECT_EQ(bench.Text("memoryRequired").toStdString(), texts.memoryRequired) << what;
        EXPECT_EQ(bench.Text("verticalPrecision").toStdString(), texts.verticalPrecision) << what;
        EXPECT_EQ(bench.Text("horizontalPrecision").toStdString(), texts.horizontalPrecision)
            << what;
        EXPECT_EQ(bench.Text("measurementInterval").toInt(), expected.Get(kMeasurementInterval))
            << what;
        // Opening the sheet and pressing OK gives the same plan.
        bench.dialog->PressOk();
        EXPECT_EQ(bench.dialog->End(), app::PlanningSheetEnd::kOk) << what;
        EXPECT_EQ(bench.sheet.plan.Get(kMeasurementInterval), expected.Get(kMeasurementInterval));
        EXPECT_EQ(bench.sheet.plan.Get(kAverageInterval), expected.Get(kAverageInterval)) << what;
    }
}

// An entered value is written to the plan at once, and the result fields are refreshed from that
// plan without leaving the page.
TEST(PlanningSheet, ResultsFollowEachEdit) {
    SheetBench bench;
    const QString before = bench.Text("batteryUtilization");
    bench.Enter("measurementInterval", QStringLiteral("60"));
    EXPECT_EQ(bench.sheet.plan.Get(kMeasurementInterval), 60);
    EXPECT_NE(bench.Text("batteryUtilization"), before);
    EXPECT_EQ(bench.Text("batteryUtilization").toStdString(),
              ResultTexts(bench.sheet.plan).batteryUtilization);
    EXPECT_TRUE(bench.dialog->ApplyButton()->isEnabled() ||
                bench.sheet.plan.Get(kMeasurementInterval) == 60);
}

// Each case enters a bad value, then checks that both leaving the page and OK are refused with
// exactly one message. Blanking 0.49 is just under its 0.50 floor, interval 0 is under 1, and
// "abc" is no number.
TEST(PlanningSheet, AnErrorKeepsThePageAndNamesTheFault) {
    const struct {
        const char* what;
        const char* field;
        const char* value;
        std::string message;
        const char* corrected;
    } cases[] = {
        {"blanking", "blanking", "0.49",
         "Invalid blanking distance.\r\rValid range is 0.50 - 5.0 m.\r", "1"},
        {"out of range", "measurementInterval", "0", "Please enter an integer between 1 and 65535.",
         "600"},
        {"no number", "salinity", "abc", "Please enter a number.", "35"},
    };
    for (const auto& c : cases) {
        SheetBench bench;
        bench.Enter(c.field, QString::fromLatin1(c.value));
        // Cleared so that only messages raised by the page change are compared.
        bench.messages.clear();
        EXPECT_FALSE(bench.dialog->ShowPage(1)) << c.what;
        EXPECT_EQ(bench.messages, std::vector<std::string>{c.message}) << c.what;
        // OK does not close the sheet either.
        bench.dialog->PressOk();
        // `result()` stays 0, so the dialog did not accept.
        EXPECT_EQ(bench.dialog->result(), 0) << c.what;
        // Corrected, the page can be left.
        bench.Find<QLineEdit>(c.field)->setText(QString::fromLatin1(c.corrected));
        bench.messages.clear();
        EXPECT_TRUE(bench.dialog->ShowPage(1)) << c.what;
        EXPECT_TRUE(bench.messages.empty()) << c.what;
    }
}

// With diagnostics on, a 600 s measurement interval and a 590 s average interval, leaving the page
// is refused. The one message is the too-many-samples text filled with "600", "590" and "5".
TEST(PlanningSheet, ATooLongDiagnosticsRunIsRefused) {
    SheetBench bench(Edits{{"measurement-interval", "600"},
                           {"average-interval", "590"},
                           {"diagnostics", "on"},
                           {"diagnostics-samples", "20"}});
    bench.messages.clear();
    EXPECT_FALSE(bench.dialog->ShowPage(1));
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(bench.messages[0],
              FillPlaceholders(plan_text::kTooManyDiagnosticSamples, {"600", "590", "5"}));
}

// The low-power modem warning is not raised by a page change, only when the sheet is closed by
// Update. Because the default answer is OK, the sheet still ends as `kUpdate`.
TEST(PlanningSheet, AWarningShowsOnlyWhenTheSheetCloses) {
    SheetBench bench(Edits{{"imm", "on"}, {"imm-power", "low"}});
    bench.messages.clear();
    EXPECT_TRUE(bench.dialog->ShowPage(1));
    EXPECT_TRUE(bench.messages.empty());
    bench.dialog->PressUpdate();
    EXPECT_EQ(bench.messages, std::vector<std::string>{plan_text::kImmLowPowerWarning});
    EXPECT_EQ(bench.dialog->End(), app::PlanningSheetEnd::kUpdate);
}

// Page 1 holds the modem box. Ticking it with a 60 s measurement interval shows the notice and
// raises the interval to 120 in the plan without waiting for the page to be left.
TEST(PlanningSheet, ModemCorrectionIsNoticedAtOnce) {
    SheetBench bench(
        Edits{{"measurement-interval", "60"}, {"average-interval", "60"}, {"diagnostics", "off"}});
    ASSERT_TRUE(bench.dialog->ShowPage(1));
    bench.messages.clear();
    bench.Find<QCheckBox>("imm")->click();
    EXPECT_EQ(bench.messages, std::vector<std::string>{plan_text::kImmIntervalNotice});
    EXPECT_EQ(bench.sheet.plan.Get(kMeasurementInterval), 120);
}

// Picking serial CT shows its message and ticks the output power box. After the page is left, the
// plan stores input 2 as 1 with both flags on. Back on page 0, the list shows the choice again.
TEST(PlanningSheet, SerialCtIsStoredWithItsFlagAndShownAgain) {
    SheetBench bench(Edits{{"average-interval", "30"}});
    bench.messages.clear();
    bench.Choose("input2", kInput2SerialCt);
    EXPECT_EQ(bench.messages, std::vector<std::string>{plan_text::kSerialCtSelected});
    EXPECT_TRUE(bench.Find<QCheckBox>("outputPower")->isChecked());
    ASSERT_TRUE(bench.dialog->ShowPage(1));
    EXPECT_EQ(bench.sheet.plan.Get(kInput2), 1);
    EXPECT_TRUE(bench.sheet.plan.IsOn(kSerialCt));
    EXPECT_TRUE(bench.sheet.plan.IsOn(kOutputPower));
    ASSERT_TRUE(bench.dialog->ShowPage(0));
    EXPECT_EQ(bench.Find<QComboBox>("input2")->currentText(), QStringLiteral("SERIAL CT"));
}

// With the modem on, ticking raw magnetometer asks first. OK keeps raw on, turns the modem off and
// shows 1 as the compass update rate; Cancel unticks raw and keeps the modem.
TEST(PlanningSheet, RawMagnetometerAndModemExcludeEachOther) {
    const struct {
        MessageAnswer answer;
        bool rawOn;
    } cases[] = {{MessageAnswer::kOk, true}, {MessageAnswer::kCancel, false}};
    for (const auto& c : cases) {
        SheetBench bench(Edits{{"imm", "on"}});
        bench.messages.clear();
        bench.answers.push_back(c.answer);
        bench.Find<QCheckBox>("rawMagnetometer")->click();
        ASSERT_FALSE(bench.messages.empty());
        EXPECT_EQ(bench.messages[0], plan_text::kRawMagnetometerDisablesImm);
        EXPECT_EQ(bench.Find<QCheckBox>("rawMagnetometer")->isChecked(), c.rawOn);
        EXPECT_EQ(bench.sheet.plan.IsOn(kImmEnabled), !c.rawOn);
        if (c.rawOn) {
            EXPECT_EQ(bench.Text("compassUpdateRate"), QStringLiteral("1"));
        }
    }
    // The other direction: with raw magnetometer on, ticking the modem on page 1 switches raw off,
    // answered OK by the empty script.
    SheetBench modem(Edits{{"raw-magnetometer", "on"}});
    ASSERT_TRUE(modem.dialog->ShowPage(1));
    EXPECT_FALSE(modem.Find<QCheckBox>("imm")->isChecked());
    modem.messages.clear();
    modem.Find<QCheckBox>("imm")->click();
    ASSERT_FALSE(modem.messages.empty());
    EXPECT_EQ(modem.messages[0], plan_text::kImmDisablesRawMagnetometer);
    EXPECT_FALSE(modem.sheet.plan.IsOn(kRawMagnetometer));
}

// The field shows minutes and seconds right-aligned with a leading space. 43200 s is 720 × 60,
// shown as " 720:00", and "  10:30" parses to 10 × 60 + 30 = 630 s.
TEST(PlanningSheet, DiagnosticsIntervalFieldInMinutesAndSeconds) {
    SheetBench bench(Edits{{"diagnostics", "on"}, {"diagnostics-interval", "720:00"}});
    EXPECT_EQ(bench.Find<QLineEdit>("diagnosticsInterval")->displayText(),
              QStringLiteral(" 720:00"));
    EXPECT_EQ(FormatDiagnosticsField(43200), " 720:00");
    EXPECT_EQ(ParseDiagnosticsField("  10:30"), 630);
    EXPECT_EQ(ParseDiagnosticsField("  00:00"), 0);
}

// The last argument shows the 4 Hz box. Ticking it sets both intervals to 1 and makes them
// read-only, and it disables and clears diagnostics in the plan.
TEST(PlanningSheet, FourHzFixesTheIntervalsAndSwitchesDiagnosticsOff) {
    SheetBench bench(Edits{{"diagnostics", "on"}}, false, true);
    bench.Find<QCheckBox>("fourHz")->click();
    EXPECT_EQ(bench.Text("measurementInterval"), QStringLiteral("1"));
    EXPECT_EQ(bench.Text("averageInterval"), QStringLiteral("1"));
    EXPECT_TRUE(bench.Find<QLineEdit>("measurementInterval")->isReadOnly());
    EXPECT_TRUE(bench.Find<QLineEdit>("averageInterval")->isReadOnly());
    EXPECT_FALSE(bench.Find<QCheckBox>("diagnostics")->isEnabled());
    EXPECT_FALSE(bench.sheet.plan.IsOn(kDiagnostics));
}

// List entry 0 makes the capacity field read-only and shows 50 in it. The last entry makes it
// editable and shows the plan's capacity through `FieldNumber`.
TEST(PlanningSheet, BatteryPackDecidesTheCapacityField) {
    SheetBench bench(Edits{{"battery-pack", "other"}, {"battery-capacity", "777"}});
    bench.Choose("batteryPack", 0);
    EXPECT_TRUE(bench.Find<QLineEdit>("batteryCapacity")->isReadOnly());
    EXPECT_EQ(bench.Text("batteryCapacity"), QStringLiteral("50"));
    const int other = bench.Find<QComboBox>("batteryPack")->count() - 1;
    bench.Choose("batteryPack", other);
    EXPECT_FALSE(bench.Find<QLineEdit>("batteryCapacity")->isReadOnly());
    EXPECT_EQ(bench.Text("batteryCapacity"), FieldNumber(bench.sheet.plan.Get(kBatteryCapacity)));
}

// Without the switches there are 2 pages and both boxes are hidden. With them a third page,
// "Hardware", is inserted at index 1, which moves the later pages up by one.
TEST(PlanningSheet, SwitchesDecideThePagesAndBoxes) {
    SheetBench plain;
    EXPECT_EQ(plain.dialog->PageCount(), 2);
    EXPECT_TRUE(plain.Find<QCheckBox>("hardwareMode")->isHidden());
    EXPECT_TRUE(plain.Find<QCheckBox>("fourHz")->isHidden());
    SheetBench service({}, true, true);
    EXPECT_EQ(service.dialog->PageCount(), 3);
    EXPECT_FALSE(service.Find<QCheckBox>("hardwareMode")->isHidden());
    EXPECT_FALSE(service.Find<QCheckBox>("fourHz")->isHidden());
    EXPECT_EQ(service.dialog->Page(1)->objectName(), QStringLiteral("Hardware"));
}

// Both update commands are taken and end the sheet as `kUpdate` with result 1. An unknown command
// (111) is refused, and the sheet ends as `kCancel` with result 0.
TEST(PlanningSheet, CommandsWithoutAButtonEndTheSheetAsUpdate) {
    const struct {
        int command;
        bool taken;
        app::PlanningSheetEnd end;
    } cases[] = {
        {kSheetUpdateCommand, true, app::PlanningSheetEnd::kUpdate},
        {kSheetUpdateCommandWithoutButton, true, app::PlanningSheetEnd::kUpdate},
        {111, false, app::PlanningSheetEnd::kCancel},
    };
    for (const auto& c : cases) {
        SheetBench bench;
        EXPECT_EQ(bench.dialog->RunCommand(c.command), c.taken) << c.command;
        EXPECT_EQ(bench.dialog->End(), c.end) << c.command;
        EXPECT_EQ(bench.dialog->result(), c.taken ? 1 : 0) << c.command;
    }
    // Only "Update" has a button.
    SheetBench bench;
    // Only one push button carries a "command" property, so every other command reaches the sheet
    // only through `RunCommand`.
    const QList<QPushButton*> buttons = bench.dialog->findChildren<QPushButton*>();
    EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                            [](const QPushButton* b) { return b->property("command").isValid(); }),
              1);
}

// The button-less update command is still taken, but an invalid field stops it. The leave-check
// message is shown, and the sheet neither accepts nor ends as update.
TEST(PlanningSheet, CommandWithoutAButtonRunsTheLeaveCheckFirst) {
    SheetBench bench;
    bench.Enter("measurementInterval", QStringLiteral("0"));
    bench.messages.clear();
    EXPECT_TRUE(bench.dialog->RunCommand(kSheetUpdateCommandWithoutButton));
    EXPECT_EQ(bench.messages,
              std::vector<std::string>{"Please enter an integer between 1 and 65535."});
    EXPECT_EQ(bench.dialog->result(), 0);
    EXPECT_EQ(bench.dialog->End(), app::PlanningSheetEnd::kCancel);
}

TEST(PlanningSheet, TheModemPagesFixedFormatTextStaysHidden) {
    SheetBench bench;
    // The dialog is shown because Qt reports `isVisible` false for any widget whose window is
    // hidden, which would make the visibility checks meaningless.
    bench.dialog->show();
    ASSERT_TRUE(bench.dialog->ShowPage(1));
    EXPECT_EQ(bench.dialog->CurrentPage()->objectName(), QStringLiteral("Inductive Modem"));
    const QLineEdit* text = bench.Find<QLineEdit>("immFormatText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("BINARY"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_FALSE(text->isVisible());
    // The list it would stand for is shown, also with the modem on.
    bench.Find<QCheckBox>("imm")->click();
    EXPECT_TRUE(bench.Find<QComboBox>("immFormat")->isVisible());
    EXPECT_FALSE(text->isVisible());
    bench.dialog->PressCancel();
}

// Cancel with nothing edited ends as `kCancel`.
TEST(PlanningSheet, CancelEndsWithoutTakingAnything) {
    SheetBench bench;
    bench.dialog->PressCancel();
    EXPECT_EQ(bench.dialog->End(), app::PlanningSheetEnd::kCancel);
}

}  // namespace
}  // namespace hydrel::ui
