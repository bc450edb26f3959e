// Online data collection: its start in every kind, the two checks, the stop, and what the
// document does with each record the link announces.

#include <algorithm>
#include <mutex>

#include "app/deploy_doc.h"
#include "app/record_routing.h"
#include "platform/byte_stream.h"

namespace hydrel::app {
namespace {

using link::MessageButtons;

constexpr int kSensorsOnlyTimeSpan = 10;
constexpr int kTimeSpanIntervals = 4;
// The longest wait before an automatic disk recording begins.
constexpr std::uint32_t kMostRecordingDelayMs = 5000;
// Measurement-mode words of the two checks.
constexpr std::uint16_t kMeasurementModeRangeCheck = 7;
constexpr std::uint16_t kMeasurementModeTest = 5;
// Measurement-mode words after which a stop reports the deployment's clock.
constexpr std::uint16_t kModeOnlineWithRecorder = 2;
// The laboratory velocimeter header keeps at most this much.
constexpr std::size_t kMostHeaderBytes = 42;
constexpr std::uint8_t kHeaderId = 0x50;
constexpr std::string_view kTextLineLost =
    "The connection to the instrument was lost.\rData collection stopped.";

// Start kind of the link for an online kind.
int LinkKind(int kind) {
    switch (kind) {
        case 1:
            return link::kStartOnline;
        case 2:
            return link::kStartOnlineRecording;
        case 10:
            return link::kStartWaveBurst;
        default:
            return link::kStartSensorsOnly;
    }
}

}  // namespace

// Order: flags, refusals, listen-only branch, command mode, baud check, wrap mode, configuration,
// display reset, clocks, start, optional disk recording. Every failure after command mode was
// reached disconnects. online_ is set only after the measurement has started.
bool CDeployDoc::StartOnline(int kind) {
    resumed_ = false;
    if (switches_.autoStartMinutes > 0) autoStart_ = true;
    if (plan_.IsOn(plan::kImmEnabled)) {
        ui_.MessageBox("Inductive modem communication\ris not supported for online measurements.",
                       MessageButtons::kOk);
        return false;
    }
    // The switch latches listenOnly_; only StopDataCollection clears it.
    if (switches_.listenOnly) listenOnly_ = true;
    if (listenOnly_) return StartOnlineListening(kind);

    ui_.SetStatusPane(kPaneConnection, "Connecting...");
    if (!EnsureCommandMode(true, kind == link::kStartOnline)) {
        UpdateAllViews(ViewHint::kAll);
        return false;
    }
    if (!CheckBaudRate(static_cast<std::uint16_t>(kind))) {
        Disconnect();
        return false;
    }
    CTsConf& conf = link_.Conf();
    const bool recorderKind = kind == link::kStartOnlineRecording || kind == link::kStartDeployment;
    if (recorderKind && HasDataLogger() && plan_.IsOn(plan::kWrapMode)) {
        ui_.MessageBox(
            "Note that wrap mode is not supported with\rSD card recorder and has been disabled.",
            MessageButtons::kOk);
        // Plan and configuration are both changed so that the written configuration and the saved
        // plan agree.
        plan_.Set(plan::kWrapMode, 0);
        conf.SetWrapMode(0);
    }
    link::WaitCursor cursor(ui_);
    if (!PrepareConfiguration()) {
        Disconnect();
        return false;
    }
    conf.SetMeasurementMode(static_cast<std::uint16_t>(kind));
    if (!WriteConfiguration()) {
        Disconnect();
        ui_.MessageBox("Unable to write configuration!", MessageButtons::kOk);
        return false;
    }

    ui_.SetStatusPane(kPaneConnection, "Starting...");
    const int interval = plan_.Get(plan::kMeasurementInterval);
    // Sensors-only always shows 10 s. Other kinds show at least four intervals and never shrink
    // the span here: interval 30 with span 60 gives max(60, 120) = 120.
    settings_.timeSpan = kind == link::kStartSensorsOnly
                             ? kSensorsOnlyTimeSpan
                             : std::max(settings_.timeSpan, kTimeSpanIntervals * interval);
    if (views_) views_->SetChartTimeSpan(settings_.timeSpan);
    UpdateAllViews(ViewHint::kAll);
    display_ = DisplayRecords{};
    ResetDisplaySmoothing();

    // Both start times are read before the clock may be set to the computer's time below.
    collectionStartInstrument_ = link_.GetClock();
    collectionStartComputer_ = Now();
    if (autoStart_ && switches_.setClockAtStart) link_.SetClock(Now());

    // The display buffers (the wave burst's among them) were cleared above.
    const int linkKind = LinkKind(kind);
    if (!link_.Online().StartMeasurement(linkKind)) {
        if (link_.ShowErrors()) {
            std::string text = link_.ErrorText();
            // The configuration's error text is added only for the plain and the recorder online
            // kinds.
            if (kind == link::kStartOnline || kind == link::kStartOnlineRecording)
                text += link_.ConfErrorText();
            if (!text.empty()) ui_.MessageBox(text, MessageButtons::kOk);
        }
        Disconnect();
        return false;
    }
    if (autoStart_ && switches_.startDiskRecording && !settings_.diskFile.empty()) {
        ApplyRecordingFormats();
        // The wait is one measurement interval, capped at 5 s: interval 2 waits 2000 ms, interval
        // 10 waits 5000 ms.
        link_.SleepMs(std::min<std::uint32_t>(static_cast<std::uint32_t>(interval) * 1000u,
                                              kMostRecordingDelayMs));
        StartDiskRecording();
    }
    // Collection counts as started even if the disk recording above did not start.
    online_ = true;
    ui_.SetStatusPane(kPaneConnection, "Collecting...");
    UpdateAllViews(ViewHint::kAll);
    return true;
}

// No command is sent to the instrument. The port is created through the factory if needed, opened
// and configured, and the link is marked connected in command mode before the listen start. Any
// failure disconnects.
bool CDeployDoc::StartOnlineListening(int kind) {
    ShowPortStatus(settings_.baudRate);
    ui_.SetStatusPane(kPaneConnection, "Starting...");
    if (views_) views_->SetChartTimeSpan(settings_.timeSpan);
    display_ = DisplayRecords{};
    // The instrument measures already: its configuration is the plan's, nothing is sent.
    plan_.ExportToInstrument(link_.Conf());
    link_.Online().PrepareRecordObjects();
    bool started = false;
    if (!link_.PortOpen() && portFactory_) link_.SetPort(portFactory_(PortName()));
    if (link_.Port() && (link_.PortOpen() || link_.Port()->Open(PortName())) &&
        link_.ConfigurePort(static_cast<std::uint32_t>(settings_.baudRate))) {
        link_.SetMode(link::kModeCommand);
        link_.SetConnected(true);
        started = link_.Online().StartMeasurement(link::kStartListen);
    }
    if (started) {
        online_ = true;
        ui_.SetStatusPane(kPaneConnection, "Collecting...");
    } else {
        Disconnect();
    }
    // The measurement mode is set to the kind whether or not listening started.
    link_.Conf().SetMeasurementMode(static_cast<std::uint16_t>(kind));
    UpdateAllViews(ViewHint::kAll);
    return started;
}

// The deployment name is cut to 6 characters and the comment to 80, and the start date is set to
// today. Collection does not start unless the instrument clock was set.
bool CDeployDoc::OnStartWithRecorder() {
    StartWithRecorderDialog dialog;
    dialog.name = plan_.Get(plan::kDeploymentName);
    dialog.comment = plan_.Get(plan::kComments);
    if (!ui_.EditStartWithRecorder(dialog)) return false;
    plan_.Set(plan::kDeploymentStart, Now().GetDate());
    plan_.Set(plan::kDeploymentName, dialog.name.substr(0, 6));
    plan_.Set(plan::kComments, dialog.comment.substr(0, 80));
    if (!SetInstrumentClock(true)) {
        ui_.MessageBox("Warning\rInstrument clock not set!", MessageButtons::kOk);
        return false;
    }
    return StartOnline(link::kStartOnlineRecording);
}

// The instrument test uses mode 5 and the range check mode 7, for both the configuration and the
// start. The lower pane is switched before the start and back to the charts on failure.
bool CDeployDoc::StartCheck(bool instrumentTest) {
    if (!EnsureCommandMode(true, false)) return false;
    link::WaitCursor cursor(ui_);
    if (!PrepareConfiguration()) {
        Disconnect();
        return false;
    }
    const std::uint16_t mode = instrumentTest ? kMeasurementModeTest : kMeasurementModeRangeCheck;
    link_.Conf().SetMeasurementMode(mode);
    if (!WriteConfiguration()) {
        Disconnect();
        ui_.MessageBox("Unable to write configuration!", MessageButtons::kOk);
        return false;
    }
    if (views_)
        views_->ShowLowerPane(instrumentTest ? LowerPane::kInstrumentTest : LowerPane::kProbeCheck);
    display_ = DisplayRecords{};
    if (link_.Online().StartMeasurement(mode)) {
        checkMode_ = true;
        online_ = true;
        UpdateAllViews(ViewHint::kAll);
        return true;
    }
    if (link_.ShowErrors() && !link_.ErrorText().empty())
        ui_.MessageBox(link_.ErrorText(), MessageButtons::kOk);
    Disconnect();
    if (views_) views_->ShowLowerPane(LowerPane::kCharts);
    return false;
}

// finish stops any disk recording and clears every collection flag, then redraws; each path that
// ends collection calls it. Listen-only only disconnects. A measuring instrument outside check
// mode needs a Yes, and No leaves collection running with all flags kept.
bool CDeployDoc::StopDataCollection() {
    link::WaitCursor cursor(ui_);
    const auto finish = [this] {
        if (diskRecording_) StopDiskRecording();
        autoStart_ = online_ = checkMode_ = listenOnly_ = diskRecording_ = splitPending_ = false;
        UpdateAllViews(ViewHint::kAll);
    };
    if (listenOnly_) {
        Disconnect();
        finish();
        return true;
    }
    if (!ConnectInstrument(true, false)) {
        Disconnect();
        ui_.MessageBox("Unable to connect to instrument!", MessageButtons::kOk);
        finish();
        return false;
    }
    const std::int16_t mode = link_.Mode();
    if (IsMeasuring(mode) && !checkMode_) {
        messageBoxOpen_ = true;
        const link::MessageAnswer answer =
            ui_.MessageBox("The instrument is collecting data.\rAre you sure you want to stop?",
                           MessageButtons::kYesNo);
        messageBoxOpen_ = false;
        if (answer != link::MessageAnswer::kYes) {
            // When the stop is declined, an instrument in confirmation mode is woken first. Both
            // confirmation and data-retrieval modes are then told to continue.
            if (mode == link::kModeConfirmation) link_.Wakeup();
            if ((mode == link::kModeDataRetrieval || mode == link::kModeConfirmation) &&
                !link_.SendContinue())
                ui_.MessageBox(link_.ErrorText(), MessageButtons::kOk);
            UpdateAllViews(ViewHint::kAll);
            return false;
        }
    } else if (!checkMode_) {
        // Nothing measures any more: the collection ends without a command.
        Disconnect();
        finish();
        return true;
    }
    ui_.SetStatusPane(kPaneConnection, "Stopping...");
    // The recording ends with the stream: its files are closed before the break.
    if (diskRecording_) StopDiskRecording();
    const bool stopped = link_.Online().StopMeasurement();
    const std::uint16_t measurementMode = link_.Conf().MeasurementMode();
    // The deployment's clock is reported only after a successful stop in recorder-online,
    // deployment or planning-sheet mode.
    if (stopped && (measurementMode == kModeOnlineWithRecorder ||
                    measurementMode == kMeasurementModeDeployment ||
                    measurementMode == kMeasurementModePlanningSheet)) {
        ReportDeploymentStopped();
    }
    const auto baud = static_cast<std::uint32_t>(settings_.baudRate);
    // If the link runs at a rate other than the saved one, it is changed back before
    // disconnecting.
    if (link_.BaudRate() != baud) ChangeBaudRate(baud);
    Disconnect();
    // checkMode_ is still set here because finish runs after.
    if (checkMode_ && views_) views_->ShowLowerPane(LowerPane::kCharts);
    finish();
    return stopped;
}

// This acts only while online and only on a lost line. It does what a stop does, without any
// command to the instrument.
void CDeployDoc::CheckLineDuringCollection() {
    if (!online_ || !link_.LineLost()) return;
    // The recording keeps what arrived; nothing more can come.
    if (diskRecording_) StopDiskRecording();
    Disconnect();
    autoStart_ = online_ = checkMode_ = diskRecording_ = splitPending_ = false;
    if (views_) views_->ShowLowerPane(LowerPane::kCharts);
    UpdateAllViews(ViewHint::kAll);
    ui_.MessageBox(std::string(kTextLineLost), MessageButtons::kOk);
}

// Records are copied under the link's record lock. View updates and disk recording checks run
// after the lock is released.
void CDeployDoc::ProcessRecord(std::uint8_t identifier) {
    const RecordRoute route = RouteRecord(identifier, checkMode_, false);
    {
        std::lock_guard lock(link_.RecordLock());
        link::COnlineStream& online = link_.Online();
        const std::vector<std::uint8_t>& last = online.LastRecord();
        // The link keeps the newest record of each kind; the throttled announcement names the
        // kind, and the newest accepted record is that kind's newest when it carries the id.
        const bool lastIsThis = last.size() > 1 && last[1] == identifier;
        if (route.velocity && lastIsThis) display_.velocity = last;
        if (route.sensor && lastIsThis) display_.sensor = last;
        if (route.inertial && lastIsThis) display_.inertial = last;
        if (route.raw) display_.raw = online.RawRecord(identifier);
        if (route.header) {
            const std::vector<std::uint8_t>& header = online.ProbeRecord(kHeaderId);
            // At most 42 bytes are kept: a 60-byte header keeps its first 42, and a 30-byte one
            // all 30.
            display_.header.assign(header.begin(),
                                   header.begin() + static_cast<std::ptrdiff_t>(
                                                        std::min(header.size(), kMostHeaderBytes)));
        }
        display_.lastIdentifier = identifier;
        ++display_.records;
    }
    // The samples of the current file are counted once per record, in CheckDiskRecording.
    if (views_ && route.views != 0) views_->RecordArrived(identifier, route.views);
    CheckDiskRecording();
    if (diskRecording_) ShowRecordingStatus();
}

}  // namespace hydrel::app
