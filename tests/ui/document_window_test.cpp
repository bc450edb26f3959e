// The main window on the document, driven through its menu commands against the simulated
// instrument inside the program: every dialog and question is answered by a script that plays
// the person at the computer.

#include "ui/document_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <thread>

#include "ui/command_ids.h"
#include "ui/main_frame.h"
#include "ui/qt_settings_store.h"
#include "ui/workflow_dlgs.h"

namespace hydrel::ui {
namespace {

// Answers every modal window as it opens: message boxes by their text, the deployment dialog
// with a name to start now, every other dialog with OK. What was shown is kept.
class ScriptedPerson {
public:
    ScriptedPerson() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { AnswerOpenWindow(); });
        timer_.start();
    }
    std::vector<QString> messages;  // message box texts, in order
    std::vector<QString> dialogs;   // object names of the dialogs shown
    QString summary;                // the confirmation's text

private:
    void AnswerOpenWindow() {
        QWidget* window = QApplication::activeModalWidget();
        // A window is answered once (the next one may be built at the same address).
        if (window == nullptr || window->property("answered").toBool()) return;
        window->setProperty("answered", true);
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            messages.push_back(box->text());
            // The plan is not saved to a file; every warning is accepted.
            const bool save = box->text().contains(QStringLiteral("save the deployment"));
            QAbstractButton* button = box->button(save ? QMessageBox::No : QMessageBox::Yes);
            if (button == nullptr) button = box->button(QMessageBox::Ok);
            if (button == nullptr) button = box->buttons().value(0);
            button->click();
            return;
        }
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog == nullptr) return;
        dialogs.push_back(dialog->objectName());
        if (dialog->objectName() == QLatin1String("CDeploymentDlg")) {
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
                if (edit->maxLength() == 6) edit->setText(QStringLiteral("DEP01"));
            }
            for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
                if (radio->text() == QLatin1String("Start &Now!")) radio->setChecked(true);
            }
        }
        if (auto* confirm = qobject_cast<CConfirmDlg*>(dialog)) {
            summary = confirm->SummaryBox()->toPlainText();
        }
        dialog->accept();
    }

    QTimer timer_;
};

class DocumentWindowTest : public ::testing::Test {
protected:
    DocumentWindowTest() : frame_({}, LoadFrameSettings(settingsFile_.File())) {
        DocumentWindow::Options options;
        options.store = &store_;
        options.dataFolder = folder_.path().toStdString();
        options.simulate = true;
        window_ = std::make_unique<DocumentWindow>(frame_, std::move(options));
    }

    QString Pane(int pane) const { return frame_.StatusPane(pane)->text(); }

    QTemporaryDir folder_;
    QtSettingsStore settingsFile_{folder_.filePath(QStringLiteral("frame.ini"))};
    app::MemorySettingsStore store_;
    CMainFrame frame_;
    std::unique_ptr<DocumentWindow> window_;
};

TEST_F(DocumentWindowTest, EveryActionIsEnabledAsTheDocumentSays) {
    frame_.UpdateCommandStates();
    const app::DocumentState state = window_->Document().State();
    for (int id : {cmd::kConnect, cmd::kStartDataCollection, cmd::kStopDataCollection,
                   cmd::kStartDiskRecording, cmd::kStopDiskRecording, cmd::kSetClock,
                   cmd::kDataRetrieval, cmd::kStartRecorderDeployment, cmd::kFileNew}) {
        ASSERT_NE(frame_.Action(id), nullptr) << id;
        EXPECT_EQ(frame_.Action(id)->isEnabled(), app::CommandEnabled(id, state).enabled) << id;
    }
    // Not recording: Stop Disk Recording waits for a recording.
    EXPECT_FALSE(frame_.Action(cmd::kStopDiskRecording)->isEnabled());
    EXPECT_TRUE(frame_.Action(cmd::kStartDiskRecording)->isEnabled());
}

TEST_F(DocumentWindowTest, SimulateSelectsTheSimulatedInstrument) {
    EXPECT_EQ(window_->Document().Settings().serialPort, std::string(kSimulatedPortName));
    EXPECT_TRUE(Pane(3).startsWith(QStringLiteral("Simulated instrument")));
}

TEST_F(DocumentWindowTest, ConnectThenDeployAndStopThroughTheMenus) {
    ScriptedPerson person;
    frame_.RunCommand(cmd::kConnect);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(person.messages[0].startsWith(QStringLiteral("Connected!\n")));
    // Connect reads the instrument and lets it go again.
    EXPECT_EQ(Pane(2), QStringLiteral("Disconnected"));
    person.messages.clear();

    frame_.RunCommand(cmd::kStartRecorderDeployment);
    ASSERT_GE(person.dialogs.size(), 2u);
    EXPECT_EQ(person.dialogs[0], QStringLiteral("CDeploymentDlg"));
    EXPECT_NE(
        std::find(person.dialogs.begin(), person.dialogs.end(), QStringLiteral("CConfirmDlg")),
        person.dialogs.end());
    // The summary is shown with line breaks, never with the program's bare "\r".
    EXPECT_TRUE(person.summary.contains(QStringLiteral("Deployment   : DEP01\n")));
    EXPECT_FALSE(person.summary.contains(QLatin1Char('\r')));
    ASSERT_FALSE(person.messages.empty());
    EXPECT_TRUE(person.messages.back().startsWith(QStringLiteral("Successful deployment!\n")))
        << person.messages.back().toStdString();
    EXPECT_TRUE(std::filesystem::exists(window_->Document().DeploymentLogPath()));

    person.messages.clear();
    frame_.RunCommand(cmd::kStopRecorderDeployment);
    ASSERT_GE(person.messages.size(), 2u);
    EXPECT_TRUE(
        person.messages[0].startsWith(QStringLiteral("The instrument is collecting data.")));
    EXPECT_TRUE(person.messages[1].startsWith(QStringLiteral("Deployment stopped!")));
}

TEST_F(DocumentWindowTest, LinkMessagesReachTheDocumentOnTheWindowThread) {
    // The acquisition thread posts and goes on; the window shows the error when its turn comes.
    std::thread acquisition([this] {
        window_->Document().Link().Sink()->Post(
            {link::kWmLinkError, 0, link::kLinkErrorChecksum, {}});
    });
    acquisition.join();
    EXPECT_NE(Pane(1), QStringLiteral("Checksum error"));
    QApplication::processEvents();
    EXPECT_EQ(Pane(1), QStringLiteral("Checksum error"));
}

TEST(QtSettingsStore, SectionsAreGroupsAndSubKeysSurviveADelete) {
    QTemporaryDir folder;
    QtSettingsStore store(folder.filePath(QStringLiteral("hydrel.ini")));
    store.Write("Settings", "TimeSpan", "45");
    store.Write("Settings\\CTSensor", "Timeout", "9600");
    EXPECT_EQ(store.Read("Settings", "TimeSpan"), "45");
    EXPECT_EQ(store.File().value(QStringLiteral("Settings/CTSensor/Timeout")).toString(),
              QStringLiteral("9600"));
    store.DeleteSection("Settings");
    EXPECT_FALSE(store.Read("Settings", "TimeSpan").has_value());
    EXPECT_EQ(store.Read("Settings\\CTSensor", "Timeout"), "9600");
}

TEST(WorkflowDialogs, OleDatesRoundTripThroughThePickers) {
    const double ole = 45419.38310185185;  // 2024-05-07 09:11:40
    const QDateTime time = DateTimeFromOle(ole);
    EXPECT_EQ(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-05-07 09:11:40"));
    EXPECT_NEAR(OleFromDateTime(time), ole, 1e-6);
}

}  // namespace
}  // namespace hydrel::ui
