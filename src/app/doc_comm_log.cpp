// The communication log: texts the link reports, shown in status pane 1 and appended to the
// log file in the user's data folder.

#include "app/deploy_doc.h"

namespace hydrel::app {
namespace {

constexpr std::string_view kSectionPrefix = "Settings";

}  // namespace

std::filesystem::path CDeployDoc::CommLogPath() const {
    if (!commLogOverride_.empty()) return commLogOverride_;
    // The settings section names the settings index ("Settings", "Settings3").
    int index = 0;
    if (settingsSection_.size() > kSectionPrefix.size())
        index = std::atoi(settingsSection_.c_str() + kSectionPrefix.size());
    return dataFolder_ / CommLog::FileName(index);
}

void CDeployDoc::OnCommLog(std::uint64_t wParam, const std::string& text) {
    if (text.empty()) return;
    if (!commLog_.IsOpen() && !commLog_.Open(CommLogPath())) {
        ui_.MessageBox(CommLogPath().filename().string() + "\rUnable to open file.",
                       link::MessageButtons::kOk);
        return;
    }
    const std::string line = wParam == 1 ? StampedLogLine(text, Now().Format()) : text;
    ui_.SetStatusPane(kPaneMessage, text);
    commLog_.Append(line);
}

}  // namespace hydrel::app
