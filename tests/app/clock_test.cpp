/*
 * Checks the document's instrument-clock command: which dialog values it presents, what time it
 * sends, the message it reports, and how it ends on a cancel or a refusal. The file also checks
 * the typed date-time parser. DocBench supplies a scripted UI and a simulated instrument. Each
 * test queues its dialog answers before it calls the document.
 */
#include <gtest/gtest.h>

#include "app/date_time_text.h"
#include "app/doc_bench.h"

namespace hydrel::app::test {
namespace {

// The script turns off usePcTime and picks 2030-01-02 03:04:05. Shown() records the dialog as it
// was presented, before the script changed it. The argument false is therefore seen as
// deploymentMode false, with usePcTime still at its default of true.
TEST(SetInstrumentClock, ChosenTimeIsSetAndReadBack) {
    DocBench bench;
    bench.ui.clock.Then([](SetClockDialog& d) {
        d.usePcTime = false;
        d.chosenTime = CSystemTime(2030, 1, 2, 3, 4, 5).GetDate();
        return true;
    });
    EXPECT_TRUE(bench.doc->SetInstrumentClock(false));
    ASSERT_EQ(bench.ui.clock.Shown().size(), 1u);
    EXPECT_FALSE(bench.ui.clock.Shown()[0].deploymentMode);
    EXPECT_TRUE(bench.ui.clock.Shown()[0].usePcTime);
    EXPECT_GT(bench.ui.clock.Shown()[0].instrumentTime, 0.0);
    const auto messages = bench.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // Only the start of the message is compared: the fixed text, then the first 14 characters of
    // the formatted chosen time with its seconds set to zero.
    EXPECT_EQ(messages[0].rfind(
                  "Instrument clock set to " +
                      DateTimeText(CSystemTime(2030, 1, 2, 3, 4, 0).GetDate()).substr(0, 14),
                  0),
              0u)
        << messages[0];
    // The command must close the port it opened and leave every wait cursor it pushed popped
    // again.
    EXPECT_FALSE(bench.doc->Link().PortOpen());
    EXPECT_EQ(bench.ui.WaitCursorDepth(), 0);
}

TEST(SetInstrumentClock, TickedBoxTakesTheComputerTime) {
    DocBench bench;  // the document's computer clock reads 2024-05-06 07:08:30
    // The script leaves usePcTime at its default of true, so the chosen 2030 time is passed over
    // in favour of the document's computer time.
    bench.ui.clock.Then([](SetClockDialog& d) {
        d.chosenTime = CSystemTime(2030, 1, 2, 3, 4, 5).GetDate();  // ignored
        return true;
    });
    EXPECT_TRUE(bench.doc->SetInstrumentClock(true));
    // Reads the simulated instrument's running clock through With. Only the year and month are
    // checked, because seconds pass during the run.
    const CSystemTime held = bench.instrument.With([](sim::Instrument& i) { return i.ClockNow(); });
    EXPECT_EQ(held.wYear, 2024);
    EXPECT_EQ(held.wMonth, 5);
}

// No script is queued, so the dialog is cancelled. That counts as success, yet no SC is sent and
// no message is shown. The argument true appears as deploymentMode.
TEST(SetInstrumentClock, CancelSetsNothingAndIsNoFailure) {
    DocBench bench;
    EXPECT_TRUE(bench.doc->SetInstrumentClock(true));
    EXPECT_FALSE(bench.Sent("SC"));
    EXPECT_TRUE(bench.Messages().empty());
    EXPECT_TRUE(bench.ui.clock.Shown().at(0).deploymentMode);
}

TEST(SetInstrumentClock, RefusedClockCommandIsAFailure) {
    sim::FaultPlan faults;
    faults.refuse = {"SC"};
    // The fault plan makes the simulated instrument refuse SC. The command must then report
    // failure and must not show the success text.
    DocBench bench(QuietInstrument(), {}, faults);
    bench.ui.clock.ThenOk();
    EXPECT_FALSE(bench.doc->SetInstrumentClock(false));
    for (const std::string& m : bench.Messages())
        EXPECT_EQ(m.find("Instrument clock set to"), std::string::npos);
}

TEST(SetInstrumentClock, ProductionSwitchAddsTheTiming) {
    CCmdLineInfo switches;
    // The "prod" switch appends the timing text "\rDiff = ... sec, " to the single clock message.
    switches.ParseSwitch("prod");
    DocBench bench(QuietInstrument(), switches);
    bench.ui.clock.ThenOk();
    EXPECT_TRUE(bench.doc->SetInstrumentClock(false));
    ASSERT_EQ(bench.Messages().size(), 1u);
    EXPECT_NE(bench.Messages()[0].find("\rDiff = "), std::string::npos);
    EXPECT_NE(bench.Messages()[0].find(" sec, "), std::string::npos);
}

// A full "YYYY-MM-DD hh:mm:ss" with a space separator is required. Seconds may be left out only
// with kOptional. An impossible day such as Feb 30, a 'T' separator, year 2090 and non-digit
// seconds are all rejected.
TEST(DateTimeText, TypedTimes) {
    EXPECT_TRUE(ParseDateTime("2024-05-06 07:08:09"));
    EXPECT_FALSE(ParseDateTime("2024-05-06 07:08"));
    EXPECT_TRUE(ParseDateTime("2024-05-06 07:08", SecondsField::kOptional));
    EXPECT_FALSE(ParseDateTime("2024-02-30 07:08", SecondsField::kOptional));
    EXPECT_FALSE(ParseDateTime("2024-05-06T07:08:09"));
    EXPECT_FALSE(ParseDateTime("2090-01-01 00:00:00"));
    EXPECT_FALSE(ParseDateTime("2024-05-06 07:08:0x"));
}

}  // namespace
}  // namespace hydrel::app::test
