// Online data collection and disk recording.

#include "app/deploy_doc.h"

namespace hydrel::app {

bool CDeployDoc::StartOnline(int /*kind*/) { return false; }

void CDeployDoc::StopDataCollection() {
    online_ = checkMode_ = listenOnly_ = diskRecording_ = autoStart_ = false;
}

void CDeployDoc::ProcessRecord(std::uint8_t /*identifier*/) {}

void CDeployDoc::CheckDiskRecording() {}

void CDeployDoc::OnCommLog(std::uint64_t /*wParam*/, const std::string& /*text*/) {}

}  // namespace hydrel::app
