// EnsureCommandMode from the modes an instrument can be found in besides command mode and an
// interrupted measurement, and the link settings the document hands to the link.

#include <gtest/gtest.h>

#include "app/doc_bench.h"
#include "link/firmware_upgrade.h"

namespace hydrel::app::test {
namespace {

using link::MessageAnswer;

TEST(ConnectionModes, AnUnfinishedUpgradeRefusesEveryCommand) {
    sim::InstrumentOptions options = QuietInstrument();
    options.inBootLoader = true;
    DocBench bench(options);
    EXPECT_FALSE(bench.doc->EnsureCommandMode(true, false));
    // One refusal, one message: the boot loader's silence about the head is not told first.
    EXPECT_EQ(bench.Messages(),
              std::vector<std::string>{"The firmware upgrade was not "
                                       "completed.\rPlease try upgrading again."});
    EXPECT_FALSE(bench.doc->Link().PortOpen());
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Disconnected");
}

// Leaves the measuring instrument in data retrieval mode, as a download that was broken off
// leaves it, with the port closed again.
void LeaveInDataRetrievalMode(DocBench& bench) {
    link::CTsComm& link = bench.doc->Link();
    ASSERT_TRUE(bench.doc->OpenPort());
    ASSERT_TRUE(link.Connect(false));
    ASSERT_TRUE(link.SetDataRetMode());
    link.Disconnect();
}

struct RetrievalModeCase {
    const char* name;
    MessageAnswer answer;
    bool commandMode;   // EnsureCommandMode succeeds
    bool continueSent;  // the instrument is told to go on with its deployment
};

class ConnectionInRetrievalMode : public ::testing::TestWithParam<RetrievalModeCase> {};

TEST_P(ConnectionInRetrievalMode, AsksAndContinuesOrStops) {
    const RetrievalModeCase& c = GetParam();
    sim::InstrumentOptions options = QuietInstrument();
    options.measuring = true;
    DocBench bench(options);
    LeaveInDataRetrievalMode(bench);
    bench.ui.Answer(c.answer);
    EXPECT_EQ(bench.doc->EnsureCommandMode(true, false), c.commandMode);
    ASSERT_FALSE(bench.Messages().empty());
    EXPECT_EQ(bench.Messages().back(),
              "The instrument is collecting data.\rDo you want to stop data collection?\r\r(The "
              "instrument must be stopped if\ryou are starting a new deployment.)");
    const std::vector<std::string> commands = bench.Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "CO"), c.continueSent ? 1 : 0);
    if (c.commandMode) {
        EXPECT_EQ(bench.doc->Link().Mode(), link::kModeCommand);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ConnectionInRetrievalMode,
                         ::testing::Values(RetrievalModeCase{"No", MessageAnswer::kNo, false, true},
                                           RetrievalModeCase{"Yes", MessageAnswer::kYes, true,
                                                             false}),
                         [](const ::testing::TestParamInfo<RetrievalModeCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(LinkSettings, TheDocumentHandsItsPortSettingsAndSwitchesToTheLink) {
    CCmdLineInfo switches;
    switches.ParseSwitch("x");
    switches.ParseSwitch("nip");
    DocBench bench(QuietInstrument(), switches);
    bench.doc->Settings().rtsControl = 1;
    bench.doc->Settings().latencyTimer = 16;
    ASSERT_TRUE(bench.doc->EnsureCommandMode(true, false));
    link::CTsComm& link = bench.doc->Link();
    EXPECT_TRUE(link.Port()->RtsControl());
    EXPECT_TRUE(link.VersionChecksOff());
    EXPECT_TRUE(link.DataLoggerSupport());
    // The firmware upgrade reads the switch where the link keeps it.
    EXPECT_TRUE(link::CFirmwareUpgrade(link).VersionChecksOff());
    bench.doc->Disconnect();
}

TEST(LinkSettings, WithoutSwitchesTheChecksStayOn) {
    DocBench bench;
    ASSERT_TRUE(bench.doc->EnsureCommandMode(true, false));
    link::CTsComm& link = bench.doc->Link();
    EXPECT_FALSE(link.Port()->RtsControl());
    EXPECT_FALSE(link.VersionChecksOff());
    EXPECT_FALSE(link.DataLoggerSupport());
    EXPECT_FALSE(link::CFirmwareUpgrade(link).VersionChecksOff());
    bench.doc->Disconnect();
}

}  // namespace
}  // namespace hydrel::app::test
