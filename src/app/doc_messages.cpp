// The window messages the link posts to the main window, which relays them here.

#include "app/command_ids.h"
#include "app/deploy_doc.h"

namespace hydrel::app {

// Each known message id goes to its handler; any other id is ignored.
void CDeployDoc::OnWindowMessage(const link::WindowMessage& message) {
    switch (message.id) {
        case link::kWmLinkResume:
            OnLinkResume();
            break;
        case link::kWmAuxData:
            OnAuxData(message.lParam);
            break;
        case link::kWmLinkError:
            OnLinkError(message.wParam, message.lParam);
            break;
        case link::kWmDataRecord:
            OnDataRecord(message.wParam);
            break;
        case link::kWmCommLog:
            OnCommLog(message.wParam, message.text);
            break;
        default:
            break;
    }
}

// The queue is taken all at once and handled in arrival order on the calling thread.
void CDeployDoc::DeliverMessages() {
    for (const link::WindowMessage& message : messages_.TakeAll()) OnWindowMessage(message);
}

// Ignored while online. Baud search is off while command mode is sought and is set back to the
// saved setting afterwards. A measuring instrument leads to a posted start command.
void CDeployDoc::OnLinkResume() {
    if (online_) return;
    link_.SetBaudSearch(false);
    EnsureCommandMode(true, true);
    resumed_ = true;
    if (IsMeasuring(link_.Mode())) {
        ui_.SetStatusPane(kPaneConnection, "Resuming...");
        ui_.PostCommand(command::kStartDataCollection);
    }
    link_.SetBaudSearch(settings_.baudSearch != 0);
}

void CDeployDoc::OnAuxData(std::int64_t /*lParam*/) {
    // No auxiliary device is fitted in this edition; the views are refreshed all the same.
    if (!online_) return;
    UpdateAllViews(ViewHint::kRecord);
}

void CDeployDoc::OnLinkError(std::uint64_t wParam, std::int64_t lParam) {
    // An lParam of 0 means no error and leaves the pane unchanged. A nonzero wParam adds the
    // current time.
    if (lParam == 0) return;
    std::string text = lParam == link::kLinkErrorChecksum   ? "Checksum error"
                       : lParam == link::kLinkErrorOverflow ? "Data buffer overflow"
                                                            : "Unknown error";
    if (wParam != 0) text += " [" + Now().Format() + "]";
    ui_.SetStatusPane(kPaneMessage, text, PaneColours::kLinkError);
}

// Records count only while online or while an automatic start is pending. Only the low byte is the
// identifier: 0x1A5 gives 0xA5.
void CDeployDoc::OnDataRecord(std::uint64_t wParam) {
    if (!online_ && !autoStart_) return;
    ProcessRecord(static_cast<std::uint8_t>(wParam & 0xFF));
}

}  // namespace hydrel::app
