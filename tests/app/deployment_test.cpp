/*
 * Drives the recorder deployment commands of the document against the simulated instrument. A
 * start goes through the name dialog, the save question, then the instrument checks, the clock
 * dialog and the summary confirmation. After that comes SD, which starts the recording, and the
 * log file. DeployBench adds a large recorder and helpers that queue these answers. Queued message
 * answers are used in the order the questions come, and an unscripted dialog counts as cancelled.
 * The file ends with the erase and load-from-instrument commands.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/doc_bench.h"

namespace hydrel::app::test {
namespace {

using link::MessageAnswer;

// The save question is always the first message of a start that gets past the name dialog.
constexpr const char* kSaveQuestion = "Do you want to save the deployment\rconfiguration to file?";

// An instrument with a 1 GiB recorder, so that the default plan fits.
sim::InstrumentOptions RoomyInstrument() {
    sim::InstrumentOptions options = QuietInstrument();
    options.recorderUnits = 16384;
    return options;
}

struct DeployBench : DocBench {
    // The defaults give a recorder large enough for the default plan, and no faults.
    explicit DeployBench(sim::InstrumentOptions options = RoomyInstrument(),
                         sim::FaultPlan faults = {})
        : DocBench(std::move(options), {}, std::move(faults)) {}

    // The deployment dialog answered with `name`, starting now or one day, two hours and
    // three minutes after the instrument's power-up clock (plus the seconds a run takes).
    void Name(std::string name, bool now = false) {
        // Captures name and now by value, because the script runs later when the dialog is shown.
        // startAt is used only when now is false.
        ui.deployment.Then([name, now](DeploymentDialog& d) {
            d.name = name;
            d.startNow = now;
            d.startAt = CSystemTime(2024, 5, 7, 9, 11, 40).GetDate();
            return true;
        });
    }
    // The save question answered No, the clock dialog cancelled, the summary confirmed.
    void Defaults() {
        // Answers No to the save question. The clock dialog has no script and is cancelled, and
        // the summary is confirmed.
        ui.Answer(MessageAnswer::kNo);
        ui.confirm.ThenOk();
    }
    // A deployment counts as started only once SD has been sent.
    bool Started() { return Sent("SD"); }
    std::string Last() {
        const auto messages = Messages();
        // Gives an empty string when no message was shown, so failure text can still be streamed.
        return messages.empty() ? "" : messages.back();
    }
};

TEST(StartRecorderDeployment, StartsAtThePlannedTimeAndWritesTheLog) {
    DeployBench bench;
    bench.Name("DEP01");
    bench.Defaults();
    ASSERT_TRUE(bench.doc->OnStartRecorderDeployment()) << bench.Last();
    EXPECT_TRUE(bench.Started());
    ASSERT_EQ(bench.ui.confirm.Shown().size(), 1u);
    const std::string summary = bench.ui.confirm.Shown()[0].summary;
    EXPECT_EQ(bench.ui.confirm.Shown()[0].caption, "Start Deployment");
    // The summary begins with 60 '=' characters, then CRLF and the deployment name line.
    EXPECT_EQ(summary.rfind(std::string(60, '=') + "\r\nDeployment   : DEP01\r\n", 0), 0u);
    EXPECT_NE(summary.find("Battery level         (V) : 13.4\r\n"), std::string::npos);
    EXPECT_NE(summary.find("Instrument ID             : HYQ 2417"), std::string::npos);
    EXPECT_NE(summary.find("Hydrel Diva Radez Version 2.00.02\r\n"), std::string::npos);

    const auto messages = bench.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], kSaveQuestion);
    const std::filesystem::path log = bench.folder.Path() / "DEP01.log";
    EXPECT_EQ(messages[1],
              "Successful deployment!\r\rData recording will start in 1 days,\r2 "
              "hours and 3 minutes from now.\r\rPlease disconnect the instrument\r"
              "from the PC before proceeding.\r\rDeployment log file:\r" +
                  log.string());
    std::ifstream in(log, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The log file holds exactly the confirmed summary, byte for byte.
    EXPECT_EQ(text.str(), summary);
    EXPECT_FALSE(bench.doc->Link().PortOpen());
    // A successful start disconnects, and the pane shows it.
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Disconnected");
}

TEST(StartRecorderDeployment, SecondDeploymentAppendsAfterThreeEmptyLines) {
    DeployBench bench;
    for (int run = 0; run < 2; ++run) {
        // Both runs start immediately under the same name, so the second writes to the same log.
        bench.Name("DEP02", true);
        bench.Defaults();
        ASSERT_TRUE(bench.doc->OnStartRecorderDeployment()) << bench.Last();
        EXPECT_NE(bench.Last().find("Data recording will start immediately.\r\r"),
                  std::string::npos);
        // Stop it again for the next run.
        bench.ui.Answer(MessageAnswer::kYes);
        ASSERT_EQ(bench.doc->OnStopRecorderDeployment(), StopOutcome::kStopped) << bench.Last();
        EXPECT_EQ(bench.Last().rfind("Deployment stopped!\r\rComputer time: \t", 0), 0u);
    }
    std::ifstream in(bench.folder.Path() / "DEP02.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string summary = bench.doc->Summary();
    // Two summaries of equal length, joined by three CRLF pairs: 6 extra bytes.
    EXPECT_EQ(text.str().size(), 2 * summary.size() + 6);
    EXPECT_NE(text.str().find("\r\n\r\n\r\n" + std::string(60, '=')), std::string::npos);
}

TEST(StartRecorderDeployment, DeploymentNamesAreCheckedBeforeAnythingIsSent) {
    DeployBench bench;
    // "AB CD" is rejected as invalid and the empty name as missing. The third dialog has no script
    // and cancels, so nothing reaches the instrument.
    bench.Name("AB CD");
    bench.Name("");
    EXPECT_FALSE(bench.doc->OnStartRecorderDeployment());  // the third dialog is cancelled
    EXPECT_EQ(bench.Messages(), (std::vector<std::string>{"Please enter a valid deployment name.",
                                                          "Please enter a deployment name."}));
    EXPECT_EQ(bench.ui.deployment.Shown().size(), 3u);
    EXPECT_TRUE(bench.Commands().empty());
}

TEST(StartRecorderDeployment, SavedPlanPutsTheLogBesideIt) {
    DeployBench bench;
    bench.Name("DEP03");
    const std::filesystem::path dep = bench.folder.Path() / "mooring.dep";
    bench.ui.Answer(MessageAnswer::kYes);
    // The Yes to saving leads to a file dialog, which is answered with this path.
    bench.ui.ChooseNext(dep.string());
    bench.ui.confirm.ThenOk();
    ASSERT_TRUE(bench.doc->OnStartRecorderDeployment()) << bench.Last();
    // The suggested plan file name is the deployment name with ".dep".
    EXPECT_EQ(bench.ui.FileRequests().at(0).defaultName, "DEP03.dep");
    EXPECT_TRUE(std::filesystem::exists(dep));
    EXPECT_EQ(std::filesystem::file_size(dep), 3474u);
    // With a saved plan the log takes the plan's base name and folder, not the deployment name.
    EXPECT_EQ(bench.doc->DeploymentLogPath(), bench.folder.Path() / "mooring.log");
    EXPECT_TRUE(std::filesystem::exists(bench.folder.Path() / "mooring.log"));
}

TEST(StartRecorderDeployment, UnwritablePlanFileEndsTheCommand) {
    DeployBench bench;
    bench.Name("DEP04");
    const std::string dep = (bench.folder.Path() / "missing" / "x.dep").string();
    bench.ui.Answer(MessageAnswer::kYes);
    // The chosen folder does not exist, so the plan cannot be written. The command stops there
    // with the path and "Unable to open file." and sends nothing.
    bench.ui.ChooseNext(dep);
    EXPECT_FALSE(bench.doc->OnStartRecorderDeployment());
    EXPECT_EQ(bench.Last(), dep + "\rUnable to open file.");
    EXPECT_TRUE(bench.Commands().empty());
}

TEST(StartRecorderDeployment, CancelledConfirmationStartsNothing) {
    DeployBench bench;
    bench.Name("DEP05");
    // No to saving. The confirm dialog has no script and is cancelled after being shown once.
    bench.ui.Answer(MessageAnswer::kNo);
    EXPECT_FALSE(bench.doc->OnStartRecorderDeployment());
    EXPECT_EQ(bench.ui.confirm.Shown().size(), 1u);
    EXPECT_FALSE(bench.Started());
    EXPECT_EQ(bench.Messages().size(), 1u);  // only the save question
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

// Each question of the checks, declined: one question, nothing that starts the instrument, and
// the port left open in command mode.
TEST(StartRecorderDeployment, DeclinedChecksStartNothing) {
    using Options = std::function<void(sim::InstrumentOptions&)>;
    using Plan = std::function<void(CConfig&)>;
    // Each case gives the expected question's start, a change to the instrument, and a change to
    // the plan.
    struct Case {
        const char* question;
        Options instrument;
        Plan plan;
    };
    const Plan asIs = [](CConfig&) {};
    const Case cases[] = {
        {"The instrument voltage indicates that it is\roperating off an external power supply."
         "\rWe recommend to configure the instrument\rfor deployment with the batteries that "
         "will\rbe used during the deployment.\r\rDo you want to continue?",
         [](sim::InstrumentOptions& o) { o.batteryMillivolts = 15000; }, asIs},
        {"The battery voltage indicates a used\ralkaline battery pack.\rPlease make sure that "
         "you have sufficient\rcapacity for the desired deployment length.\r\rDo you want to "
         "continue?",
         [](sim::InstrumentOptions& o) { o.batteryMillivolts = 12400; }, asIs},
        {"The instrument is equipped with an\rinductive modem module, but the modem\ris not "
         "enabled.\r\rDo you want to continue?",
         [](sim::InstrumentOptions& o) { o.inductiveModem = true; }, asIs},
        {"The deployment is planned for 60 day(s).",
         [](sim::InstrumentOptions& o) { o.recorderUnits = 64; },
         [](CConfig& plan) {
             // A 60-day plan that needs 2000 for memory, against a recorder of only 64 units,
             // triggers the plan-length question.
             plan.Set(plan::kAssumedDuration, 60.0);
             plan.Set(plan::kMemoryRequired, 2000.0);
         }},
    };
    for (const Case& c : cases) {
        sim::InstrumentOptions options = RoomyInstrument();
        c.instrument(options);
        DeployBench bench(options);
        c.plan(bench.doc->Plan());
        bench.Name("DEP06");
        // The first queued No answers the save question and the second the check. Swapping them
        // would decline the save and then accept the check.
        bench.ui.Answer(MessageAnswer::kNo);  // save
        bench.ui.Answer(MessageAnswer::kNo);  // the check
        EXPECT_FALSE(bench.doc->OnStartRecorderDeployment()) << c.question;
        const auto messages = bench.Messages();
        ASSERT_EQ(messages.size(), 2u) << c.question;
        EXPECT_EQ(messages[1].rfind(c.question, 0), 0u) << messages[1];
        EXPECT_FALSE(bench.Started()) << c.question;
        // A declined check keeps the link open rather than disconnecting.
        EXPECT_TRUE(bench.doc->Link().PortOpen()) << c.question;
        EXPECT_TRUE(bench.ui.confirm.Shown().empty());
    }
}

TEST(StartRecorderDeployment, LithiumPackIsNotAskedAbout) {
    sim::InstrumentOptions options = RoomyInstrument();
    options.batteryMillivolts = 12400;
    DeployBench bench(options);
    // Battery pack 2 stops 12400 mV from raising the used-alkaline question, so only the save
    // question and the success message appear.
    bench.doc->Plan().Set(plan::kBatteryPack, 2);
    bench.Name("DEP07");
    bench.Defaults();
    EXPECT_TRUE(bench.doc->OnStartRecorderDeployment()) << bench.Last();
    EXPECT_EQ(bench.Messages().size(), 2u);
}

TEST(StartRecorderDeployment, ExternalSupplyLimitsAreNotAskedAbout) {
    // 14300 and 16700 mV raise no question, unlike 15000 and 12400 in the declined cases.
    for (const std::uint16_t mv : {14300, 16700}) {
        sim::InstrumentOptions options = RoomyInstrument();
        options.batteryMillivolts = mv;
        DeployBench bench(options);
        bench.Name("DEP08");
        bench.Defaults();
        EXPECT_TRUE(bench.doc->OnStartRecorderDeployment()) << bench.Last();
        EXPECT_EQ(bench.Messages().size(), 2u) << mv;
    }
}

TEST(StartRecorderDeployment, PlannedModemWithoutModuleIsRefused) {
    DeployBench bench;
    // A plan with the inductive modem enabled, on an instrument without the module, is refused by
    // a plain message, not a question.
    bench.doc->Plan().Set(plan::kImmEnabled, 1);
    bench.Name("DEP09");
    bench.ui.Answer(MessageAnswer::kNo);
    EXPECT_FALSE(bench.doc->OnStartRecorderDeployment());
    EXPECT_EQ(bench.Last(),
              "The instrument is not equipped\rwith an inductive modem module.\r\rPlease disable "
              "the inductive modem option.");
    EXPECT_EQ(bench.Messages().size(), 2u);
    EXPECT_FALSE(bench.Started());
}

TEST(StartRecorderDeployment, SerialCtSensorPlanNeeds9600Baud) {
    DeployBench bench;
    // Setting input 2 to 1 in the plan, with 19200 baud in the settings, gets the start refused
    // before the deployment dialog. No command is sent.
    bench.doc->Plan().Set(plan::kInput2, 1);
    bench.doc->Settings().baudRate = 19200;
    bench.ui.Answer(MessageAnswer::kOk);
    EXPECT_FALSE(bench.doc->OnStartRecorderDeployment());
    EXPECT_EQ(bench.Last(),
              "The instrument baud rate must be set\rto 9600 when using a serial CT "
              "sensor.\r\rPlease change your settings.");
    EXPECT_EQ(bench.Messages().size(), 2u);
    EXPECT_TRUE(bench.ui.deployment.Shown().empty());
    EXPECT_TRUE(bench.Commands().empty());
}

TEST(StartRecorderDeployment, RefusedStartReportsTheFailure) {
    sim::FaultPlan faults;
    // The instrument refuses SD. No log is written and the port is closed again.
    faults.refuse = {"SD"};
    DeployBench bench(RoomyInstrument(), faults);
    bench.Name("DEP10");
    bench.Defaults();
    EXPECT_FALSE(bench.doc->OnStartRecorderDeployment());
    EXPECT_EQ(bench.Last(), "Deployment failed!");
    EXPECT_FALSE(std::filesystem::exists(bench.folder.Path() / "DEP10.log"));
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

TEST(StartRecorderDeployment, ClockSetToTheComputerTime) {
    DeployBench bench;
    bench.Name("DEP11");
    bench.ui.Answer(MessageAnswer::kNo);
    // Accepting the clock dialog makes the start send SC. Its report is the second message, after
    // the save question.
    bench.ui.clock.ThenOk();
    bench.ui.confirm.ThenOk();
    ASSERT_TRUE(bench.doc->OnStartRecorderDeployment()) << bench.Last();
    ASSERT_EQ(bench.ui.clock.Shown().size(), 1u);
    EXPECT_TRUE(bench.ui.clock.Shown()[0].deploymentMode);
    EXPECT_TRUE(bench.Sent("SC"));
    EXPECT_EQ(bench.Messages().at(1).rfind("Instrument clock set to ", 0), 0u);
}

TEST(StopRecorderDeployment, InstrumentInCommandModeIsLeftAlone) {
    DeployBench bench;
    // An instrument already in command mode is not asked about and not stopped. The port is closed
    // again.
    EXPECT_EQ(bench.doc->OnStopRecorderDeployment(), StopOutcome::kNotMeasuring);
    EXPECT_TRUE(bench.Messages().empty());
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

TEST(StopRecorderDeployment, DeclinedStopLeavesItMeasuring) {
    sim::InstrumentOptions options = RoomyInstrument();
    options.measuring = true;
    DeployBench bench(options);
    // Declining the question keeps the measurement running, so MC is not sent.
    bench.ui.Answer(MessageAnswer::kNo);
    EXPECT_EQ(bench.doc->OnStopRecorderDeployment(), StopOutcome::kDeclined);
    EXPECT_EQ(bench.Messages(),
              (std::vector<std::string>{
                  "The instrument is collecting data.\rAre you sure you want to stop?"}));
    EXPECT_FALSE(bench.Sent("MC"));
}

}  // namespace
}  // namespace hydrel::app::test

namespace hydrel::app::test {
namespace {

TEST(EraseRecorder, AskedFirstThenErased) {
    DocBench bench;
    // No answer is queued, so the erase question is declined and nothing is sent.
    bench.doc->OnEraseRecorder();  // declined by default
    EXPECT_TRUE(bench.Commands().empty());
    bench.ui.Answer(link::MessageAnswer::kYes);
    bench.doc->OnEraseRecorder();
    // After a Yes the recorder is erased, and the port is closed again.
    EXPECT_EQ(bench.Messages().back(), "Recorder erased.");
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

TEST(LoadFromInstrument, ThePlanFollowsTheInstrument) {
    // With the "x" switch another software version only warns.
    CCmdLineInfo switches;
    switches.ParseSwitch("x");
    DocBench bench(QuietInstrument(), switches);
    // A marker value that the load must replace with the instrument's own interval.
    bench.doc->Plan().Set(plan::kMeasurementInterval, 1234);
    bench.doc->OnLoadFromInstrument();
    EXPECT_NE(bench.doc->Plan().Get(plan::kMeasurementInterval), 1234);
    // At most one message, the version warning that the "x" switch allows.
    EXPECT_LE(bench.Messages().size(), 1u);
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

}  // namespace
}  // namespace hydrel::app::test
