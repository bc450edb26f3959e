/*
 * Tests the help-file lookup, the filtering of web and mail addresses, the address defaults and
 * their round trip through the settings, the table font's path from the frame to the view and the
 * document store, and the analog scaling dialog's validation on accept. FormatTest gives the frame
 * an INI settings file and gives document windows an in-memory store, both in one temporary
 * folder. That lets a font be followed from the frame through an open document into the store, and
 * back again when the next document opens.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include "app/settings_store.h"
#include "ui/analog_scaling_dlg.h"
#include "ui/document_window.h"
#include "ui/frame_settings.h"
#include "ui/help_files.h"
#include "ui/hydrel_view.h"
#include "ui/main_frame.h"
#include "ui/qt_settings_store.h"

namespace hydrel::ui {
namespace {

// Creates a one-byte file and backdates its modification time by secondsAgo, so each test decides
// which file counts as newest. An ASSERT inside this void helper only returns from the helper.
void Touch(const QDir& folder, const QString& name, int secondsAgo) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.flush();
    // The time is set after the write and flush so that the write itself does not move it again.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                     QFileDevice::FileModificationTime);
}

TEST(HelpFiles, TheNewestMatchingDocumentIsOpened) {
    QTemporaryDir dir;
    const QDir folder(dir.path());
    Touch(folder, QStringLiteral("QuickGuide-old.pdf"), 3600);
    // QuickGuide.PDF is 60 s old and QuickGuide-old.pdf is 3600 s old, so the upper-case extension
    // must still match ".pdf". notes.txt and the bracketed .bak file are newer but do not end in
    // the suffix, so they must be passed over.
    Touch(folder, QStringLiteral("QuickGuide.PDF"), 60);
    Touch(folder, QStringLiteral("HydrelReadMe.txt"), 600);
    Touch(folder, QStringLiteral("notes.txt"), 0);
    Touch(folder, QStringLiteral("[*].pdf.bak"), 0);
    EXPECT_EQ(QFileInfo(NewestHelpFile(folder, QStringLiteral(".pdf"))).fileName(),
              QStringLiteral("QuickGuide.PDF"));
    // The suffix may be a longer tail of the name: "ReadMe.txt" picks HydrelReadMe.txt over the
    // newer notes.txt.
    EXPECT_EQ(QFileInfo(NewestHelpFile(folder, QStringLiteral("ReadMe.txt"))).fileName(),
              QStringLiteral("HydrelReadMe.txt"));
    // None there: the caller names the missing document.
    EXPECT_TRUE(NewestHelpFile(folder, QStringLiteral(".chm")).isEmpty());
    // A folder that does not exist gives an empty result, just like a folder with no match.
    EXPECT_TRUE(NewestHelpFile(QDir(dir.filePath(QStringLiteral("gone"))), QStringLiteral(".pdf"))
                    .isEmpty());
}

TEST(HelpFiles, OnlyWebAndMailAddressesAreTakenFromTheSettings) {
    const QString fallback = QStringLiteral("https://hydrel.example.org/");
    // Each case holds the text given, whether a mail address is wanted, and whether the text is
    // kept; a text that is not kept yields the fallback.
    const struct {
        const char* given;
        bool mail;
        bool taken;
    } cases[] = {
        {"https://support.example.net/hydrel", false, true},
        {"http://intranet.example/manuals", false, true},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"/usr/bin/xterm", false, false},
        {"mailto:help@example.net", true, true},
        {"mailto:help@example.net", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QString given = QString::fromLatin1(c.given);
        // The same mailto text is kept only when mail is requested. File and script schemes, a
        // bare path and the empty string all fall back.
        EXPECT_EQ(CheckedAddress(given, fallback, c.mail), c.taken ? given : fallback) << c.given;
    }
}

TEST(HelpFiles, AddressesAreSettingsWithThisProgramsDefaults) {
    QTemporaryDir dir;
    // The INI file does not exist yet, so loading yields the built-in address defaults.
    QSettings file(dir.filePath(QStringLiteral("h.ini")), QSettings::IniFormat);
    FrameSettings loaded = LoadFrameSettings(file);
    EXPECT_TRUE(loaded.addresses.web.contains(QStringLiteral("example.org")));
    EXPECT_TRUE(loaded.addresses.supportMail.startsWith(QStringLiteral("mailto:")));
    loaded.addresses.support = QStringLiteral("https://support.example.net/");
    // A support address changed and written by SaveFrameSettings must read back unchanged.
    SaveFrameSettings(loaded, file);
    EXPECT_EQ(LoadFrameSettings(file).addresses.support,
              QStringLiteral("https://support.example.net/"));
}

class FormatTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder_ exists before settingsFile_ puts its INI
    // file inside it and before frame_ loads its settings from that file.
    FormatTest() : frame_({}, LoadFrameSettings(settingsFile_.File())) {}
    std::unique_ptr<DocumentWindow> OpenDocument() {
        DocumentWindow::Options options;
        options.store = &store_;
        options.dataFolder = folder_.path().toStdString();
        options.simulate = true;
        // Every window opened here shares frame_ and store_ and runs simulated inside the
        // temporary folder.
        return std::make_unique<DocumentWindow>(frame_, std::move(options));
    }
    QTemporaryDir folder_;
    QtSettingsStore settingsFile_{folder_.filePath(QStringLiteral("frame.ini"))};
    app::MemorySettingsStore store_;
    CMainFrame frame_;
};

TEST_F(FormatTest, TheChosenFontIsStoredAndReachesTheTable) {
    QFont chosen = DefaultTableFont();
    chosen.setPointSize(17);
    {
        auto window = OpenDocument();
        frame_.ApplyTableFont(chosen.toString());
        // The signal makes the open document copy the frame's current table font into its own
        // settings.
        emit frame_.settingsChanged();
        EXPECT_EQ(frame_.findChild<CHydrelView*>()->TableFont().pointSize(), 17);
        EXPECT_EQ(window->Document().Settings().tabFont, chosen.toString().toStdString());
    }
    // The document wrote it as TabFont2; the next start gives the table the same font.
    EXPECT_EQ(store_.Read("Settings", "TabFont2"), chosen.toString().toStdString());
    // An empty font string moves the view off 17 pt. Opening a new document then brings back the
    // font it stored as TabFont2.
    frame_.ApplyTableFont(QString());
    EXPECT_NE(frame_.findChild<CHydrelView*>()->TableFont().pointSize(), 17);
    auto again = OpenDocument();
    EXPECT_EQ(frame_.findChild<CHydrelView*>()->TableFont().pointSize(), 17);
}

TEST_F(FormatTest, AnUnreadableFontGivesTheBuiltInOne) {
    // The string cannot be parsed as a font, so the view must end up with exactly
    // DefaultTableFont.
    frame_.ApplyTableFont(QStringLiteral("not,a,font,at,all,xx"));
    EXPECT_EQ(frame_.findChild<CHydrelView*>()->TableFont(), DefaultTableFont());
}

TEST(AnalogScalingDialog, OkTakesEveryValueBack) {
    app::AnalogScalingSettings values;
    CAnalogScalingDlg dialog(values);
    // The fields start from a default-constructed AnalogScalingSettings, for example 5 for
    // sensorMax1.
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("sensorMax1"))->text(),
              QStringLiteral("5"));
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("label2"))->text(),
              QStringLiteral("Analog In2"));
    dialog.findChild<QLineEdit*>(QStringLiteral("unitMax1"))->setText(QStringLiteral("100"));
    dialog.findChild<QLineEdit*>(QStringLiteral("unit1"))->setText(QStringLiteral("%"));
    dialog.findChild<QLineEdit*>(QStringLiteral("offset2"))->setText(QStringLiteral("-0.25"));
    dialog.findChild<QLineEdit*>(QStringLiteral("label2"))->setText(QStringLiteral("Oxygen"));
    // Combo index 1 must come back as conversion2 == 1.
    dialog.findChild<QComboBox*>(QStringLiteral("conversion2"))->setCurrentIndex(1);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().unitMax1, 100.0);
    EXPECT_EQ(dialog.Values().unit1, "%");
    EXPECT_EQ(dialog.Values().offset2, -0.25);
    EXPECT_EQ(dialog.Values().label2, "Oxygen");
    EXPECT_EQ(dialog.Values().conversion2, 1);
}

TEST(AnalogScalingDialog, AFieldWithoutANumberTakesNothing) {
    app::AnalogScalingSettings values;
    CAnalogScalingDlg dialog(values);
    dialog.findChild<QLineEdit*>(QStringLiteral("unitMax1"))->setText(QStringLiteral("100"));
    dialog.findChild<QLineEdit*>(QStringLiteral("sensorMin2"))->setText(QStringLiteral("zero"));
    dialog.accept();
    // One unparseable field rejects the whole dialog and sets LastError. unitMax1 keeps its
    // default of 65535 even though its own field held a valid 100.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LastError(), QStringLiteral("Please enter a number."));
    EXPECT_EQ(dialog.Values().unitMax1, 65535.0);
}

}  // namespace
}  // namespace hydrel::ui
