/*
 * Tests that a window placement survives a trip through its twelve-number text form, that damaged
 * text is rejected or held in bounds, and that a main frame restores its geometry and splitter
 * height and reports them back. It also checks that frame settings load with defaults, bound bad
 * stored values and save back. The settings test uses an ini file in a temporary folder, so each
 * run starts from an empty store.
 */
#include "ui/window_placement.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>

#include "ui/frame_settings.h"
#include "ui/main_frame.h"
#include "ui_test_support.h"

namespace hydrel::ui {
namespace {

TEST(WindowPlacement, TwelveNumbersRoundTrip) {
    WindowPlacement p;
    p.showCommand = kShowMaximized;
    p.minimized = {-1, -1};
    p.maximized = {-8, -8};
    p.normal = QRect(QPoint(40, 30), QSize(1000, 700));
    p.upperHeight = 300;
    p.upperMinimum = 10;
    const QString text = FormatWindowPlacement(p);
    // The normal rectangle is written as its corners: 40 + 1000 = 1040 and 30 + 700 = 730.
    EXPECT_EQ(text, "3 0 -1 -1 -8 -8 40 30 1040 730 300 10");
    EXPECT_EQ(ParseWindowPlacement(text), p);
}

TEST(WindowPlacement, DamagedValuesAreIgnored) {
    EXPECT_FALSE(ParseWindowPlacement(""));
    // Nine numbers instead of twelve make the text fail to parse.
    EXPECT_FALSE(ParseWindowPlacement("1 0 -1 -1 -1 -1 10 10 500"));
    EXPECT_FALSE(ParseWindowPlacement("1 0 -1 -1 -1 -1 10 10 500 400 260 x"));
    // Absurd numbers are held to what a screen can show.
    const auto huge = ParseWindowPlacement("1 0 -1 -1 -1 -1 0 0 99999999999 400 260 10");
    // This right edge is rejected outright, while 900000 below parses but its width is held to at
    // most 100000.
    EXPECT_FALSE(huge.has_value());
    const auto wide = ParseWindowPlacement("1 0 -1 -1 -1 -1 0 0 900000 400 260 10");
    ASSERT_TRUE(wide.has_value());
    EXPECT_LE(wide->normal.width(), 100000);
}

TEST(WindowPlacement, TheOldUpperPaneHeightBecomes260) {
    const auto p = ParseWindowPlacement("1 0 -1 -1 -1 -1 10 10 810 610 240 10");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->upperHeight, 260);
}

TEST(WindowPlacement, AWindowComesBackWhereItWas) {
    test::TableCommandState commands;
    FrameSettings settings;
    settings.windowPos = "1 0 -1 -1 -1 -1 20 30 1020 830 300 10";
    CMainFrame frame({}, settings, &commands);
    // Placement is restored before show, so the window appears with the stored rectangle, where
    // 1020 - 20 = 1000 and 830 - 30 = 800.
    frame.RestorePlacement();
    frame.show();
    EXPECT_EQ(frame.normalGeometry(), QRect(QPoint(20, 30), QSize(1000, 800)));
    EXPECT_EQ(frame.Splitter()->sizes().front(), 300);
    // Parsing what the frame writes back proves the restored values round-trip, upper pane minimum
    // included.
    const auto again = ParseWindowPlacement(frame.CurrentSettings().windowPos);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->normal, QRect(QPoint(20, 30), QSize(1000, 800)));
    EXPECT_EQ(again->upperHeight, 300);
    EXPECT_EQ(again->upperMinimum, 10);
}

TEST(FrameSettingsStore, DefaultsAndBounds) {
    QTemporaryDir folder;
    QSettings store(folder.filePath("Hydrel.ini"), QSettings::IniFormat);
    FrameSettings defaults = LoadFrameSettings(store);
    EXPECT_EQ(defaults.colorScheme, ColorScheme::kWhite);
    EXPECT_EQ(defaults.timeSpan, 30u);
    EXPECT_EQ(defaults.comm.serial.portName, "COM1");
    EXPECT_EQ(defaults.comm.serial.baudRate, 9600u);
    EXPECT_EQ(PortStatusText(defaults.comm), "COM1 - 9600 - 1s");

    store.setValue("Settings/TimeSpan", "999999999");
    store.setValue("Settings/ColorScheme", "7");
    store.setValue("Settings/BaudRate", "12345");
    store.setValue("Settings/CommTimeout", "abc");
    store.setValue("Settings/SerialPort", "/dev/ttyUSB0-with-a-very-long-name");
    const FrameSettings bounded = LoadFrameSettings(store);
    // An oversized time span is clamped to 86400, while an unknown scheme, an unsupported baud
    // rate and a non-numeric timeout each fall back to their defaults.
    EXPECT_EQ(bounded.timeSpan, 86400u);
    EXPECT_EQ(bounded.colorScheme, ColorScheme::kWhite);
    EXPECT_EQ(bounded.comm.serial.baudRate, 9600u);
    EXPECT_EQ(bounded.comm.serial.timeoutS, 1);
    // The long port name is cut to 19 characters.
    EXPECT_EQ(bounded.comm.serial.portName.size(), 19u);

    FrameSettings changed = defaults;
    changed.colorScheme = ColorScheme::kBlue;
    changed.timeSpan = 600;
    changed.comm.type = CommType::kNetwork;
    changed.comm.ipAddress = "192.168.1.20";
    changed.comm.ipPort = 4001;
    SaveFrameSettings(changed, store);
    EXPECT_EQ(store.value("Settings/TimeSpan").toString(), "600");
    const FrameSettings back = LoadFrameSettings(store);
    EXPECT_EQ(back.colorScheme, ColorScheme::kBlue);
    EXPECT_EQ(back.timeSpan, 600u);
    // A network connection shows address:port in place of the serial port name, with rate and
    // timeout unchanged.
    EXPECT_EQ(PortStatusText(back.comm), "192.168.1.20:4001 - 9600 - 1s");
}

}  // namespace
}  // namespace hydrel::ui
