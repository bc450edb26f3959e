// Deployment > Planning: the planning sheet on a copy of the plan, where the plan comes from
// (as it is, a ".dep" file, the instrument) and what the sheet's end does with the copy.

#include "app/deploy_doc.h"

namespace hydrel::app {
namespace {

// Seconds of chart history for a measurement interval: a minute for fast sampling, else four
// measurements.
constexpr int kFastIntervalBelow = 16;  // s
constexpr int kFastTimeSpan = 60;       // s
constexpr int kMeasurementsShown = 4;

int TimeSpanForInterval(int interval) {
    return interval < kFastIntervalBelow ? kFastTimeSpan : kMeasurementsShown * interval;
}

}  // namespace

void CDeployDoc::OnPlanningUseExisting() { RunPlanningSheet(); }

void CDeployDoc::OnPlanningLoadFromFile() {
    if (online_) return;
    FileDialogRequest request;
    request.defaultExtension = "dep";
    request.filter = std::string(kDeploymentFileFilter);
    const std::optional<std::string> chosen = ui_.ChooseFile(request);
    if (!chosen) return;
    // A file that cannot be read has been named; the sheet does not open on it.
    if (!ReadDepFile(*chosen)) return;
    RunPlanningSheet();
}

void CDeployDoc::OnLoadFromInstrument() {
    if (EnsureCommandMode(true, false)) {
        link::WaitCursor cursor(ui_);
        Disconnect();
        LoadPlanningFromInstrument(true);
    } else {
        ui_.MessageBox("Using existing configuration.", link::MessageButtons::kOk);
    }
    RunPlanningSheet();
}

void CDeployDoc::RunPlanningSheet() {
    PlanningSheet sheet;
    sheet.plan = plan_;
    sheet.hardwarePages = switches_.noVersionCheck;
    sheet.fourHzBox = switches_.hOption;
    const PlanningSheetEnd end = ui_.EditPlanning(sheet);
    if (end == PlanningSheetEnd::kCancel) return;
    if (online_) {
        ui_.MessageBox(
            "The instrument is collecting data.\rUnable to change configuration.\rYour changes "
            "have been discarded.",
            link::MessageButtons::kOk);
        return;
    }
    TakeOverPlan(sheet.plan);
    if (end == PlanningSheetEnd::kUpdate) WritePlanToInstrument();
}

void CDeployDoc::TakeOverPlan(const CConfig& edited) {
    const int intervalBefore = plan_.Get(plan::kMeasurementInterval);
    plan_ = edited;
    modified_ = true;
    ResetDisplaySmoothing();
    const int interval = plan_.Get(plan::kMeasurementInterval);
    if (interval != intervalBefore) settings_.timeSpan = TimeSpanForInterval(interval);
    UpdateAllViews(ViewHint::kPlanning);
}

void CDeployDoc::WritePlanToInstrument() {
    if (!EnsureCommandMode(true, false)) return;
    link::WaitCursor cursor(ui_);
    if (!PrepareConfiguration()) {
        Disconnect();
        return;
    }
    // The instrument is told that its configuration came from the planning sheet.
    link_.Conf().SetMeasurementMode(kMeasurementModePlanningSheet);
    if (!WriteConfiguration()) {
        Disconnect();
        ui_.MessageBox("Unable to write configuration!", link::MessageButtons::kOk);
        return;
    }
    // The port stays open for the next command, as after a connect.
    ui_.MessageBox("The instrument was successfully configured.", link::MessageButtons::kOk);
}

}  // namespace hydrel::app
