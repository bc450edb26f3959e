/*
 * Drives online collection through the document against the simulated instrument. Each test builds
 * its own OnlineBench and calls StartOnline, StartCheck or OnStartWithRecorder, then
 * StopDataCollection. It then checks the commands sent, the connection status pane, the chart
 * span, and the messages shown. The scripted person's answers are queued before the call that asks
 * the question, because the stop question is put only when a collection that sent commands is
 * ended.
 */
#include <gtest/gtest.h>

#include "app/doc_bench.h"
#include "app/record_routing.h"

namespace hydrel::app::test {
namespace {

using link::MessageAnswer;

// The question StopDataCollection puts before ending an ordinary collection. The range check test
// asserts it never appears.
constexpr const char* kStopQuestion =
    "The instrument is collecting data.\rAre you sure you want to stop?";

struct OnlineBench : DocBench {
    explicit OnlineBench(CCmdLineInfo switches = {}, sim::FaultPlan faults = {})
        : DocBench(QuietInstrument(), std::move(switches), std::move(faults)) {}
    // Latest message shown, or an empty string when none, so failure output can always print it.
    std::string Last() {
        const auto m = Messages();
        return m.empty() ? "" : m.back();
    }
    // Counts sent commands that begin with `command`, since rfind at position 0 is a prefix test.
    // For example, "MC" also counts an "MC" carrying arguments.
    std::size_t Count(std::string_view command) {
        std::size_t n = 0;
        for (const std::string& c : Commands()) n += c.rfind(command, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST(StartOnline, EachKindSendsItsStartCommand) {
    struct Case {
        int kind;
        const char* command;
    };
    // Kind 1 starts with ST, 2 with SR, and 0 with SS. Each case gets a fresh bench so no earlier
    // collection is still running.
    for (const Case& c : {Case{1, "ST"}, Case{2, "SR"}, Case{0, "SS"}}) {
        OnlineBench bench;
        ASSERT_TRUE(bench.doc->StartOnline(c.kind)) << c.kind << ": " << bench.Last();
        EXPECT_TRUE(bench.Received(c.command)) << c.kind;
        EXPECT_TRUE(bench.doc->Online());
        EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Collecting...");
        EXPECT_EQ(bench.doc->Link().Conf().MeasurementMode(), c.kind);
        // The charts keep ten seconds for the sensors only, else four measurement intervals.
        const int span =
            c.kind == 0 ? 10 : std::max(30, 4 * bench.doc->Plan().Get(plan::kMeasurementInterval));
        EXPECT_EQ(bench.views.timeSpan, span) << c.kind;
        // Yes is queued first, so the stop question is answered and the collection really ends.
        bench.ui.Answer(MessageAnswer::kYes);
        bench.doc->StopDataCollection();
        EXPECT_FALSE(bench.doc->Online());
    }
}

TEST(StartOnline, WaveBurstTheInstrumentRefusesEndsDisconnected) {
    OnlineBench bench;
    // Kind 10 gets as far as sending AD. The instrument does not enter acquisition, so the
    // document is left disconnected with the acquisition error.
    EXPECT_FALSE(bench.doc->StartOnline(10));
    EXPECT_TRUE(bench.Sent("AD"));
    EXPECT_FALSE(bench.doc->Online());
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Disconnected");
    EXPECT_NE(bench.Last().find("Unable to enter data acquisition mode!"), std::string::npos);
}

TEST(StartOnline, InductiveModemPlanIsRefusedBeforeAnythingIsSent) {
    OnlineBench bench;
    // The plan check comes before the port is used, so no command at all is recorded.
    bench.doc->Plan().Set(plan::kImmEnabled, 1);
    EXPECT_FALSE(bench.doc->StartOnline(1));
    EXPECT_EQ(bench.Messages(), std::vector<std::string>{"Inductive modem communication\ris not "
                                                         "supported for online measurements."});
    EXPECT_TRUE(bench.Commands().empty());
}

TEST(StartOnline, RefusedStartDisconnects) {
    sim::FaultPlan faults;
    // The simulated instrument refuses ST. The document must then close the port as well as report
    // the failure.
    faults.refuse = {"ST"};
    OnlineBench bench({}, faults);
    EXPECT_FALSE(bench.doc->StartOnline(1));
    EXPECT_FALSE(bench.doc->Online());
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Disconnected");
    EXPECT_FALSE(bench.doc->Link().PortOpen());
    EXPECT_NE(bench.Last().find("Unable to enter data acquisition mode!"), std::string::npos)
        << bench.Last();
}

TEST(StartOnline, ListenOnlySendsNothing) {
    CCmdLineInfo switches;
    // In listen-only mode neither start nor stop sends anything, and stopping clears the
    // ListenOnly flag.
    switches.listenOnly = true;
    OnlineBench bench(switches);
    ASSERT_TRUE(bench.doc->StartOnline(1)) << bench.Last();
    EXPECT_TRUE(bench.doc->ListenOnly());
    EXPECT_TRUE(bench.Commands().empty());
    bench.doc->StopDataCollection();
    EXPECT_FALSE(bench.doc->Online());
    EXPECT_FALSE(bench.doc->ListenOnly());
    EXPECT_TRUE(bench.Commands().empty());
}

TEST(StopDataCollection, DeclinedQuestionKeepsCollecting) {
    OnlineBench bench;
    ASSERT_TRUE(bench.doc->StartOnline(1));
    // MC count taken before the declined question. An unchanged count shows that saying No sent no
    // break.
    const std::size_t breaks = bench.Count("MC");
    bench.ui.Answer(MessageAnswer::kNo);
    EXPECT_FALSE(bench.doc->StopDataCollection());
    EXPECT_EQ(bench.Messages().back(), kStopQuestion);
    EXPECT_TRUE(bench.doc->Online());
    EXPECT_EQ(bench.Count("MC"), breaks);
    bench.ui.Answer(MessageAnswer::kYes);
    EXPECT_TRUE(bench.doc->StopDataCollection());
    EXPECT_FALSE(bench.doc->Online());
    EXPECT_EQ(bench.ui.StatusPane(kPaneConnection), "Disconnected");
}

TEST(StopDataCollection, WithRecorderReportsTheClocks) {
    OnlineBench bench;
    // The scripted dialog names the deployment and accepts; the clock dialog is then accepted too.
    bench.ui.startWithRecorder.Then([](StartWithRecorderDialog& d) {
        d.name = "LIVE01";
        return true;
    });
    bench.ui.clock.ThenOk();
    ASSERT_TRUE(bench.doc->OnStartWithRecorder()) << bench.Last();
    EXPECT_TRUE(bench.Sent("SR"));
    EXPECT_EQ(bench.doc->Plan().Get(plan::kDeploymentName), "LIVE01");
    bench.ui.Answer(MessageAnswer::kYes);
    bench.doc->StopDataCollection();
    EXPECT_EQ(bench.Last().rfind("Deployment stopped!\r\rComputer time: \t", 0), 0u)
        << bench.Last();
    EXPECT_NE(bench.Last().find("\rTime difference: \t"), std::string::npos);
    // The instrument's clock is shown as a time, not as an invalid one.
    EXPECT_EQ(bench.Last().find("Invalid"), std::string::npos) << bench.Last();
}

TEST(StartCheck, RangeCheckShowsTheProbeViewAndStopsWithoutQuestion) {
    OnlineBench bench;
    // StartCheck(false) is the range check. It uses measurement mode 7 and the probe view, and
    // stopping it puts the charts back without asking.
    ASSERT_TRUE(bench.doc->StartCheck(false)) << bench.Last();
    EXPECT_TRUE(bench.doc->CheckMode());
    EXPECT_EQ(bench.views.lowerPane, LowerPane::kProbeCheck);
    EXPECT_EQ(bench.doc->Link().Conf().MeasurementMode(), 7);
    bench.doc->StopDataCollection();
    EXPECT_FALSE(bench.doc->Online());
    EXPECT_FALSE(bench.doc->CheckMode());
    EXPECT_EQ(bench.views.lowerPane, LowerPane::kCharts);
    for (const std::string& m : bench.Messages()) EXPECT_NE(m, kStopQuestion);
}

}  // namespace
}  // namespace hydrel::app::test
