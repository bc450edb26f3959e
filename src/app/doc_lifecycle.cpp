// New, open, save and close of the document (a ".dep" deployment file).

#include <fstream>
#include <iterator>

#include "app/deploy_doc.h"
#include "config/deployment_file.h"

namespace hydrel::app {

// The connection is ended first: a running collection is offered a stop and the link is
// disconnected before the path, the modified flag and the rest of the state are cleared. The
// status panes are then redrawn, and the views are redrawn with the planning hint.
void CDeployDoc::OnNewDocument() {
    OnCloseDocument();
    path_.clear();
    modified_ = false;
    ResetState();
    ui_.SetStatusPane(kPaneConnection, "Disconnected");
    ShowPortStatus(settings_.baudRate);
    UpdateAllViews(ViewHint::kPlanning);
}

// Opening is refused while online. If the file cannot be opened, nothing changes and the result is
// false. Otherwise the path is taken over even when the image was rejected and defaults were
// loaded, and the result is the image's ok().
bool CDeployDoc::OnOpenDocument(const std::filesystem::path& path) {
    if (online_) return false;
    // taken is empty only when the file itself could not be opened; a readable file always gives a
    // value.
    const std::optional<bool> taken = ReadDepFile(path);
    if (!taken) return false;
    path_ = path;
    modified_ = false;
    ui_.SetStatusPane(kPaneConnection, "Disconnected");
    ShowPortStatus(settings_.baudRate);
    return *taken;
}

std::optional<bool> CDeployDoc::ReadDepFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // "\r" breaks lines in every message box text of the document.
        ui_.MessageBox(path.string() + "\rFile not found.", link::MessageButtons::kOk);
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this a variable definition rather than
    // a function declaration. The whole file is read as raw bytes.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return ReadDeploymentImage(bytes, path.filename().string());
}

// Opening is refused while online, before any dialog is shown. A cancelled dialog leaves the
// document as it is.
bool CDeployDoc::OnFileOpen() {
    if (online_) return false;
    FileDialogRequest request;
    request.defaultExtension = "dep";
    request.filter = std::string(kDeploymentFileFilter);
    const std::optional<std::string> chosen = ui_.ChooseFile(request);
    if (!chosen) return false;
    // Opening another document closes this one first, as New does.
    OnCloseDocument();
    return OnOpenDocument(*chosen);
}

// A name is asked for on Save As or when the document has no path yet. An untitled document
// proposes the plan's deployment name: "SITE01" gives "SITE01.dep". A titled one proposes its
// current file name. Cancelling saves nothing.
bool CDeployDoc::OnFileSave(bool askForName) {
    std::filesystem::path target = path_;
    if (askForName || target.empty()) {
        FileDialogRequest request;
        request.defaultName =
            path_.empty() ? plan_.Get(plan::kDeploymentName) + ".dep" : path_.filename().string();
        request.defaultExtension = "dep";
        request.filter = std::string(kDeploymentFileFilter);
        request.save = true;
        const std::optional<std::string> chosen = ui_.ChooseFile(request);
        if (!chosen) return false;
        target = *chosen;
    }
    return OnSaveDocument(target);
}

// While online the image is not read at all. In every other case the plan ends up recomputed and
// the views redrawn, whatever the status.
bool CDeployDoc::ReadDeploymentImage(std::span<const std::uint8_t> bytes, std::string_view name) {
    if (online_) return false;
    const DeploymentFileResult result =
        LoadDeploymentImage(bytes, plan_, {.keepHardwareMode = switches_.noVersionCheck}, name);
    switch (result.status) {
        // A file for another instrument type, and any status not listed, replace the plan with
        // defaults. OtherVersion keeps the loaded values and only warns.
        case DeploymentFileStatus::OtherType:
            ResetPlanning();
            ui_.MessageBox(
                "The configuration is for a different\rinstrument type.\rUsing default "
                "settings.",
                link::MessageButtons::kOk);
            break;
        case DeploymentFileStatus::Loaded:
            break;
        case DeploymentFileStatus::OtherVersion:
            ui_.MessageBox(
                "Warning!\r\rThe configuration file was made\rwith a different software "
                "version.\rPlease check your settings.",
                link::MessageButtons::kOk);
            break;
        default:
            ResetPlanning();
            ui_.MessageBox("Invalid configuration file!\rUsing default settings",
                           link::MessageButtons::kOk);
            break;
    }
    // Recompute runs on whatever plan_ now holds, loaded or default, so derived values agree
    // before the views redraw.
    plan_.Recompute();
    UpdateAllViews(ViewHint::kPlanning);
    // The result is the loader's own ok(), whichever message was shown.
    return result.ok();
}

// The path and the modified flag change only when the write succeeded. The ".pcf" copy follows
// only then.
bool CDeployDoc::OnSaveDocument(const std::filesystem::path& path) {
    const DeploymentFileResult result = SaveDeploymentFile(path, plan_);
    if (!result.ok()) {
        ui_.MessageBox(path.string() + "\rUnable to open file.", link::MessageButtons::kOk);
        return false;
    }
    path_ = path;
    modified_ = false;
    if (switches_.pcfRecords) WritePcfFile(path);
    return true;
}

// The file is written next to the ".dep" with the same stem: "site.dep" gives "site.pcf".
void CDeployDoc::WritePcfFile(const std::filesystem::path& depPath) {
    // The configuration set with the plan written into it, as the instrument would receive it.
    CTsConf& conf = link_.Conf();
    // The link's configuration is copied so that the plan written into it can be undone
    // afterwards.
    const CTsConf before = conf;
    plan_.ExportToInstrument(conf);
    std::filesystem::path pcf = depPath;
    pcf.replace_extension(".pcf");
    link_.WriteConfigFile(pcf, switches_.pcfRecords);
    // Without this restore the link's configuration would keep the plan's values after the file is
    // written.
    conf = before;
}

// This does something only while online. In check mode the instrument is returned to command mode
// without a question. Otherwise the user chooses whether collection stops; answering No still
// disconnects.
void CDeployDoc::OnCloseDocument() {
    if (online_) {
        if (checkMode_) {
            link_.SetCommandMode();
        } else if (ui_.MessageBox("Do you want to stop data collection?",
                                  link::MessageButtons::kYesNo) == link::MessageAnswer::kYes) {
            StopDataCollection();
        }
        ui_.SetStatusPane(kPaneConnection, "Disconnecting...");
        link_.Disconnect();
        ui_.SetStatusPane(kPaneConnection, "Disconnected");
        online_ = checkMode_ = diskRecording_ = false;
    }
}

}  // namespace hydrel::app
