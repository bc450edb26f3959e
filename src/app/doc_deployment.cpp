// Start and stop of a recorder deployment, erasing the recorder and the deployment log.
// Every check before the start can refuse or be declined; the instrument is started only after
// all of them passed and the summary was confirmed.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/date_time_text.h"
#include "app/deploy_doc.h"
#include "app/deployment_texts.h"
#include "app/user_data_folder.h"
#include "link/imm.h"
#include "link/link_errors.h"
#include "link/online_stream.h"

namespace hydrel::app {
namespace {

// The serial CT sensor works only at this rate. The start procedure refuses any other settings
// rate instead of switching it.
constexpr std::uint32_t kSerialCtBaud = 9600;
constexpr double kExternalSupplyLowVolts = 14.3;
constexpr double kExternalSupplyHighVolts = 16.7;
constexpr double kUsedAlkalineVolts = 12.5;
constexpr int kFirstLithiumPack = 2;
// One MB here is 2^20 bytes. It converts the plan's memory requirement into bytes.
constexpr std::uint64_t kBytesPerMb = 1048576;
constexpr std::uint64_t kLargeRecorderBytes = 0x40000000;  // 1 GiB
constexpr int kFilesWorthErasing = 15;
// The mode-word bit that CTsConf uses for serial output.
constexpr std::uint16_t kSerialOutputBit = 0x20;
// The error code that the link reports when the configuration write in StartDeployment fails.
constexpr std::uint32_t kErrUnableToWriteConfiguration = 2191;
constexpr int kOpenCouplerLimit = 200;     // ohms: below, the open coupler passes
constexpr int kClosedCouplerLimit = 1400;  // ohms: at or above, the closed coupler passes

// Output longer than 511 characters is cut off.
std::string Printf(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

// The checks run in a fixed order: serial CT, details dialog, plan save, clock, command mode, baud
// rate, instrument, recorder space, configuration and confirmation. Each step can end the
// procedure. Failures from PrepareConfiguration onward disconnect, while earlier ones after
// EnsureCommandMode leave the link connected.
bool CDeployDoc::OnStartRecorderDeployment() {
    using link::MessageAnswer;
    using link::MessageButtons;
    const auto tell = [this](const std::string& text) {
        ui_.MessageBox(text, MessageButtons::kOk);
    };
    if (SerialCtPlan()) {
        if (ui_.MessageBox("The instrument is configured to be used\rwith a serial CT "
                           "sensor.\r\rPlease make sure that the CT sensor has\rbeen configured "
                           "and tested using the\rCT sensor configuration interface.",
                           MessageButtons::kOkCancel) != MessageAnswer::kOk)
            return false;
        if (settings_.baudRate != static_cast<int>(kSerialCtBaud)) {
            tell(
                "The instrument baud rate must be set\rto 9600 when using a serial CT "
                "sensor.\r\rPlease change your settings.");
            return false;
        }
    }
    bool startNow = false;
    if (!AskDeploymentDetails(startNow)) return false;
    if (!OfferPlanSave()) return false;
    if (!SetInstrumentClock(true)) {
        tell("Warning\rInstrument clock not set!");
        return false;
    }
    if (!EnsureCommandMode(true, false)) return false;
    link::WaitCursor cursor(ui_);
    // From here a refusal leaves the instrument in command mode with the port open.
    if (!CheckBaudRate(kPurposeDeployment)) return false;
    if (!CheckInstrumentForDeployment()) return false;
    if (!CheckRecorderSpace()) return false;

    if (!PrepareConfiguration()) {
        Disconnect();
        return false;
    }
    CTsConf& conf = link_.Conf();
    const std::uint16_t mode = conf.ModeWord();
    // Sets or clears only the serial output bit. For example, mode 0x0043 becomes 0x0063 with
    // serial output on, and 0x0063 becomes 0x0043 with it off.
    conf.SetModeWord(settings_.serialOutput ? mode | kSerialOutputBit : mode & ~kSerialOutputBit);
    conf.SetMeasurementMode(kMeasurementModeDeployment);
    if (!WriteConfiguration()) {
        Disconnect();
        tell("Unable to write configuration!");
        return false;
    }
    // The instrument clock is read after the configuration write. It is used for the summary, and
    // as the start time when starting now.
    const double instrumentTime = link_.GetClock();
    BuildSummary(instrumentTime);
    ConfirmDialog confirm;
    confirm.summary = summary_;
    if (!ui_.Confirm(confirm)) {
        Disconnect();
        return false;
    }
    if (!StartDeployment(startNow)) {
        ReportDeploymentFailure();
        Disconnect();
        return false;
    }
    // With IMM enabled, the summary is rebuilt after the start, so the log gets the rebuilt text.
    if (conf.HasImmHardware() && plan_.IsOn(plan::kImmEnabled)) BuildSummary(instrumentTime);
    deployLogPath_ = DeploymentLogPathFor(plan_.Get(plan::kDeploymentName));
    if (!AppendDeploymentLog(deployLogPath_))
        tell(deployLogPath_.string() + "\rUnable to open file.");
    // Started now, the instrument records from the clock it was just given.
    std::string text =
        "Successful deployment!\r\r" +
        StartInText(startNow ? instrumentTime : plan_.Get(plan::kDeploymentStart), instrumentTime);
    text += SerialCtPlan() ? "Please disconnect the instrument\rfrom the PC and connect the "
                             "serial\rCT sensor to the instrument.\r\r"
                           : "Please disconnect the instrument\rfrom the PC before "
                             "proceeding.\r\r";
    text += "Deployment log file:\r" + deployLogPath_.string();
    tell(text);
    Disconnect();
    return true;
}

bool CDeployDoc::AskDeploymentDetails(bool& startNow) {
    DeploymentDialog dialog;
    // Rounds up to the next full minute. For example, 10:15:42.500 plus 18 s gives 10:16:00.500,
    // and zeroing the milliseconds gives 10:16:00.000.
    CSystemTime next = Now();
    next.AddSeconds(60 - next.wSecond);
    next.wMilliseconds = 0;
    dialog.startAt = next.GetDate();
    dialog.tellTale = settings_.tellTale;
    dialog.acousticModem = settings_.acousticModem;
    dialog.serialOutput = settings_.serialOutput;
    // With a serial CT or an IMM plan, all three output options are forced off and locked.
    if (SerialCtPlan() || plan_.IsOn(plan::kImmEnabled)) {
        dialog.tellTale = dialog.acousticModem = dialog.serialOutput = false;
        dialog.tellTaleAvailable = dialog.acousticModemAvailable = dialog.serialOutputAvailable =
            false;
    }
    dialog.name = plan_.Get(plan::kDeploymentName);
    dialog.comment = plan_.Get(plan::kComments);
    // Repeats until the name is non-empty and valid, or the dialog is cancelled.
    for (;;) {
        if (!ui_.EditDeployment(dialog)) return false;
        if (dialog.name.empty()) {
            ui_.MessageBox("Please enter a deployment name.", link::MessageButtons::kOk);
        } else if (!ValidDeploymentName(dialog.name)) {
            ui_.MessageBox("Please enter a valid deployment name.", link::MessageButtons::kOk);
        } else {
            break;
        }
    }
    // The boxes' rules: TellTale and the acoustic modem exclude each other and need serial
    // output; a box the person could not change keeps its value.
    if (!dialog.tellTaleAvailable) dialog.tellTale = settings_.tellTale && dialog.tellTale;
    if (dialog.tellTale) dialog.acousticModem = false;
    if (dialog.tellTale || dialog.acousticModem) dialog.serialOutput = true;

    // Starting now uses the computer's current time as the plan start.
    double start = Now().GetDate();
    if (!dialog.startNow) {
        start = dialog.startAt;
        if (dialog.fallback) {
            const std::optional<CSystemTime> parsed = ParseDateTime(dialog.startText);
            if (!parsed) {
                ui_.MessageBox("Please enter a valid date and time.", link::MessageButtons::kOk);
                // An unparsable fallback text ends the whole start procedure, not just this
                // dialog.
                return false;
            }
            start = parsed->GetDate();
        }
    }
    startNow = dialog.startNow;
    plan_.Set(plan::kDeploymentStart, start);
    settings_.tellTale = dialog.tellTale;
    settings_.acousticModem = dialog.acousticModem;
    settings_.serialOutput = dialog.serialOutput;
    // The name is cut to 6 characters and the comment to 80. For example, "Harbour1" is stored as
    // "Harbou".
    plan_.Set(plan::kDeploymentName, dialog.name.substr(0, 6));
    plan_.Set(plan::kComments, dialog.comment.substr(0, 80));
    modified_ = true;
    return true;
}

// Answering No, or cancelling the file dialog, counts as success; only a failed save stops the
// deployment.
bool CDeployDoc::OfferPlanSave() {
    if (ui_.MessageBox("Do you want to save the deployment\rconfiguration to file?",
                       link::MessageButtons::kYesNo) != link::MessageAnswer::kYes)
        return true;
    FileDialogRequest request;
    request.defaultName = plan_.Get(plan::kDeploymentName) + ".dep";
    request.defaultExtension = "dep";
    request.filter = std::string(kDeploymentFileFilter);
    request.save = true;
    const std::optional<std::string> chosen = ui_.ChooseFile(request);
    if (!chosen) return true;
    return OnSaveDocument(*chosen);
}

bool CDeployDoc::CheckInstrumentForDeployment() {
    const auto yes = [this](const std::string& text) {
        return ui_.MessageBox(text, link::MessageButtons::kYesNo) == link::MessageAnswer::kYes;
    };
    CTsConf& conf = link_.Conf();
    const bool modemFitted = conf.HasImmHardware();
    const bool modemPlanned = plan_.IsOn(plan::kImmEnabled);
    if (modemFitted && !modemPlanned &&
        !yes("The instrument is equipped with an\rinductive modem module, but the modem\ris not "
             "enabled.\r\rDo you want to continue?"))
        return false;
    if (modemPlanned && !modemFitted) {
        ui_.MessageBox(
            "The instrument is not equipped\rwith an inductive modem module.\r\rPlease "
            "disable the inductive modem option.",
            link::MessageButtons::kOk);
        return false;
    }
    // The battery reading is in millivolts and converted to volts here.
    batteryVolts_ = link_.GetBattery() * 0.001;
    // A voltage strictly between 14.3 V and 16.7 V is taken as an external supply.
    if (batteryVolts_ > kExternalSupplyLowVolts && batteryVolts_ < kExternalSupplyHighVolts &&
        !yes("The instrument voltage indicates that it is\roperating off an external power "
             "supply.\rWe recommend to configure the instrument\rfor deployment with the "
             "batteries that will\rbe used during the deployment.\r\rDo you want to continue?"))
        return false;
    if (modemPlanned && !InductiveCouplerTest()) return false;
    // Packs numbered below kFirstLithiumPack are treated as alkaline, and are questioned below
    // 12.5 V.
    if (plan_.Get(plan::kBatteryPack) < kFirstLithiumPack && batteryVolts_ < kUsedAlkalineVolts &&
        !yes("The battery voltage indicates a used\ralkaline battery pack.\rPlease make sure that "
             "you have sufficient\rcapacity for the desired deployment length.\r\rDo you want "
             "to continue?"))
        return false;
    if (HasDataLogger() && plan_.IsOn(plan::kWrapMode)) {
        ui_.MessageBox(
            "Note that wrap mode is not supported with\rSD card recorder and has been "
            "disabled.",
            link::MessageButtons::kOk);
        // Wrap mode is cleared in both the plan and the instrument configuration, so they stay in
        // agreement.
        plan_.Set(plan::kWrapMode, 0);
        conf.SetWrapMode(0);
    }
    return true;
}

bool CDeployDoc::CheckRecorderSpace() {
    const auto yes = [this](const std::string& text) {
        return ui_.MessageBox(text, link::MessageButtons::kYesNo) == link::MessageAnswer::kYes;
    };
    recorderFreeBytes_ = link_.Recorder().RecorderFreeSpace();
    // A negative file count is treated as zero.
    recorderFiles_ = std::max<int>(0, link_.Recorder().FileCount());
    // A negative requirement becomes zero. For example, 2.5 MB → 2621440 bytes.
    const auto required =
        static_cast<std::uint64_t>(std::max(0.0, plan_.Get(plan::kMemoryRequired)) * kBytesPerMb);
    const std::string question =
        RecorderSpaceQuestion(recorderFreeBytes_, required, plan_.Get(plan::kAssumedDuration),
                              plan_.IsOn(plan::kWrapMode));
    // An empty question means the space is sufficient and nothing is asked.
    if (!question.empty() && !yes(question)) return false;
    if (HasDataLogger() && link_.Conf().RecorderBytes() > kLargeRecorderBytes &&
        recorderFiles_ >= kFilesWorthErasing &&
        !yes("The recorder should be erased to ensure\rall file segments are available for "
             "download\rwhen recording more than 1 GB of data.\r\rDo you want to continue?"))
        return false;
    return true;
}

// couplerState_ ends as -1 when both tests ran, 1 when only test 1 was skipped, 2 when only test 2
// was skipped, and 3 when both were skipped. Abort in either test returns false, which stops the
// deployment.
bool CDeployDoc::InductiveCouplerTest() {
    using link::MessageAnswer;
    using link::MessageButtons;
    lastImpedance_ = couplerTest1_ = -1;
    couplerState_ = -1;
    bool firstCancelled = false;
    if (ui_.MessageBox("Inductive coupler impedance test 1.\r\rFully open the coupler.\r\rPress "
                       "OK to start the test\ror Cancel to skip to test 2.",
                       MessageButtons::kOkCancel) != MessageAnswer::kOk) {
        couplerState_ = 1;
        firstCancelled = true;
    } else {
        for (;;) {
            lastImpedance_ = couplerTest1_ = link::GetIMMImpedance(link_);
            // A pass needs a non-negative reading below 200 ohms. Ignore proceeds and keeps the
            // failing value in couplerTest1_.
            if (lastImpedance_ >= 0 && lastImpedance_ < kOpenCouplerLimit) break;
            const MessageAnswer answer =
                ui_.MessageBox("Inductive coupler test failed.\r\rThis indicates a broken harness.",
                               MessageButtons::kAbortRetryIgnore);
            if (answer == MessageAnswer::kRetry) continue;
            if (answer == MessageAnswer::kIgnore) break;
            return false;
        }
    }
    if (ui_.MessageBox("Inductive coupler impedance test 2.\r\rClose the coupler.\r\rPress OK to "
                       "start the test\ror Cancel to skip.",
                       MessageButtons::kOkCancel) != MessageAnswer::kOk) {
        couplerState_ = firstCancelled ? 3 : 2;
        return true;
    }
    for (;;) {
        lastImpedance_ = link::GetIMMImpedance(link_);
        if (lastImpedance_ >= kClosedCouplerLimit) return true;
        const MessageAnswer answer = ui_.MessageBox(
            "Inductive coupler test failed.\r\rThis is either caused by the inductive "
            "coupler\rnot being fully closed or a broken coupler.",
            MessageButtons::kAbortRetryIgnore);
        if (answer == MessageAnswer::kRetry) continue;
        if (answer == MessageAnswer::kIgnore) {
            // Ignoring test 2 leaves lastImpedance_ at -1 instead of the failing reading.
            lastImpedance_ = -1;
            return true;
        }
        return false;
    }
}

// A delayed start only starts the measurement. Starting now first stamps the configuration with
// the instrument's current clock and rewrites it; a failed write aborts before any start.
bool CDeployDoc::StartDeployment(bool startNow) {
    link::COnlineStream& online = link_.Online();
    if (!startNow) {
        link::WaitCursor cursor(ui_);
        if (online.StartMeasurement(link::kStartDeployment)) return true;
        ui_.MessageBox(link_.ErrorText(), link::MessageButtons::kOk);
        return false;
    }
    link_.Conf().SetDeploymentTime(link_.GetClock());
    if (!link_.WriteConfig()) {
        link_.SetError(kErrUnableToWriteConfiguration, "Unable to write configuration!");
        link_.ShowError();
        return false;
    }
    if (online.StartMeasurement(link::kStartDeployment)) return true;
    // Link errors are shown only when ShowErrors allows it, and then only if the combined text is
    // non-empty.
    if (link_.ShowErrors()) {
        const std::string text = link_.ErrorText() + link_.ConfErrorText();
        if (!text.empty()) ui_.MessageBox(text, link::MessageButtons::kOk);
    }
    return false;
}

void CDeployDoc::ReportDeploymentFailure() {
    ui_.MessageBox(DeploymentFailedText(recorderFreeBytes_, recorderFiles_),
                   link::MessageButtons::kOk);
}

bool CDeployDoc::OnViewLog() {
    const std::filesystem::path path = DeploymentLogPathFor(plan_.Get(plan::kDeploymentName));
    std::error_code error;
    // The error_code overload does not throw. A missing file, or a view that fails, ends in the
    // same message.
    if (std::filesystem::is_regular_file(path, error) && ui_.ViewFile(path)) return true;
    ui_.MessageBox(path.string() + "\rUnable to open file.", link::MessageButtons::kOk);
    return false;
}

// An override path wins, then the document's own path with a .log extension (for example,
// "/x/plan.dep" → "/x/plan.log"). Otherwise the log goes in the data folder, named after the
// deployment only when the name is a plain file name.
std::filesystem::path CDeployDoc::DeploymentLogPathFor(const std::string& name) const {
    if (!logOverride_.empty()) return logOverride_;
    if (!path_.empty()) {
        std::filesystem::path log = path_;
        log.replace_extension(".log");
        return log;
    }
    const std::string file = name + ".log";
    return dataFolder_ / (IsPlainFileName(name) ? file : std::string("Deployment.log"));
}

bool CDeployDoc::AppendDeploymentLog(const std::filesystem::path& path) const {
    // Appending never follows a link planted under the log's name.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string text;
    // A non-empty log gets blank-line separators before the new summary.
    if (::lseek(fd, 0, SEEK_END) > 0) text = "\r\n\r\n\r\n";
    text += summary_;
    std::size_t done = 0;
    // Partial writes are resumed; an error or a zero-length write stops the loop.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    // Returns true only when every byte was written and close succeeded.
    return done == text.size() && closed;
}

void CDeployDoc::ReportDeploymentStopped() {
    const double instrument = link_.GetClock();
    // The clock difference is in seconds and is scaled to date units before being added to the
    // instrument time.
    const double computer = instrument + link_.ClockDifference() * kOleSecond;
    ui_.MessageBox(Printf("Deployment stopped!\r\rComputer time: \t%s\rInstrument "
                          "time: \t%s\rTime difference: \t%.3lf seconds",
                          DateTimeText(computer).c_str(), DateTimeText(instrument).c_str(),
                          link_.ClockDifference()),
                   link::MessageButtons::kOk);
}

// Returns kNotMeasuring, kDeclined, kStopped or kFailed, and disconnects in every case.
StopOutcome CDeployDoc::OnStopRecorderDeployment() {
    if (!ConnectInstrument(true, false)) {
        Disconnect();
        ui_.MessageBox("Unable to connect to instrument!", link::MessageButtons::kOk);
        return StopOutcome::kFailed;
    }
    std::int16_t mode = link_.Mode();
    if (mode != link::kModeCommand) mode = link_.QueryMode();
    StopOutcome outcome = StopOutcome::kNotMeasuring;
    if (IsMeasuring(mode)) {
        outcome = StopOutcome::kDeclined;
        if (ui_.MessageBox("The instrument is collecting data.\rAre you sure you want to stop?",
                           link::MessageButtons::kYesNo) == link::MessageAnswer::kYes) {
            ui_.SetStatusPane(kPaneConnection, "Stopping...");
            if (link_.SetCommandMode()) {
                ReportDeploymentStopped();
                // After the stop, the port rate is put back to the settings' rate if the link
                // ended up at another one.
                if (static_cast<std::uint32_t>(settings_.baudRate) != link_.BaudRate())
                    ChangeBaudRate(static_cast<std::uint32_t>(settings_.baudRate));
                outcome = StopOutcome::kStopped;
            } else {
                ui_.MessageBox(link_.ErrorText(), link::MessageButtons::kOk);
                outcome = StopOutcome::kFailed;
            }
        }
    }
    Disconnect();
    return outcome;
}

void CDeployDoc::OnEraseRecorder() {
    // Does nothing while online_ is set.
    if (online_) return;
    if (ui_.MessageBox("Are you sure you want to erase the recorder?",
                       link::MessageButtons::kYesNo) != link::MessageAnswer::kYes)
        return;
    if (!EnsureCommandMode(true, false)) return;
    link::WaitCursor cursor(ui_);
    if (link_.Recorder().Format(true)) {
        Disconnect();
        ui_.MessageBox("Recorder erased.", link::MessageButtons::kOk);
        UpdateAllViews(ViewHint::kAll);
    } else {
        Disconnect();
        ui_.MessageBox("Unable to erase recorder!\r\r" + link_.ErrorText(),
                       link::MessageButtons::kOk);
        // The error is cleared after it has been shown, so it is not reported again later.
        link_.ClearError();
    }
}

}  // namespace hydrel::app
