// The checks of a plan: each correction, notice, warning and error with its trigger.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/deployment_plan.h"
#include "config/plan_messages.h"

namespace hydrel {
namespace {

using namespace plan;

// An average longer than the measurement interval is cut to it without a notice: 700 becomes 600.
TEST(PlanValidation, AverageLongerThanTheMeasurementIntervalIsShortened) {
    CConfig plan;
    plan.Set(kAverageInterval, 700);
    plan.Set(kDiagnostics, 0);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kAverageInterval), 600);
    EXPECT_TRUE(plan.Notices().empty());
    // With diagnostics on, an average filling the whole interval leaves them no room.
    plan.Set(kDiagnostics, 1);
    EXPECT_EQ(plan.Recompute(), kPlanError);
}

TEST(PlanValidation, SilentLimitsOnLoadCapacityAndSalinity) {
    CConfig plan;
    plan.Set(kAutomaticLoad, 0);
    // These limits are applied silently. A capacity below 1 is raised to 1, and a negative
    // salinity becomes 0.
    plan.Set(kBatteryCapacity, 0.0001);
    plan.Set(kSalinity, -3.0);
    plan.Recompute();
    EXPECT_EQ(plan.Get(kBatteryCapacity), 1.0);
    EXPECT_EQ(plan.Get(kSalinity), 0.0);
    // A NaN salinity also ends at 0 instead of staying NaN.
    plan.Set(kSalinity, std::nan(""));
    plan.Recompute();
    EXPECT_EQ(plan.Get(kSalinity), 0.0);
}

TEST(PlanValidation, DiagnosticsIntervalIsRoundedUpToWholeMeasurements) {
    CConfig plan;
    // 1000 s is raised to 1200, the next whole multiple of the 600 s measurement interval.
    plan.Set(kDiagnosticsInterval, 1000);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kDiagnosticsInterval), 1200);
}

TEST(PlanValidation, TooManyDiagnosticSamplesForTheRoomAfterTheAverage) {
    CConfig plan;
    // 590 s of averaging leaves 10 s of the 600 s interval, and the message gives 5 samples as the
    // most that fit. The \r characters are the message's line breaks.
    plan.Set(kDiagnosticsInterval, 1000);
    plan.Set(kAverageInterval, 590);
    plan.Set(kDiagnosticsSamples, 20);
    EXPECT_EQ(plan.Recompute(), kPlanError);
    // The diagnostics interval is still rounded up even though the result is an error.
    EXPECT_EQ(plan.Get(kDiagnosticsInterval), 1200);
    EXPECT_EQ(plan.ValidationMessage(),
              "The maximum number of diagnostic samples\rwith a measurement interval of 600 s\r"
              "and an averaging interval of 590 s is 5.\r\rPlease reduce the number of samples\r"
              "or disable diagnostics.");
    // The error keeps the plan as entered.
    EXPECT_EQ(plan.Get(kAverageInterval), 590);
    EXPECT_EQ(plan.Get(kDiagnosticsSamples), 20);
}

TEST(PlanValidation, NoRoomAtAllWhenAverageFillsTheInterval) {
    CConfig plan;
    // 595 s leaves 5 s, which the message reports as room for 0 samples; only that phrase of the
    // message is checked.
    plan.Set(kAverageInterval, 595);
    plan.Set(kDiagnosticsSamples, 1);
    EXPECT_EQ(plan.Recompute(), kPlanError);
    EXPECT_NE(plan.ValidationMessage().find("averaging interval of 595 s is 0."),
              std::string::npos);
}

TEST(PlanValidation, BlankingRange) {
    struct Case {
        double cm;
        int result;
    };
    // Both bounds are inclusive, so 50 and 500 pass while 49 and 501 fail. NaN fails as well. The
    // message gives the range in metres.
    for (const Case c : {Case{49, kPlanError}, Case{50, kPlanValid}, Case{500, kPlanValid},
                         Case{501, kPlanError}, Case{std::nan(""), kPlanError}}) {
        CConfig plan;
        plan.Set(kBlanking, c.cm);
        EXPECT_EQ(plan.Recompute(), c.result) << c.cm;
        if (c.result == kPlanError) {
            EXPECT_EQ(plan.ValidationMessage(),
                      "Invalid blanking distance.\r\rValid range is 0.50 - 5.0 m.\r");
            // The entry is kept for correction.
            if (std::isnan(c.cm)) {
                EXPECT_TRUE(std::isnan(plan.Get(kBlanking)));
            } else {
                EXPECT_EQ(plan.Get(kBlanking), c.cm);
            }
        } else {
            EXPECT_EQ(plan.ValidationMessage(), "");
        }
    }
}

TEST(PlanValidation, ShallowModelAcceptsBlankingFrom35Centimetres) {
    CConfig plan;
    // Without the deep-water model the lower bound drops to 35 cm, and the message says 0.35 m.
    plan.Set(kDeepWaterModel, 0);
    plan.Set(kBlanking, 34.0);
    EXPECT_EQ(plan.Recompute(), kPlanError);
    EXPECT_EQ(plan.ValidationMessage(),
              "Invalid blanking distance.\r\rValid range is 0.35 - 5.0 m.\r");
    plan.Set(kBlanking, 35.0);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
}

TEST(PlanValidation, InductiveModemRaisesTheMeasurementIntervalWithOneNotice) {
    CConfig plan;
    // With the inductive modem, 60 s intervals and 20 diagnostic samples, the measurement interval
    // is raised to 140 s with one notice.
    plan.Set(kImmEnabled, 1);
    plan.Set(kMeasurementInterval, 60);
    plan.Set(kAverageInterval, 60);
    plan.Set(kDiagnosticsSamples, 20);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kMeasurementInterval), 140);
    ASSERT_EQ(plan.Notices().size(), 1u);
    EXPECT_EQ(plan.Notices()[0], plan_text::kImmIntervalNotice);
    // The second Recompute has nothing left to raise, and its notice list is empty, so Notices
    // holds only the latest run's notices.
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_TRUE(plan.Notices().empty());
}

TEST(PlanValidation, InductiveModemCorrectionHoldsAtTheWordLimit) {
    CConfig plan;
    plan.Set(kImmEnabled, 1);
    // At 65535 the interval cannot be raised further; it stays there and no notice is added.
    plan.Set(kMeasurementInterval, 65535);
    plan.Set(kAverageInterval, 65500);
    plan.Set(kDiagnostics, 0);
    plan.Recompute();
    EXPECT_EQ(plan.Get(kMeasurementInterval), 65535);
    EXPECT_TRUE(plan.Notices().empty());
}

TEST(PlanValidation, SerialCtRaisesAverageThenMeasurementIntervalWithTwoNotices) {
    CConfig plan;
    // The serial CT case is set through both kSerialCt and kInput2 = 1. The average is raised from
    // 10 to 15 s, then the measurement interval from 12 to 17 s, and each raise adds the same
    // notice.
    plan.Set(kSerialCt, 1);
    plan.Set(kInput2, 1);
    plan.Set(kAverageInterval, 10);
    plan.Set(kMeasurementInterval, 12);
    plan.Set(kDiagnostics, 0);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kAverageInterval), 15);
    EXPECT_EQ(plan.Get(kMeasurementInterval), 17);
    ASSERT_EQ(plan.Notices().size(), 2u);
    EXPECT_EQ(plan.Notices()[0], plan_text::kSerialCtIntervalNotice);
    EXPECT_EQ(plan.Notices()[1], plan_text::kSerialCtIntervalNotice);
}

TEST(PlanValidation, CompassIsReadAtLeastOncePerMeasurement) {
    CConfig plan;
    // The default compass rate of 600 s is lowered to the 300 s measurement interval.
    plan.Set(kMeasurementInterval, 300);
    plan.Recompute();
    EXPECT_EQ(plan.Get(kCompassUpdateRate), 300);
}

TEST(PlanValidation, SondeOnInput3NeedsALongAverageWithoutNotice) {
    CConfig plan;
    // A sonde on input 3 raises the average from 30 to 58 s and the interval from 40 to 60 s, and
    // sets the compass rate to 1, with no notice. As in the serial CT case (15 to 17), the
    // interval ends 2 s above the raised average.
    plan.Set(kSondeOnInput3, 1);
    plan.Set(kAverageInterval, 30);
    plan.Set(kMeasurementInterval, 40);
    plan.Set(kDiagnostics, 0);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kAverageInterval), 58);
    EXPECT_EQ(plan.Get(kMeasurementInterval), 60);
    EXPECT_EQ(plan.Get(kCompassUpdateRate), 1);
    EXPECT_TRUE(plan.Notices().empty());
}

TEST(PlanValidation, InductiveModemLowPowerIsAWarning) {
    CConfig plan;
    // Low power on the modem gives a warning whose text becomes the message.
    plan.Set(kImmEnabled, 1);
    plan.Set(kImmLowPower, 1);
    EXPECT_EQ(plan.Recompute(), kPlanWarning);
    EXPECT_EQ(plan.ValidationMessage(), plan_text::kImmLowPowerWarning);
    // A later error replaces the warning.
    plan.Set(kBlanking, 10.0);
    EXPECT_EQ(plan.Recompute(), kPlanError);
    // rfind at position 0 checks only that the message starts with the blanking error.
    EXPECT_EQ(plan.ValidationMessage().rfind("Invalid blanking distance.", 0), 0u);
}

TEST(PlanValidation, TooManyPingsPerBeam) {
    CConfig plan;
    plan.Set(kAutomaticLoad, 0);
    plan.Set(kMeasurementLoad, 200);  // 24 pings: 24 * 1000 cm * 3 beams > 69000 cm
    EXPECT_EQ(plan.Recompute(), kPlanError);
    EXPECT_EQ(plan.ValidationMessage(), "Invalid configuration!\r\rToo many pings per beam.");
    // Unlike the blanking, which is kept as entered on error, the load is set back to 100 while
    // the error is reported.
    EXPECT_EQ(plan.Get(kMeasurementLoad), 100);
}

TEST(PlanValidation, TransmitPulseTooLongForASingleBeam) {
    CConfig plan;
    // A single head beam makes the default transmit pulse too long.
    plan.Set(kHeadBeams, 1);
    EXPECT_EQ(plan.Recompute(), kPlanError);
    EXPECT_EQ(plan.ValidationMessage(),
              "Invalid configuration!\r\rThe Transmit pulse is too long.");
    plan.Set(kHeadBeams, 0);  // no division by a zero beam count
    EXPECT_EQ(plan.Recompute(), kPlanError);
}

TEST(PlanValidation, HardwareModeSkipsTheReportingChecks) {
    CConfig plan;
    // T2 of 1 count would fail the blanking check, and hardware mode still passes it.
    plan.Set(kHardwareMode, 1);
    plan.Set(kT2, 1);  // blanking far below the limit
    plan.Set(kAverageInterval, 700);
    plan.Set(kProfileContinuous, 1);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kAverageInterval), 600);  // the corrections still apply
    EXPECT_EQ(plan.Get(kProfileContinuous), 1);
    // With the average at 30 s and the interval at 600 s, the continuous-profile flag is
    // recomputed to 0 even in hardware mode.
    plan.Set(kAverageInterval, 30);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kProfileContinuous), 0);
}

TEST(PlanValidation, Vx9srInstrumentsAreNotChecked) {
    CConfig plan;
    // With the Vx9sr flag set, Recompute neither checks nor corrects: 10 cm of blanking passes and
    // the average stays at 700 s.
    plan.Set(kVx9srSerial, 1);
    plan.Set(kBlanking, 10.0);
    plan.Set(kAverageInterval, 700);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.Get(kAverageInterval), 700);
}

TEST(PlanValidation, ValidPlanClearsAnEarlierMessage) {
    CConfig plan;
    // The first run leaves an error message, and the valid run that follows must empty it.
    plan.Set(kBlanking, 10.0);
    EXPECT_EQ(plan.Recompute(), kPlanError);
    plan.Set(kBlanking, 100.0);
    EXPECT_EQ(plan.Recompute(), kPlanValid);
    EXPECT_EQ(plan.ValidationMessage(), "");
}

}  // namespace
}  // namespace hydrel
