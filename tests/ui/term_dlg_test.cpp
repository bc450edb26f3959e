// The terminal window on the simulated instrument inside the program: what the instrument
// answers arrives on the engine's receive thread and shows in the window.

#include "ui/term_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <fstream>

#include "app/settings_store.h"
#include "ui/document_window.h"
#include "ui/main_frame.h"
#include "ui/qt_settings_store.h"

namespace hydrel::ui {
namespace {

class TermDialogTest : public ::testing::Test {
protected:
    TermDialogTest() : frame_({}, LoadFrameSettings(settingsFile_.File())) {
        DocumentWindow::Options options;
        options.store = &store_;
        options.dataFolder = folder_.path().toStdString();
        options.simulate = true;
        window_ = std::make_unique<DocumentWindow>(frame_, std::move(options));
    }

    // Lets the window's events run until the display holds `text` (a guard ends the wait).
    bool DisplayShows(CTermDlg& dialog, const QString& text) {
        const QDeadlineTimer guard(30000);
        while (!dialog.Display()->toPlainText().contains(text) && !guard.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return dialog.Display()->toPlainText().contains(text);
    }

    QTemporaryDir folder_;
    QtSettingsStore settingsFile_{folder_.filePath(QStringLiteral("frame.ini"))};
    app::MemorySettingsStore store_;
    CMainFrame frame_;
    std::unique_ptr<DocumentWindow> window_;
};

TEST_F(TermDialogTest, ShowsTheInstrumentsAnswer) {
    CTermDlg dialog(window_->Document());
    ASSERT_TRUE(dialog.Opened());
    EXPECT_EQ(frame_.StatusPane(2)->text(), "Connected");
    // Typed in lower case, sent in upper case; the identification ends with two acknowledges.
    dialog.CommandEdit()->setText("id");
    dialog.SendCommand();
    EXPECT_TRUE(DisplayShows(dialog, QString::fromUtf8("\u00b6\u00b6")))
        << dialog.Display()->toPlainText().toStdString();
}

TEST_F(TermDialogTest, BinaryModeLogAndCommandFile) {
    CTermDlg dialog(window_->Document());
    ASSERT_TRUE(dialog.Opened());
    dialog.BinaryBox()->setChecked(true);
    const QString log = folder_.filePath("terminal.log");
    ASSERT_TRUE(dialog.StartLog(log));
    EXPECT_EQ(dialog.windowTitle(), "Terminal - " + log);
    const std::string commands = folder_.filePath("commands.txt").toStdString();
    std::ofstream(commands) << "ID\n";
    ASSERT_TRUE(dialog.SendCommandFile(QString::fromStdString(commands)));
    // The acknowledge bytes as the hex dump shows them.
    EXPECT_TRUE(DisplayShows(dialog, " 06 06")) << dialog.Display()->toPlainText().toStdString();
    dialog.StopLog();
    EXPECT_EQ(dialog.windowTitle(), "Terminal");
    std::ifstream in(log.toStdString(), std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(logged.find("\x06\x06"), std::string::npos);
}

}  // namespace
}  // namespace hydrel::ui
