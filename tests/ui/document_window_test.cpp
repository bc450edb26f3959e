// The main window on the document, driven through its menu commands against the simulated
// instrument inside the program: every dialog and question is answered by a script that plays
// the person at the computer.

#include "ui/document_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "config/deployment_plan.h"
#include "config/ts_conf.h"
#include "data/crc16.h"
#include "data/current_data.h"
#include "data/record_raw.h"
#include "link/short_sleep.h"
#include "sim/in_process_instrument.h"
#include "ui/command_ids.h"
#include "ui/data_sweep_view.h"
#include "ui/graph_tabbed_view.h"
#include "ui/hydrel_view.h"
#include "ui/main_frame.h"
#include "ui/probe_view.h"
#include "ui/qt_settings_store.h"
#include "ui/scripted_answers.h"
#include "ui/test_tabbed_view.h"
#include "ui/workflow_dlgs.h"
#include "ui_test_support.h"

namespace hydrel::ui {
namespace {

using ScriptedPerson = ScriptedAnswers;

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
    app::CDeployDoc& Doc() { return window_->Document(); }

    // The instrument measures every second, and its diagnostics burst (which comes first and
    // holds back the velocity records while it lasts) is one sample long, so that a run of work
    // takes seconds.
    void PlanOneSecondRecords() {
        Doc().Plan().Set(plan::kMeasurementInterval, 1);
        Doc().Plan().Set(plan::kAverageInterval, 1);
        Doc().Plan().Set(plan::kDiagnosticsSamples, 1);
    }
    // Lets the window work until `done` holds; the bound only ends a run that went wrong.
    static bool WaitFor(const std::function<bool()>& done) {
        constexpr qint64 kBoundMs = 30000;
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < kBoundMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    }
    // Records of every kind (the instrument's diagnostics among them).
    bool WaitForRecords(std::uint64_t count) {
        return WaitFor([this, count] { return Doc().Display().records >= count; });
    }
    // Velocity records, as the velocity chart counts them.
    bool WaitForVelocityPoints(unsigned count) {
        return WaitFor([this, count] {
            const CGraphTabbedView* graphs = frame_.GraphView();
            return graphs != nullptr &&
                   graphs->TimeChart(kVelocityChart)->GetSweep().WriteIndex() >= count;
        });
    }
    std::filesystem::path Folder() const { return folder_.path().toStdString(); }
    // The link's pauses between commands cut short: the simulated instrument answers at once.
    void ShortenWaits() { Doc().Link().SetSleeper(link::test::ShortSleep); }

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

// The beam velocities of the document's newest velocity record, decoded here on their own:
// what the table and the charts must show.
std::array<double, 3> NewestVelocities(const app::CDeployDoc& doc) {
    CCurrentData current;
    current.Beams = doc.Plan().Get(plan::kBeams);
    const std::vector<std::uint8_t>& record = doc.Display().velocity;
    EXPECT_TRUE(current.Decode(nullptr, record.data(), record.size()));
    return {current.Velocity(0, 0), current.Velocity(1, 0), current.Velocity(2, 0)};
}

using test::FindRow;

std::string Fixed3(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.3lf", value);
    return text;
}

TEST_F(DocumentWindowTest, OnlineRecordsReachTheTableAndTheCharts) {
    ScriptedPerson person;
    ShortenWaits();
    PlanOneSecondRecords();
    frame_.RunCommand(cmd::kStartDataCollection);
    ASSERT_TRUE(Doc().Online()) << (person.messages.empty() ? ""
                                                            : person.messages.back().toStdString());
    ASSERT_TRUE(WaitForVelocityPoints(3));
    const std::array<double, 3> newest = NewestVelocities(Doc());

    // The table holds the newest record's velocities, beam by beam.
    const TabularRow* velocity = FindRow(*frame_.UpperView(), "Velocity (m/s)");
    ASSERT_NE(velocity, nullptr);
    ASSERT_GE(velocity->values.size(), 3u);
    for (int beam = 0; beam < 3; ++beam) {
        EXPECT_EQ(velocity->values[static_cast<std::size_t>(beam)],
                  Fixed3(newest[static_cast<std::size_t>(beam)]))
            << beam;
    }
    // The velocity chart has a point per record, the newest one last.
    CSingleSweepView* chart = frame_.GraphView()->TimeChart(kVelocityChart);
    ASSERT_NE(chart, nullptr);
    const unsigned written = chart->GetSweep().WriteIndex();
    EXPECT_GE(written, 3u);
    for (int beam = 0; beam < 3; ++beam) {
        EXPECT_DOUBLE_EQ(chart->GetChart().Y(beam, static_cast<int>(written) - 1),
                         newest[static_cast<std::size_t>(beam)])
            << beam;
    }
    chart->GetChart().Redraw();
    EXPECT_GE(chart->GetChart().DrawnPoints(0), 3);

    person.messages.clear();
    frame_.RunCommand(cmd::kStopDataCollection);
    EXPECT_FALSE(Doc().Online());
}

TEST_F(DocumentWindowTest, WholeRunOfWorkThroughTheWindow) {
    ScriptedPerson person;
    ShortenWaits();
    PlanOneSecondRecords();
    frame_.RunCommand(cmd::kConnect);
    ASSERT_FALSE(person.messages.empty());
    EXPECT_TRUE(person.messages[0].startsWith(QStringLiteral("Connected!\n")));

    // A recorder deployment, confirmed, then stopped again.
    frame_.RunCommand(cmd::kStartRecorderDeployment);
    EXPECT_NE(
        std::find(person.dialogs.begin(), person.dialogs.end(), QStringLiteral("CConfirmDlg")),
        person.dialogs.end());
    ASSERT_TRUE(person.messages.back().startsWith(QStringLiteral("Successful deployment!\n")))
        << person.messages.back().toStdString();
    frame_.RunCommand(cmd::kStopRecorderDeployment);
    EXPECT_TRUE(person.messages.back().startsWith(QStringLiteral("Deployment stopped!")));

    // Online collection with the recorder: the records reach the table and the charts.
    frame_.RunCommand(cmd::kStartWithRecorder);
    ASSERT_TRUE(Doc().Online()) << person.messages.back().toStdString();
    ASSERT_TRUE(WaitForVelocityPoints(2));
    const TabularRow* velocity = FindRow(*frame_.UpperView(), "Velocity (m/s)");
    ASSERT_NE(velocity, nullptr);
    EXPECT_EQ(velocity->values[0], Fixed3(NewestVelocities(Doc())[0]));
    EXPECT_GE(frame_.GraphView()->TimeChart(kVelocityChart)->GetSweep().WriteIndex(), 2u);

    // Disk recording through its options dialog, closed with Start.
    const std::filesystem::path base = Folder() / "online";
    person.recordingName = QString::fromStdString(base.string());
    frame_.RunCommand(cmd::kDiskRecording);
    ASSERT_TRUE(Doc().DiskRecording());
    EXPECT_TRUE(Pane(1).startsWith(QStringLiteral("Recording to: ")));
    const std::uint64_t before = Doc().Display().records;
    ASSERT_TRUE(WaitForRecords(before + 2));
    frame_.RunCommand(cmd::kStopDiskRecording);
    EXPECT_FALSE(Doc().DiskRecording());
    // The file is there under its name, whole: a configuration head and the records after it.
    const std::filesystem::path recorded = Folder() / "online.hyq";
    ASSERT_TRUE(std::filesystem::exists(recorded));
    EXPECT_GT(std::filesystem::file_size(recorded), 2u * 40u);
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
    }

    frame_.RunCommand(cmd::kStopDataCollection);
    EXPECT_FALSE(Doc().Online());
    EXPECT_EQ(Pane(2), QStringLiteral("Disconnected"));

    // Retrieval of the recorder's newest file through the document's dialog loop.
    const std::filesystem::path downloaded = Folder() / "retrieved.hyq";
    person.fileChoice = QString::fromStdString(downloaded.string());
    person.retrieveFirstFile = true;
    person.messages.clear();
    frame_.RunCommand(cmd::kDataRetrieval);
    EXPECT_NE(std::find(person.dialogs.begin(), person.dialogs.end(),
                        QStringLiteral("CDataRetrievalDlg")),
              person.dialogs.end());
    ASSERT_TRUE(std::filesystem::exists(downloaded))
        << (person.messages.empty() ? "" : person.messages.back().toStdString());
    EXPECT_GT(std::filesystem::file_size(downloaded), 0u);
    EXPECT_EQ(Pane(2), QStringLiteral("Disconnected"));
}

TEST_F(DocumentWindowTest, ClosingTheWindowDuringACollectionStopsIt) {
    ScriptedPerson person;
    PlanOneSecondRecords();
    frame_.RunCommand(cmd::kStartDataCollection);
    ASSERT_TRUE(Doc().Online());
    frame_.close();
    EXPECT_FALSE(Doc().Online());
    EXPECT_FALSE(Doc().Link().AcquisitionRunning());
    ASSERT_FALSE(person.messages.empty());
    EXPECT_EQ(person.messages.front(), QStringLiteral("Do you want to stop data collection?"));
}

TEST_F(DocumentWindowTest, LostPortDuringACollectionIsReportedAndTheWindowStaysUsable) {
    ScriptedPerson person;
    PlanOneSecondRecords();
    frame_.RunCommand(cmd::kStartDataCollection);
    ASSERT_TRUE(Doc().Online());
    ASSERT_TRUE(WaitForRecords(1));
    window_->Simulated().DropLine();
    ASSERT_TRUE(WaitFor([this] { return !Doc().Online(); }));
    ASSERT_FALSE(person.messages.empty());
    EXPECT_EQ(
        person.messages.back(),
        QStringLiteral("The connection to the instrument was lost.\nData collection stopped."));
    EXPECT_EQ(Pane(2), QStringLiteral("Disconnected"));
    // The window goes on: the commands of a disconnected document are there again.
    frame_.UpdateCommandStates();
    EXPECT_TRUE(frame_.Action(cmd::kConnect)->isEnabled());
    EXPECT_TRUE(frame_.Action(cmd::kStartDataCollection)->isEnabled());
    EXPECT_TRUE(frame_.Action(cmd::kDataRetrieval)->isEnabled());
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

namespace hydrel::ui {
namespace {

// --- The check views, fed from the document's records -----------------------------------------

TEST_F(DocumentWindowTest, RangeCheckRecordsReachTheProbeView) {
    ScriptedPerson person;
    ShortenWaits();
    frame_.RunCommand(cmd::kStartRangeCheck);
    ASSERT_TRUE(Doc().CheckMode())
        << (person.messages.empty() ? "" : person.messages.back().toStdString());
    CProbeView* probe = frame_.ProbeView();
    ASSERT_NE(probe, nullptr);
    ASSERT_TRUE(WaitFor([probe] { return probe->GetChart().DrawnPoints(0) > 0; }));
    // Sample k of beam 1 is drawn at the amplitude byte the record carries for it.
    const std::vector<std::uint8_t>& raw = Doc().Display().raw;
    ProbeCheckLayout layout;
    ASSERT_TRUE(ReadProbeCheckLayout(raw.data(), raw.size(), Doc().Link().Beams(),
                                     static_cast<int>(Doc().Link().Type()), layout));
    EXPECT_DOUBLE_EQ(probe->GetChart().Y(0, 0), raw[layout.amplitudeOffset]);
    frame_.RunCommand(cmd::kStopDataCollection);
    EXPECT_FALSE(Doc().Online());
    EXPECT_NE(frame_.GraphView(), nullptr);
}

// A block record of the instrument test: 1024 samples of sine, cosine and amplitude.
std::vector<std::uint8_t> BlockRecord() {
    std::vector<std::uint8_t> record(4 + kBlockSamples * 6);
    record[0] = 0xA5;
    record[1] = 0x03;
    record[2] = static_cast<std::uint8_t>(record.size() / 2);
    record[3] = static_cast<std::uint8_t>(record.size() / 2 >> 8);
    for (int i = 0; i < kBlockSamples; ++i) {
        const std::size_t at = 4 + static_cast<std::size_t>(i) * 6;
        const auto sine = static_cast<std::uint16_t>(i * 30 - 15000);
        const auto cosine = static_cast<std::uint16_t>(15000 - i * 20);
        record[at] = static_cast<std::uint8_t>(sine);
        record[at + 1] = static_cast<std::uint8_t>(sine >> 8);
        record[at + 2] = static_cast<std::uint8_t>(cosine);
        record[at + 3] = static_cast<std::uint8_t>(cosine >> 8);
        record[at + 4] = static_cast<std::uint8_t>(i % 256);
    }
    return record;
}

TEST_F(DocumentWindowTest, BlockRecordsReachTheTestView) {
    ScriptedPerson person;
    ShortenWaits();
    frame_.RunCommand(cmd::kStartTest);
    ASSERT_TRUE(Doc().CheckMode());
    CTestTabbedView* test = frame_.TestView();
    ASSERT_NE(test, nullptr);
    // The simulated instrument sends no block records: one arrives as the stream delivers it.
    const std::vector<std::uint8_t> record = BlockRecord();
    ASSERT_TRUE(Doc().Link().Online().TakeRecord(record.data(), record.size(),
                                                 std::chrono::system_clock::now()) ||
                !Doc().Link().Online().RawRecord(0x03).empty());
    Doc().ProcessRecord(0x03);
    Chart& amplitude = test->Amplitude().GetChart();
    EXPECT_EQ(amplitude.DrawnPoints(2), kBlockSamples);
    EXPECT_DOUBLE_EQ(amplitude.Y(0, 1), 30 - 15000);  // sine of sample 1
    EXPECT_DOUBLE_EQ(amplitude.Y(2, 5), 5);           // amplitude of sample 5
    EXPECT_EQ(test->SineCosine().GetChart().DrawnPoints(0), kBlockSamples);
    frame_.RunCommand(cmd::kStopDataCollection);
    EXPECT_FALSE(Doc().Online());
}

// --- The program's end ------------------------------------------------------------------------

// The main loop may end while a collection runs and the window was never closed (a picture
// run ends so); the program must still end.
TEST_F(DocumentWindowTest, EndingTheEventLoopDuringACollectionLetsTheProgramEnd) {
    ScriptedPerson person;
    PlanOneSecondRecords();
    frame_.RunCommand(cmd::kStartDataCollection);
    ASSERT_TRUE(Doc().Online());
    ASSERT_TRUE(WaitForRecords(1));
    QTimer::singleShot(0, [] { QApplication::quit(); });
    QApplication::exec();
    window_.reset();
    SUCCEED();
}

// --- Sensor Head... ---------------------------------------------------------------------------

// The simulated instrument's own head record, as a head configuration file.
std::string WriteHeadFile(const std::filesystem::path& folder) {
    sim::InProcessInstrument reference;
    const CTsConf held = reference.With([](sim::Instrument& i) { return i.Config(); });
    const std::filesystem::path file = folder / "head.bin";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(held.Head().data()),
               static_cast<std::streamsize>(held.Head().size()));
    return file.string();
}

bool HeadWritten(const std::vector<std::string>& commands) {
    return std::any_of(commands.begin(), commands.end(),
                       [](const std::string& c) { return c.rfind("HC", 0) == 0; });
}

TEST_F(DocumentWindowTest, SensorHeadLoadsTheFileOnceTheEraseWarningIsConfirmed) {
    ScriptedPerson person;
    ShortenWaits();
    person.fileChoice = QString::fromStdString(WriteHeadFile(Folder()));
    frame_.RunCommand(cmd::kSensorHead);
    ASSERT_GE(person.messages.size(), 2u);
    EXPECT_TRUE(person.messages[0].contains(
        QStringLiteral("will be erased when loading new head configuration.")));
    EXPECT_EQ(person.messages.back(), QStringLiteral("Head configuration succeeded!"));
    EXPECT_TRUE(HeadWritten(window_->Simulated().ReceivedCommands()));
    EXPECT_FALSE(Doc().Link().PortOpen());
    EXPECT_FALSE(frame_.CommandsHeld());
}

TEST_F(DocumentWindowTest, SensorHeadDeclinedAtTheEraseWarningSendsNothing) {
    ScriptedPerson person;
    person.fileChoice = QString::fromStdString(WriteHeadFile(Folder()));
    person.declined << QStringLiteral("will be erased");
    frame_.RunCommand(cmd::kSensorHead);
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_TRUE(window_->Simulated().ReceivedCommands().empty());
    EXPECT_EQ(Pane(2), QStringLiteral("Disconnected"));
}

// --- Firmware Upgrade... ------------------------------------------------------------------------

TEST_F(DocumentWindowTest, FirmwareUpgradeRunsWhileTheWindowGoesOn) {
    ScriptedPerson person;
    ShortenWaits();
    // The transfer at the line's own rate: no rate switch, whose searches cost seconds.
    Doc().Settings().highBaudRate = Doc().Settings().baudRate;
    std::vector<std::uint8_t> image(2 * 4096 + 300);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    const std::uint16_t crc = Crc16Xmodem(image.data(), image.size());
    image.push_back(static_cast<std::uint8_t>(crc));
    image.push_back(static_cast<std::uint8_t>(crc >> 8));
    const std::filesystem::path file = Folder() / "HYDREL_337.bin";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    person.fileChoice = QString::fromStdString(file.string());
    // The window's own timers go on while the instrument is upgraded.
    int ticksDuringTheUpgrade = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (frame_.CommandsHeld()) ++ticksDuringTheUpgrade;
    });
    tick.start(10);
    frame_.RunCommand(cmd::kFirmwareUpgrade);
    ASSERT_FALSE(person.messages.empty());
    EXPECT_TRUE(person.messages[0].contains(QStringLiteral("when upgrading firmware.")));
    EXPECT_EQ(person.messages.size(), 1u) << person.messages.back().toStdString();
    const std::vector<std::string> commands = window_->Simulated().ReceivedCommands();
    for (const char* command : {"BL", "UG", "BU"}) {
        EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [command](const std::string& c) {
            return c.rfind(command, 0) == 0;
        })) << command;
    }
    EXPECT_GT(ticksDuringTheUpgrade, 5);
    EXPECT_FALSE(frame_.CommandsHeld());
    EXPECT_FALSE(Doc().Link().PortOpen());
}

}  // namespace
}  // namespace hydrel::ui
