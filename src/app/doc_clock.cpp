// Setting the instrument clock: Online > Set Clock... and the clock step of the deployments.

#include <cstdio>

#include "app/date_time_text.h"
#include "app/deploy_doc.h"

namespace hydrel::app {

// Returns false only when the instrument rejects the new time. Cancel, invalid input and success
// return true, and every path after command mode ends in Disconnect.
bool CDeployDoc::SetInstrumentClock(bool deploymentMode) {
    // A connection problem is not a clock failure: the caller's next connect reports it.
    if (!EnsureCommandMode(true, false)) return true;
    link::WaitCursor cursor(ui_);
    bool result = true;
    SetClockDialog dialog;
    dialog.instrumentTime = link_.GetClock();
    dialog.chosenTime = dialog.instrumentTime;
    dialog.deploymentMode = deploymentMode;
    if (ui_.EditClock(dialog)) {
        std::optional<CSystemTime> wanted;
        // There are three sources: the PC clock, typed text (an empty optional if it does not
        // parse), or the picker value with milliseconds dropped.
        if (dialog.usePcTime) {
            wanted = Now();
        } else if (dialog.fallback) {
            wanted = ParseDateTime(dialog.timeText);
        } else {
            CSystemTime chosen;
            chosen.SetFromDateNoMs(dialog.chosenTime);
            wanted = chosen;
        }
        if (!wanted) {
            ui_.MessageBox("Please enter a valid date and time.", link::MessageButtons::kOk);
        } else if (!link_.SetClock(*wanted)) {
            result = false;
        } else {
            // The clock is read back after setting, so the message shows the instrument's own
            // time.
            std::string text = "Instrument clock set to " + DateTimeText(link_.GetClock());
            // The prod switch appends the clock difference in seconds and the read fraction in
            // milliseconds.
            if (switches_.Has("prod")) {
                char diff[96];
                std::snprintf(diff, sizeof diff, "\rDiff = %lf sec, %d msec",
                              link_.ClockDifference(),
                              static_cast<int>(link_.ClockReadFraction() * 1000.0));
                text += diff;
            }
            ui_.MessageBox(text, link::MessageButtons::kOk);
        }
    }
    Disconnect();
    return result;
}

}  // namespace hydrel::app
