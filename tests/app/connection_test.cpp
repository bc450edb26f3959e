/*
 * Checks how the document connects and how it shows it: the status-pane texts, the port text for
 * serial and network settings, and questions to an instrument that is still measuring. It also
 * covers an unreachable instrument, the connect banner and the baud-rate check for TellTale.
 * Further tests check command enabling derived from DocumentState, how link errors are shown, and
 * settings saved when the document is destroyed.
 */
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "app/doc_bench.h"

namespace hydrel::app::test {
namespace {

using link::MessageAnswer;

TEST(Connection, StatusPanesFollowTheConnection) {
    DocBench bench;
    ASSERT_TRUE(bench.doc->EnsureCommandMode(true, false)) << bench.doc->Link().ErrorText();
    // The port pane reads "port - baud - timeout".
    EXPECT_EQ(bench.ui.StatusPane(kPanePort), "COM1 - 9600 - 1s");
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Connected");
    bench.doc->Disconnect();
    const std::vector<std::string> writes = bench.ui.StatusWrites(kPaneConnection);
    // At least four writes to the connection pane: the first is "Connecting...", and the last two
    // are "Disconnecting..." then "Disconnected".
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ(writes.front(), "Connecting...");
    EXPECT_EQ(writes[writes.size() - 2], "Disconnecting...");
    EXPECT_EQ(writes.back(), "Disconnected");
    EXPECT_TRUE(bench.Messages().empty());
}

TEST(Connection, PortTextForNetworkSettings) {
    DocBench bench;
    // commType 1 shows address:port and commType 2 shows only the port. In both the baud rate
    // passed in is left out and the timeout kept.
    bench.doc->Settings().commType = 1;
    bench.doc->ShowPortStatus(9600);
    EXPECT_EQ(bench.ui.StatusPane(kPanePort), "127.0.0.1:23 - 1s");
    EXPECT_EQ(bench.doc->PortName(), "127.0.0.1:23");
    bench.doc->Settings().commType = 2;
    bench.doc->ShowPortStatus(9600);
    EXPECT_EQ(bench.ui.StatusPane(kPanePort), "23 - 1s");
}

TEST(Connection, MeasuringInstrumentAskedToStopAndDeclinedInModeFive) {
    sim::InstrumentOptions options = QuietInstrument();
    options.measuring = true;
    DocBench bench(options);
    // Declining the stop question makes EnsureCommandMode fail after that single question.
    bench.ui.Answer(MessageAnswer::kNo);
    EXPECT_FALSE(bench.doc->EnsureCommandMode(true, false));
    ASSERT_EQ(bench.Messages().size(), 1u);
    EXPECT_EQ(bench.Messages()[0],
              "The instrument is collecting data.\rDo you want to stop data collection?\r\r(The "
              "instrument must be stopped if\ryou are starting a new deployment.)");
    // The interrupted instrument is told to go on with its deployment.
    EXPECT_TRUE(bench.Sent("CO"));
    // The measurement is never stopped with MC.
    EXPECT_FALSE(bench.Sent("MC"));
}

TEST(Connection, MeasuringInstrumentStoppedOnYes) {
    sim::InstrumentOptions options = QuietInstrument();
    options.measuring = true;
    DocBench bench(options);
    // A Yes stops the measurement. The link ends in command mode, and CO is not sent.
    bench.ui.Answer(MessageAnswer::kYes);
    ASSERT_TRUE(bench.doc->EnsureCommandMode(true, false));
    EXPECT_EQ(bench.doc->Link().Mode(), link::kModeCommand);
    EXPECT_FALSE(bench.Sent("CO"));
}

TEST(Connection, UnreachableInstrumentGivesOneMessage) {
    sim::FaultPlan faults;
    // The simulated instrument answers nothing from the first byte on.
    faults.silentAfterBytes = 0;
    DocBench bench(QuietInstrument(), {}, faults);
    // Turning off the baud search and shortening the timeout to 300 keep the failing connect
    // short.
    bench.doc->Link().SetBaudSearch(false);
    bench.doc->Link().SetCommTimeout(300);
    EXPECT_FALSE(bench.doc->EnsureCommandMode(true, false));
    const auto messages = bench.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Unable to connect to instrument!");
    // The connection pane falls back to "Disconnected".
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Disconnected");
}

TEST(Connection, ConnectCommandShowsTheBanner) {
    DocBench bench;
    bench.doc->OnConnect();
    const auto messages = bench.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The banner must begin with "Connected!\r" and carry more text after it.
    EXPECT_EQ(messages[0].rfind("Connected!\r", 0), 0u);
    // The ASCII ACK byte must not appear in the banner text.
    EXPECT_EQ(messages[0].find('\x06'), std::string::npos);
    EXPECT_GT(messages[0].size(), std::string("Connected!\r").size());
    // OnConnect closes the port it opened.
    EXPECT_FALSE(bench.doc->Link().PortOpen());
}

TEST(Connection, CheckBaudRateForTellTaleAsksAndSwitches) {
    DocBench bench;
    bench.doc->Settings().tellTale = 1;
    bench.doc->Settings().baudRate = 19200;
    ASSERT_TRUE(bench.doc->EnsureCommandMode(true, false));
    // No answer is queued, so the question is declined and the check fails with 19200 unchanged.
    EXPECT_FALSE(bench.doc->CheckBaudRate(kPurposeDeployment));
    ASSERT_EQ(bench.Messages().size(), 1u);
    EXPECT_EQ(bench.Messages()[0],
              "The serial port baud rate must be 9600\rwhen using TellTale or an acoustic "
              "modem.\r\rPress 'OK' to change it or 'Cancel' to\rinterrupt the deployment "
              "procedure.");
    bench.ui.Answer(MessageAnswer::kOk);
    // Answering OK switches the setting to 9600 and passes.
    EXPECT_TRUE(bench.doc->CheckBaudRate(kPurposeDeployment));
    EXPECT_EQ(bench.doc->Settings().baudRate, 9600);
    bench.doc->Settings().tellTale = 0;
    // With TellTale off no question is asked, so the message count stays at 2.
    EXPECT_TRUE(bench.doc->CheckBaudRate(kPurposeDeployment));
    EXPECT_EQ(bench.Messages().size(), 2u);
}

TEST(CommandEnabling, FollowsTheDocumentState) {
    // A default DocumentState is the idle case. Each of the others sets a single flag.
    DocumentState idle;
    DocumentState online;
    online.online = true;
    DocumentState serialCt;
    serialCt.serialCtPlan = true;
    DocumentState recording;
    recording.diskRecording = true;
    const struct {
        int id;
        const DocumentState& state;
        bool enabled;
    } cases[] = {
        {command::kConnect, idle, true},
        {command::kConnect, online, false},
        {command::kStartRecorderDeployment, online, false},
        {command::kSetClock, serialCt, false},
        {command::kSetClock, idle, true},
        {command::kStopDataCollection, serialCt, false},
        {command::kStopDataCollection, online, true},
        {command::kFileNew, online, false},
        {command::kStartDiskRecording, recording, false},
        {command::kStopDiskRecording, recording, true},
        {command::kStopDiskRecording, idle, false},
        {command::kSerialPort, online, true},
        {command::kViewLog, online, true},
    };
    // The case's command id is printed on a mismatch.
    for (const auto& c : cases) EXPECT_EQ(CommandEnabled(c.id, c.state).enabled, c.enabled) << c.id;
    // Besides enabling, colour commands carry a checked flag.
    EXPECT_TRUE(CommandEnabled(command::kColorWhite, idle).checked);
    EXPECT_FALSE(CommandEnabled(command::kColorBlack, idle).checked);
}

TEST(WindowMessages, LinkErrorsGoRedInPaneOne) {
    DocBench bench;
    // With a first argument of 0, the message pane shows the plain error text in link-error
    // colours. The unknown code 9 gives "Unknown error".
    bench.doc->OnLinkError(0, link::kLinkErrorChecksum);
    EXPECT_EQ(bench.ui.StatusPane(kPaneMessage), "Checksum error");
    EXPECT_EQ(bench.ui.Colours(kPaneMessage), PaneColours::kLinkError);
    bench.doc->OnLinkError(0, link::kLinkErrorOverflow);
    EXPECT_EQ(bench.ui.StatusPane(kPaneMessage), "Data buffer overflow");
    bench.doc->OnLinkError(0, 9);
    EXPECT_EQ(bench.ui.StatusPane(kPaneMessage), "Unknown error");
    bench.doc->OnLinkError(1, link::kLinkErrorChecksum);
    // With a first argument of 1 a bracketed suffix follows the error text.
    EXPECT_EQ(bench.ui.StatusPane(kPaneMessage).rfind("Checksum error [", 0), 0u);
    const std::size_t writes = bench.ui.StatusWrites(kPaneMessage).size();
    // Code 0 writes nothing to the message pane, so the write count stays the same.
    bench.doc->OnLinkError(1, 0);
    EXPECT_EQ(bench.ui.StatusWrites(kPaneMessage).size(), writes);
}

TEST(Settings, DocumentWritesItsSettingsWhenDestroyed) {
    MemorySettingsStore store;
    ScriptedDocumentUi ui;
    {
        CDeployDoc::Services services{store, ui};
        // The data folder is pointed at the temporary directory so the document writes nowhere
        // else.
        services.dataFolder = std::filesystem::temp_directory_path();
        // The document lives only in this scope; its destructor writes the settings into the
        // store.
        CDeployDoc doc(std::move(services));
        EXPECT_EQ(doc.Settings().serialPort, "COM1");
        doc.Settings().baudRate = 38400;
    }
    EXPECT_EQ(store.Read("Settings", "BaudRate"), "38400");
    // Unchanged settings are written too. TimeConst is stored with two decimals.
    EXPECT_EQ(store.Read("Settings", "TimeConst"), "5.00");
}

}  // namespace
}  // namespace hydrel::app::test
