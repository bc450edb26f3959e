// Recorder data retrieval: the file list, a file's download and the raw dump.

#include "app/deploy_doc.h"

namespace hydrel::app {

bool CDeployDoc::RefreshRecorderFiles(RetrievalDialog& /*dialog*/) { return false; }

bool CDeployDoc::RetrieveRecorderFile(RetrievalDialog& /*dialog*/) { return false; }

bool CDeployDoc::DumpRecorder(RetrievalDialog& /*dialog*/) { return false; }

}  // namespace hydrel::app
