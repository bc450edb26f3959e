/*
 * Checks the Planning commands of the document. The sheet is opened on a copy of the plan, and the
 * document takes that copy over only when the sheet ends with OK or Update. Update also writes the
 * plan into the simulated instrument. The copy can also be seeded from a deployment file or from
 * the plan the instrument holds. Each scripted sheet is recorded in `ui.planningSheets`, so tests
 * can inspect what it was opened with. While a collection runs, an accepted sheet is discarded
 * with a message.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/doc_bench.h"
#include "config/deployment_file.h"

namespace hydrel::app::test {
namespace {

// Shown when a sheet is accepted during a collection; the document's plan stays as it was.
constexpr const char* kDiscarded =
    "The instrument is collecting data.\rUnable to change configuration.\rYour changes have "
    "been discarded.";

// A sheet that sets the measurement interval and ends as `end`.
std::function<PlanningSheetEnd(PlanningSheet&)> SheetSetting(int interval, PlanningSheetEnd end) {
    // Recompute follows the Set, so values derived from the interval agree with it before the
    // sheet returns.
    return [interval, end](PlanningSheet& sheet) {
        sheet.plan.Set(plan::kMeasurementInterval, interval);
        sheet.plan.Recompute();
        return end;
    };
}

TEST(PlanningUseExisting, TheSheetEditsACopyTakenOverOnlyOnOk) {
    // Cancel leaves the plan and the modified flag untouched. OK and Update both take the copy
    // over.
    const struct {
        PlanningSheetEnd end;
        bool taken;
    } cases[] = {{PlanningSheetEnd::kCancel, false},
                 {PlanningSheetEnd::kOk, true},
                 {PlanningSheetEnd::kUpdate, true}};
    for (const auto& c : cases) {
        DocBench bench;
        const int before = bench.doc->Plan().Get(plan::kMeasurementInterval);
        // Captures the bench by reference, so the check inside the sheet sees the live document
        // while the sheet is still open.
        bench.ui.planning = [&](PlanningSheet& sheet) {
            sheet.plan.Set(plan::kMeasurementInterval, 900);
            // The sheet works on a copy: the document's plan is untouched while it is open.
            EXPECT_EQ(bench.doc->Plan().Get(plan::kMeasurementInterval), before);
            return c.end;
        };
        bench.doc->OnPlanningUseExisting();
        ASSERT_EQ(bench.ui.planningSheets.size(), 1u);
        EXPECT_EQ(bench.doc->Plan().Get(plan::kMeasurementInterval), c.taken ? 900 : before);
        EXPECT_EQ(bench.doc->Modified(), c.taken);
        if (c.taken) {
            // Span is four intervals: 4 × 900 = 3600 s.
            EXPECT_EQ(bench.doc->Settings().timeSpan, 4 * 900);
        }
    }
}

TEST(PlanningUseExisting, ShortIntervalsKeepAMinuteOfCharts) {
    DocBench bench;
    bench.ui.planning = SheetSetting(8, PlanningSheetEnd::kOk);
    bench.doc->OnPlanningUseExisting();
    // Four intervals of 8 s make 32 s, under a minute, so the span stays at 60.
    EXPECT_EQ(bench.doc->Settings().timeSpan, 60);
}

TEST(PlanningUseExisting, SwitchesAddTheServicePages) {
    CCmdLineInfo switches;
    // Together these two switches turn on the hardware pages and the 4 Hz box. The plain bench
    // below shows both off without them.
    switches.ParseSwitch("x");
    switches.ParseSwitch("h");
    DocBench bench(QuietInstrument(), switches);
    bench.doc->OnPlanningUseExisting();
    DocBench plain;
    plain.doc->OnPlanningUseExisting();
    EXPECT_TRUE(bench.ui.planningSheets.at(0).hardwarePages);
    EXPECT_TRUE(bench.ui.planningSheets.at(0).fourHzBox);
    EXPECT_FALSE(plain.ui.planningSheets.at(0).hardwarePages);
    EXPECT_FALSE(plain.ui.planningSheets.at(0).fourHzBox);
}

TEST(PlanningUseExisting, UpdateWritesThePlanToTheInstrument) {
    DocBench bench;
    bench.ui.planning = SheetSetting(900, PlanningSheetEnd::kUpdate);
    bench.doc->OnPlanningUseExisting();
    EXPECT_EQ(bench.Messages().back(), "The instrument was successfully configured.");
    // The instrument's held configuration shows the written interval and the planning-sheet
    // measurement mode.
    const CTsConf held = bench.instrument.With([](sim::Instrument& i) { return i.Config(); });
    EXPECT_EQ(held.MeasurementInterval(), 900);
    EXPECT_EQ(held.MeasurementMode(), kMeasurementModePlanningSheet);
    // OK alone writes nothing.
    DocBench okOnly;
    okOnly.ui.planning = SheetSetting(900, PlanningSheetEnd::kOk);
    okOnly.doc->OnPlanningUseExisting();
    // OK alone sends no command and shows no message.
    EXPECT_TRUE(okOnly.Commands().empty());
    EXPECT_TRUE(okOnly.Messages().empty());
}

TEST(PlanningUseExisting, NothingIsTakenOverWhileCollecting) {
    // Listening to an instrument that measures is the quickest collection to start.
    CCmdLineInfo switches;
    switches.listenOnly = true;
    DocBench bench(QuietInstrument(), switches);
    // Listen-only starts collecting without sending commands. Adding 60 to the interval guarantees
    // the sheet proposes a real change.
    ASSERT_TRUE(bench.doc->StartOnline(link::kStartOnline));
    const int before = bench.doc->Plan().Get(plan::kMeasurementInterval);
    bench.ui.planning = SheetSetting(before + 60, PlanningSheetEnd::kOk);
    bench.doc->OnPlanningUseExisting();
    EXPECT_EQ(bench.Messages().back(), kDiscarded);
    EXPECT_EQ(bench.doc->Plan().Get(plan::kMeasurementInterval), before);
    // Ends the collection so the bench is torn down idle.
    bench.doc->StopDataCollection();
}

TEST(PlanningLoadFromFile, ReadsTheFileThenOpensTheSheetOnIt) {
    DocBench bench;
    const std::filesystem::path dep = bench.folder.Path() / "mooring.dep";
    // A plan with an 1800 s interval is saved as the file the dialog will return next.
    CConfig saved;
    saved.Set(plan::kMeasurementInterval, 1800);
    saved.Recompute();
    ASSERT_TRUE(SaveDeploymentFile(dep, saved).ok());
    bench.ui.ChooseNext(dep.string());
    bench.doc->OnPlanningLoadFromFile();
    ASSERT_EQ(bench.ui.planningSheets.size(), 1u);
    EXPECT_EQ(bench.ui.planningSheets[0].plan.Get(plan::kMeasurementInterval), 1800);
    // An open, not save, dialog filtered to deployment files.
    EXPECT_EQ(bench.ui.FileRequests().at(0).filter, kDeploymentFileFilter);
    EXPECT_FALSE(bench.ui.FileRequests().at(0).save);
    // The plan was read, the document keeps its own name.
    EXPECT_TRUE(bench.doc->Path().empty());
}

TEST(PlanningLoadFromFile, EachReadingMessageThenTheSheet) {
    DocBench bench;
    const std::filesystem::path damaged = bench.folder.Path() / "damaged.dep";
    CConfig plan;
    ASSERT_TRUE(SaveDeploymentFile(damaged, plan).ok());
    {
        // One bit of a setting flipped: the checksum no longer matches.
        std::fstream file(damaged, std::ios::binary | std::ios::in | std::ios::out);
        // Overwriting the byte at offset 100 changes stored content, so the load reports an
        // invalid file and falls back to defaults. The sheet still opens.
        file.seekp(100);
        file.put('\x55');
    }
    bench.ui.ChooseNext(damaged.string());
    bench.doc->OnPlanningLoadFromFile();
    EXPECT_EQ(bench.Messages(),
              (std::vector<std::string>{"Invalid configuration file!\rUsing default settings"}));
    EXPECT_EQ(bench.ui.planningSheets.size(), 1u);
}

TEST(PlanningLoadFromFile, AMissingFileIsNamedAndNoSheetOpens) {
    DocBench bench;
    const std::filesystem::path missing = bench.folder.Path() / "gone.dep";
    bench.ui.ChooseNext(missing.string());
    bench.doc->OnPlanningLoadFromFile();
    // A missing file is named by its path before the reason, and no sheet is opened.
    EXPECT_EQ(bench.Messages(), (std::vector<std::string>{missing.string() + "\rFile not found."}));
    EXPECT_TRUE(bench.ui.planningSheets.empty());
    // A cancelled file dialog does nothing at all.
    bench.doc->OnPlanningLoadFromFile();
    EXPECT_TRUE(bench.ui.planningSheets.empty());
}

TEST(PlanningLoadFromInstrument, TheSheetOpensOnThePlanTheInstrumentHolds) {
    DocBench bench;
    // Update puts 1200 into the instrument. A new document then resets the plan, and the assert
    // shows it no longer holds 1200.
    bench.ui.planning = SheetSetting(1200, PlanningSheetEnd::kUpdate);
    bench.doc->OnPlanningUseExisting();
    bench.doc->OnNewDocument();
    ASSERT_NE(bench.doc->Plan().Get(plan::kMeasurementInterval), 1200);
    // With no script, the second sheet is left unedited, so the plan it records is exactly what
    // was read.
    bench.ui.planning = nullptr;
    bench.doc->OnLoadFromInstrument();
    ASSERT_EQ(bench.ui.planningSheets.size(), 2u);
    EXPECT_EQ(bench.ui.planningSheets[1].plan.Get(plan::kMeasurementInterval), 1200);
    // The port is released after reading the instrument's plan.
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

}  // namespace
}  // namespace hydrel::app::test
