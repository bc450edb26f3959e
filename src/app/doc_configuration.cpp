// The plan, the configuration set written to the instrument, and the run-time state.

#include <algorithm>

#include "app/deploy_doc.h"
#include "config/deployment_file.h"
#include "link/online_sd_card.h"
#include "platform/byte_stream.h"

namespace hydrel::app {
namespace {

// Set in the mode word unless the plan uses the serial CT sensor on input 2, which clears it.
constexpr std::uint16_t kSerialOutputBit = 0x20;
constexpr int kSerialCtInput = 1;  // analog input 2 kind: the serial CT sensor
// SD card instruments are forced to this rate, with baud search off, unless version checks are
// disabled.
constexpr std::uint32_t kForcedBaud = 115200;
// A stored version equal to this only warns on mismatch, and loading goes on.
constexpr std::uint16_t kOldVersionWord = 100;

}  // namespace

bool CDeployDoc::HasDataLogger() const { return link::IsSdCardInstrument(link_.Conf()); }

bool CDeployDoc::SerialCtPlan() const { return plan_.Get(plan::kInput2) == kSerialCtInput; }

void CDeployDoc::ApplyLinkSettings() {
    // The setting is in seconds and the link takes milliseconds: 5 becomes 5000.
    link_.SetCommTimeout(static_cast<std::uint32_t>(settings_.commTimeout) * 1000u);
    link_.SetWakeupMethod(settings_.breakStyle);
    link_.SetVersionChecksOff(switches_.noVersionCheck);
    link_.SetDataLoggerSupport(switches_.Has("nip"));
    // The port keeps both across Close and Open, and writes the latency again at every Open
    // (the adapter forgets it when it is plugged in again).
    if (platform::ByteStream* port = link_.Port()) {
        port->SetLatencyTimer(settings_.latencyTimer);
        port->SetRtsControl(settings_.rtsControl != 0);
    }
}

void CDeployDoc::AlignPlanWithInstrument() {
    // A single-point current meter measures one cell: the plan never asks for more cells than
    // the instrument has.
    const int cells = std::max(1, link_.Cells());
    // Only lowers the cell count. An instrument reporting 0 or fewer cells is treated as having 1.
    if (plan_.Get(plan::kCells) > cells) plan_.Set(plan::kCells, cells);
}

bool CDeployDoc::PrepareConfiguration() {
    // Modem settings are copied on every call; the download interval goes from minutes to seconds.
    link::ModemSettings& modem = link_.Modem();
    modem.telephoneNumber = settings_.number;
    link_.SetModemConfig(settings_.config);
    modem.redials = settings_.redial;
    modem.redialDelaySeconds = settings_.redialDelay;
    modem.timeoutSeconds = settings_.modemTimeout;
    modem.downloadIntervalSeconds = settings_.interval * 60;
    modem.dataFolder = settings_.dataFolder;

    // Recomputed before export so that derived values are current. Each notice gets its own box,
    // then the validation message is cleared.
    plan_.Recompute();
    for (const std::string& notice : plan_.Notices())
        ui_.MessageBox(notice, link::MessageButtons::kOk);
    plan_.ClearValidationMessage();

    // Noted before adoption: if adoption changes the coordinate system, the views refresh and the
    // chart span is set again.
    const std::uint16_t coordinatesBefore = link_.Conf().CoordinateSystem();
    // The plan is exported into a copy of the current configuration. AdoptConfiguration takes it
    // with the frequency divided by 1000 and truncated.
    CTsConf planned = link_.Conf();
    plan_.ExportToInstrument(planned);
    const bool adopted =
        link_.AdoptConfiguration(planned, static_cast<int>(plan_.Frequency() / 1000.0));
    if (link_.Conf().CoordinateSystem() != coordinatesBefore) {
        UpdateAllViews(ViewHint::kPlanning);
        if (views_) views_->SetChartTimeSpan(settings_.timeSpan);
    }
    CTsConf& conf = link_.Conf();
    // Software version and mode word are stamped after adoption, whatever adoption returned.
    conf.SetSoftwareVersion(kProgramVersionNumber);
    const std::uint16_t mode = conf.ModeWord();
    conf.SetModeWord(SerialCtPlan() ? mode & ~kSerialOutputBit : mode | kSerialOutputBit);
    return adopted;
}

bool CDeployDoc::WriteConfiguration() {
    ui_.SetStatusPane(kPaneConnection, "Configuring...");
    // The pane goes back to "Connected" whether or not the write succeeded.
    const bool written = link_.WriteConfig();
    ui_.SetStatusPane(kPaneConnection, "Connected");
    return written;
}

// Clears the measured values; -1 marks the coupler tests and impedance as not run.
void CDeployDoc::ResetState() {
    batteryVolts_ = 0.0;
    recorderFreeBytes_ = 0;
    recorderFiles_ = 0;
    recordingStart_ = 0;
    lastFreeSpaceCheck_ = 0;
    splitLimit_ = 3600;
    online_ = checkMode_ = diskRecording_ = listenOnly_ = resumed_ = autoStart_ = false;
    lastImpedance_ = couplerTest1_ = -1;
    couplerState_ = -1;
    ApplyLinkSettings();

    // The SD card setting survives only with the nip switch.
    if (!switches_.Has("nip")) settings_.sdMemoryCard = 0;
    // The base baud search comes first. The SD card and "da" rules below then override it in turn,
    // and the last one wins.
    if (switches_.acousticModemLink)
        link_.SetBaudSearch(false);
    else
        link_.SetBaudSearch(settings_.baudSearch != 0);
    if (settings_.sdMemoryCard && !switches_.noVersionCheck) {
        settings_.baudRate = settings_.highBaudRate = kForcedBaud;
        settings_.baudSearch = 0;
        link_.SetBaudSearch(false);
    }
    if (switches_.Has("da")) {
        settings_.baudSearch = 0;
        link_.SetBaudSearch(false);
    }
    if (switches_.Has("so")) settings_.serialOutput = 1;
    // Runs last, so the plan sees the settings and link state set above.
    ResetPlanning();
}

void CDeployDoc::ResetPlanning() {
    plan_ = CConfig();
    const int beams = link_.Conf().Beams();
    // Defaults are reapplied only when the instrument reports a beam count that differs from the
    // default plan's.
    if (beams > 0 && beams != plan_.Get(plan::kBeams))
        plan_.SetDefaults(plan_.Frequency(), beams, 0, 0);
    plan_.Recompute();
    // Weights are recomputed because a new plan may carry a different measurement interval.
    ResetDisplaySmoothing();
}

void CDeployDoc::ResetDisplaySmoothing() {
    smoothing_ = SmoothingWeightsFor(settings_.timeConst, plan_.Get(plan::kMeasurementInterval));
}

void CDeployDoc::LoadPlanningFromInstrument(bool checkVersion) {
    const std::uint16_t version = link_.Conf().SoftwareVersion();
    // On a version mismatch, loading continues with a warning only when version checks are off or
    // the old version word is stored. Otherwise the default plan stays.
    if (checkVersion && version != kProgramVersionNumber) {
        if (switches_.noVersionCheck || version == kOldVersionWord) {
            ui_.MessageBox(
                "Warning!\r\rThe instrument has been configured with\ra different software "
                "version.",
                link::MessageButtons::kOk);
        } else {
            ui_.MessageBox(
                "Unable to load deployment settings.\r\rThe instrument has been configured "
                "with\ra different software version.\r\rUsing default settings.",
                link::MessageButtons::kOk);
            return;
        }
    }
    // Imports from a copy; the flag is 1 when version checks are off.
    const CTsConf copy = link_.Conf();
    plan_.ImportFromInstrument(copy, switches_.noVersionCheck ? 1 : 0);
}

}  // namespace hydrel::app
