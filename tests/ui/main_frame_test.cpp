/*
 * Tests the main frame: pruning of service menus by command-line switches, title composition,
 * actions keyed by command id with their shortcuts, enabling driven by a command-state source,
 * status panes, the width rule, the nested busy cursor, lower-pane switching and the routing of
 * records. Each fixture test gives CMainFrame a TableCommandState. Its states map, keyed by
 * command id, decides what is enabled and checked when UpdateCommandStates or RunCommand consults
 * it.
 */
#include "ui/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>

#include "ui/command_ids.h"
#include "ui/data_sweep_view.h"
#include "ui/graph_tabbed_view.h"
#include "ui/hydrel_view.h"
#include "ui/probe_view.h"
#include "ui/test_tabbed_view.h"
#include "ui/window_title.h"
#include "ui_test_support.h"

namespace hydrel::ui {
namespace {

// Linear search; the id lists here are short.
bool Has(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(MenuPruning, SwitchesDecideTheServiceEntries) {
    struct Case {
        FrameSwitches switches;
        bool test, magnetometer, temperature;
    };
    // The table shows each of the three switches alone bringing exactly one service entry, and all
    // three together bringing all three entries.
    const Case cases[] = {
        {{false, false, false}, false, false, false}, {{true, false, false}, true, false, false},
        {{false, true, false}, false, true, false},   {{false, false, true}, false, false, true},
        {{true, true, true}, true, true, true},
    };
    for (const Case& c : cases) {
        const std::vector<int> ids = MenuCommandIds(PrunedMenus(c.switches));
        EXPECT_EQ(Has(ids, cmd::kStartTest), c.test);
        EXPECT_EQ(Has(ids, cmd::kMagnetometerCalibration), c.magnetometer);
        EXPECT_EQ(Has(ids, cmd::kTemperatureCalibration), c.temperature);
        // Never offered in this edition.
        for (int gone : {cmd::kModem, cmd::kDialModem, cmd::kHangUp, cmd::kLoggerFirmwareUpgrade,
                         cmd::kReset, cmd::kLargeButtons}) {
            EXPECT_FALSE(Has(ids, gone)) << gone;
        }
        // Compass calibration and Connect remain under every combination of switches.
        EXPECT_TRUE(Has(ids, cmd::kCompassCalibration));
        EXPECT_TRUE(Has(ids, cmd::kConnect));
    }
}

TEST(MenuPruning, CommunicationMenuEndsWithConnect) {
    const std::vector<Menu> menus = PrunedMenus({});
    // Index 1 is the Communication menu; after pruning it holds three items, with Connect last.
    const Menu& communication = menus[1];
    ASSERT_EQ(communication.title, "&Communication");
    ASSERT_EQ(communication.items.size(), 3u);  // the separator before the modem entries went too
    EXPECT_EQ(communication.items.back().id, cmd::kConnect);
}

TEST(MenuPruning, SwitchesFromTheCommandLine) {
    // A switch needs a '/' or '-' prefix and the whole word, in any case, as -MAG shows. -magx,
    // /production and an unprefixed xfile set nothing, and the program and file names are ignored.
    const FrameSwitches s = ParseFrameSwitches({"hydrel", "/xyz", "-MAG", "-prod", "file.dep"});
    EXPECT_TRUE(s.x);
    EXPECT_TRUE(s.mag);
    EXPECT_TRUE(s.prod);
    const FrameSwitches none = ParseFrameSwitches({"hydrel", "-magx", "xfile", "/production"});
    EXPECT_FALSE(none.x);
    EXPECT_FALSE(none.mag);
    EXPECT_FALSE(none.prod);
}

TEST(WindowTitle, VariantAndVersionAppendedOnce) {
    EXPECT_EQ(VersionText(), "Version 2.00.02");
    // FrameTitle appends the variant and the version. A finished title passes through unchanged,
    // and a title that already has the variant gets only the version.
    const QString title = FrameTitle("Untitled - Hydrel");
    EXPECT_EQ(title, "Untitled - Hydrel - Diva Radez - v2.00.02");
    EXPECT_EQ(FrameTitle(title), title);
    EXPECT_EQ(FrameTitle("mooring.dep - Hydrel - Diva Radez"),
              "mooring.dep - Hydrel - Diva Radez - v2.00.02");
}

class MainFrameTest : public ::testing::Test {
protected:
    test::TableCommandState commands;
};

TEST_F(MainFrameTest, ActionsAreKeyedByCommandIdWithTheirKeys) {
    // No switches and no settings; the commands member supplies every command state.
    CMainFrame frame({}, {}, &commands);
    struct Key {
        int id;
        const char* keys;
    };
    for (const Key& k :
         {Key{cmd::kStartDataCollection, "Ctrl+G"}, Key{cmd::kStopDataCollection, "Ctrl+H"},
          Key{cmd::kStartDiskRecording, "Ctrl+R"}, Key{cmd::kStopDiskRecording, "Ctrl+T"},
          Key{cmd::kPlanningUseExisting, "Ctrl+D"}, Key{cmd::kDataRetrieval, "Ctrl+A"},
          Key{cmd::kSerialPort, "Alt+S"}, Key{cmd::kTerminal, "Alt+T"}, Key{cmd::kConnect, "Alt+C"},
          Key{cmd::kFileOpen, "Ctrl+O"}, Key{cmd::kHelpTopics, "F1"}}) {
        ASSERT_NE(frame.Action(k.id), nullptr) << k.id;
        EXPECT_EQ(frame.Action(k.id)->shortcut(), QKeySequence(QString::fromLatin1(k.keys)))
            << k.id;
    }
    // Without switches Start Test is pruned, so it has no action at all.
    EXPECT_EQ(frame.Action(cmd::kStartTest), nullptr);
    // Seven top-level menus remain after pruning.
    EXPECT_EQ(frame.menuBar()->actions().size(), 7);
    EXPECT_EQ(frame.ToolBar()->windowTitle(), "Standard");
}

TEST_F(MainFrameTest, EnablingComesFromTheCommandStateSource) {
    CMainFrame frame({}, {}, &commands);
    // Each pair is read as enabled, then checked: {false, false} disables and {true, true} enables
    // and checks. Start Data Collection has no entry and stays enabled.
    commands.states[cmd::kStopDataCollection] = {false, false};
    commands.states[cmd::kConnect] = {true, true};
    frame.UpdateCommandStates();
    EXPECT_FALSE(frame.Action(cmd::kStopDataCollection)->isEnabled());
    EXPECT_TRUE(frame.Action(cmd::kStartDataCollection)->isEnabled());
    EXPECT_TRUE(frame.Action(cmd::kConnect)->isChecked());
    // A disabled command does not run even when triggered by its key.
    int runs = 0;
    frame.SetCommandHandler(cmd::kStopDataCollection, [&runs] { ++runs; });
    // RunCommand checks the state first, so the handler runs only after the command is enabled.
    frame.RunCommand(cmd::kStopDataCollection);
    EXPECT_EQ(runs, 0);
    commands.states[cmd::kStopDataCollection] = {true, false};
    frame.RunCommand(cmd::kStopDataCollection);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainFrameTest, ColourSchemeIsARadioChoice) {
    CMainFrame frame({}, {}, &commands);
    EXPECT_TRUE(frame.Action(cmd::kColorWhite)->isChecked());
    // A colour command moves the radio check and updates both Scheme and CurrentSettings.
    frame.RunCommand(cmd::kColorBlack);
    EXPECT_EQ(frame.Scheme(), ColorScheme::kBlack);
    EXPECT_TRUE(frame.Action(cmd::kColorBlack)->isChecked());
    EXPECT_FALSE(frame.Action(cmd::kColorWhite)->isChecked());
    EXPECT_EQ(frame.CurrentSettings().colorScheme, ColorScheme::kBlack);
}

TEST_F(MainFrameTest, StatusPanesAtStartAndTheirColours) {
    // Without any stored settings: COM1 at 9600 Bd, a time-out of 1 s.
    QTemporaryDir folder;
    // empty.ini does not exist, so LoadFrameSettings returns the defaults that the status pane
    // then shows.
    QSettings empty(folder.filePath("empty.ini"), QSettings::IniFormat);
    CMainFrame frame({}, LoadFrameSettings(empty), &commands);
    EXPECT_EQ(frame.StatusPane(2)->text(), "Disconnected");
    EXPECT_EQ(frame.StatusPane(3)->text(), "COM1 - 9600 - 1s");
    // kRecording gives a green background with black text, and kLinkError gives red with white.
    // Omitting the colour clears the style sheet.
    frame.SetStatusPane(1, "Recording to: DEP01.hyq", PaneColour::kRecording);
    EXPECT_TRUE(frame.StatusPane(1)->styleSheet().contains("rgb(0, 255, 0)"));
    EXPECT_TRUE(frame.StatusPane(1)->styleSheet().contains("color: black"));
    frame.SetStatusPane(1, "Checksum error", PaneColour::kLinkError);
    EXPECT_TRUE(frame.StatusPane(1)->styleSheet().contains("rgb(255, 0, 0)"));
    EXPECT_TRUE(frame.StatusPane(1)->styleSheet().contains("color: white"));
    frame.SetStatusPane(2, "Connected");
    EXPECT_TRUE(frame.StatusPane(2)->styleSheet().isEmpty());
    // A pane is as wide as its text plus 3 pixels (and its frame).
    const QLabel* pane = frame.StatusPane(2);
    // maximumWidth is compared with the text's advance plus 3 pixels plus the frame width on each
    // side.
    EXPECT_EQ(pane->width() == 0 ? pane->maximumWidth() : pane->maximumWidth(),
              pane->fontMetrics().horizontalAdvance("Connected") + 3 + 2 * pane->frameWidth());
}

TEST_F(MainFrameTest, WidthRuleWidensOnlyANarrowNormalWindow) {
    CMainFrame frame({}, {}, &commands);
    frame.resize(800, 600);
    frame.show();
    // A normal window 800 px wide is widened to 950; a window 1100 px wide is left alone.
    frame.ApplyWidthRule();
    EXPECT_EQ(frame.width(), 950);
    frame.resize(1100, 600);
    frame.ApplyWidthRule();
    EXPECT_EQ(frame.width(), 1100);
}

TEST_F(MainFrameTest, BusyCursorWhileTheDocumentWorks) {
    CMainFrame frame({}, {}, &commands);
    frame.SetBusy(true);
    // Each SetBusy(true) pushes an override cursor, so two SetBusy(false) calls are needed before
    // none remains.
    frame.SetBusy(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    frame.SetBusy(false);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);  // calls nest
    frame.SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFrameTest, TitleOfAnUntitledDocument) {
    CMainFrame frame({}, {}, &commands);
    EXPECT_EQ(frame.windowTitle(), "Untitled - Hydrel - Diva Radez - v2.00.02");
    // Feeding back an already finished title must not append the suffix a second time.
    frame.SetDocumentTitle(frame.windowTitle());
    EXPECT_EQ(frame.windowTitle(), "Untitled - Hydrel - Diva Radez - v2.00.02");
}

TEST_F(MainFrameTest, LowerPaneSwitchesBetweenChartsAndCheckViews) {
    CMainFrame frame({}, {}, &commands);
    EXPECT_EQ(frame.LowerPaneKind(), kLowerPaneCharts);
    ASSERT_NE(frame.GraphView(), nullptr);
    // kRangeCheckVariant replaces the graph view with a probe view, and variant 2 gives a test
    // view. The splitter keeps two widgets with the upper view first.
    frame.SwitchLowerPane(kLowerPaneCheck, kRangeCheckVariant);
    EXPECT_EQ(frame.LowerPaneKind(), kLowerPaneCheck);
    ASSERT_NE(frame.ProbeView(), nullptr);
    EXPECT_EQ(frame.GraphView(), nullptr);
    frame.SwitchLowerPane(kLowerPaneCheck, 2);
    ASSERT_NE(frame.TestView(), nullptr);
    frame.SwitchLowerPane(kLowerPaneCharts, 0);
    ASSERT_NE(frame.GraphView(), nullptr);
    EXPECT_EQ(frame.Splitter()->count(), 2);
    EXPECT_EQ(frame.Splitter()->widget(0), frame.UpperView());
}

TEST_F(MainFrameTest, RecordsReachTheTableAndTheCharts) {
    CMainFrame frame({}, {}, &commands);
    OnlineSnapshot s;
    s.plan.measurementInterval = 1.0;
    // The configuration is shown first to set up the charts. The record's heading then lands at
    // point (0, 0) of time chart 8 and in box 3's Heading row with one decimal.
    s.instrument.measurementMode = 20;
    frame.ShowConfiguration(s);
    s.heading = 123.4;
    frame.ShowRecord(s, true);
    EXPECT_EQ(frame.GraphView()->TimeChart(8)->GetChart().Y(0, 0), 123.4);
    bool shown = false;
    for (const TabularRow& row : frame.UpperView()->Boxes()[3].rows) {
        if (row.label == "Heading (deg)") shown = row.values[0] == "123.4";
    }
    EXPECT_TRUE(shown);
    // During a check the charts are gone and records only reach the table.
    frame.SwitchLowerPane(kLowerPaneCheck, kRangeCheckVariant);
    // No graph view exists now; the call only has to return without touching the charts.
    frame.ShowRecord(s, true);
}

TEST_F(MainFrameTest, TheToolbarEntryTogglesTheToolbar) {
    CMainFrame frame({}, {}, &commands);
    frame.show();
    // The action's check follows the visible toolbar. Running the command hides the toolbar and
    // clears the check.
    frame.UpdateCommandStates();
    EXPECT_TRUE(frame.Action(cmd::kViewToolbar)->isCheckable());
    EXPECT_TRUE(frame.Action(cmd::kViewToolbar)->isChecked());
    frame.RunCommand(cmd::kViewToolbar);
    EXPECT_FALSE(frame.ToolBar()->isVisible());
    EXPECT_FALSE(frame.Action(cmd::kViewToolbar)->isChecked());
}

}  // namespace
}  // namespace hydrel::ui
