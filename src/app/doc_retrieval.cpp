// Recorder data retrieval: the file list, a file's download and the raw dump.

#include <cstdio>

#include "app/date_time_text.h"
#include "app/deploy_doc.h"
#include "app/retrieval_rules.h"
#include "link/download_plan.h"
#include "link/fat.h"
#include "platform/byte_stream.h"

namespace hydrel::app {
namespace {

using link::MessageButtons;

// kMegabyte turns the dialog's maximum file size in MB into bytes for DownloadFile; kKilobyte
// turns the recorder capacity into the KB units of the dump fields.
constexpr std::uint64_t kMegabyte = 1024 * 1024;
constexpr std::uint64_t kKilobyte = 1024;
constexpr std::string_view kCancelled = "Data retrieval cancelled.";

// Gives the date-column text. A name containing ".TXT" anywhere (case-sensitive) gets "N/A", a
// zero first-record time gets "not found", and any other time is formatted by DateTimeText.
std::string RowDate(const link::RecorderFileInfo& info) {
    if (info.name.find(".TXT") != std::string::npos) return "N/A";
    if (info.firstRecordTime == 0.0) return "not found";
    return DateTimeText(info.firstRecordTime);
}

}  // namespace

// The dialog runs only if EnsureCommandMode succeeds, but Disconnect runs afterwards in every
// case. The dialog is seeded from the settings, the dump is offered only without a data logger,
// and the file list is loaded once before the first display.
void CDeployDoc::OnRecorderDataRetrieval() {
    if (EnsureCommandMode(false, false)) {
        link::WaitCursor cursor(ui_);
        RetrievalDialog dialog;
        dialog.splitFile = settings_.fileSplit != 0;
        dialog.includeHeader = settings_.includeHeader != 0;
        dialog.maxFileSizeMb = settings_.maxFileSize;
        dialog.dataFolder = settings_.dataFolder;
        dialog.dumpAvailable = !HasDataLogger();
        RefreshRecorderFiles(dialog);
        // The dialog's buttons come back as actions; "Done" (OK) and Cancel end it.
        for (;;) {
            // The action is reset before each showing, so a dialog that returns without choosing
            // an action ends the loop instead of repeating the previous one.
            dialog.action = RetrievalDialog::Action::kClose;
            const bool ok = ui_.EditRetrieval(dialog);
            if (ok && dialog.action == RetrievalDialog::Action::kRefresh) {
                RefreshRecorderFiles(dialog);
            } else if (ok && dialog.action == RetrievalDialog::Action::kRetrieve) {
                RetrieveRecorderFile(dialog);
            } else if (ok && dialog.action == RetrievalDialog::Action::kDump) {
                // dumpAvailable is checked again, so a kDump action returned while the dump is
                // unavailable does nothing.
                if (dialog.dumpAvailable) DumpRecorder(dialog);
            } else {
                // Only OK copies the split, header and size choices back into the settings; Cancel
                // drops them. The data folder is never copied back.
                if (ok) {
                    settings_.fileSplit = dialog.splitFile ? 1 : 0;
                    settings_.includeHeader = dialog.includeHeader ? 1 : 0;
                    settings_.maxFileSize = dialog.maxFileSizeMb;
                }
                break;
            }
        }
    }
    Disconnect();
}

// The list and selection are cleared first, so every early return leaves an empty list with
// nothing selected. The method then loads the FAT, checks for cancellation, fills in capacity and
// space, and adds one row per named slot.
bool CDeployDoc::RefreshRecorderFiles(RetrievalDialog& dialog) {
    link::WaitCursor cursor(ui_);
    dialog.files.clear();
    dialog.selected = -1;
    if (!link_.Connected()) {
        ui_.MessageBox("Instrument not connected!", MessageButtons::kOk);
        return false;
    }
    link::CRecorder& recorder = link_.Recorder();
    const std::int16_t count = recorder.LoadFileList();
    if (link_.Cancelled()) {
        ui_.MessageBox(std::string(kCancelled), MessageButtons::kOk);
        return false;
    }
    const std::uint64_t recorderBytes = link_.Conf().RecorderBytes();
    // Capacity leaves out the area before kRecorderDataStart and clamps to 0 when the recorder is
    // no larger than that, so the unsigned subtraction cannot wrap.
    const std::uint64_t capacity = recorderBytes > protocol::kRecorderDataStart
                                       ? recorderBytes - protocol::kRecorderDataStart
                                       : 0;
    dialog.capacityBytes = static_cast<std::int64_t>(capacity);
    // -1 marks free and used space as unknown; they are filled in only when files exist. For
    // example, a capacity of 1000 and 400 free give 600 used.
    dialog.freeBytes = -1;
    dialog.usedBytes = -1;
    if (count > 0) {
        const std::uint64_t free = recorder.RecorderFreeSpace();
        dialog.freeBytes = static_cast<std::int64_t>(free);
        dialog.usedBytes = static_cast<std::int64_t>(capacity) - dialog.freeBytes;
    }
    if (count == 0) {
        ui_.MessageBox("No files on recorder!", MessageButtons::kOk);
        return false;
    }
    if (count < 0) {
        ui_.MessageBox("Error reading recorder FAT!", MessageButtons::kOk);
        return false;
    }
    // Every FAT slot is visited, not just `count` of them. A slot whose info cannot be read shows
    // a message and is skipped, so several messages can appear; cancellation is checked after each
    // read.
    for (int index = 0; index < static_cast<int>(protocol::kFatFileSlots); ++index) {
        link::RecorderFileInfo info;
        if (!recorder.GetRecorderFileInfo(index, &info)) {
            ui_.MessageBox("Unable to get file info!", MessageButtons::kOk);
            continue;
        }
        if (link_.Cancelled()) {
            ui_.MessageBox(std::string(kCancelled), MessageButtons::kOk);
            return false;
        }
        // A slot with no name is unused and gets no row.
        if (info.name.empty()) continue;
        RecorderFileRow row;
        row.name = info.name;
        row.size = info.size;
        row.readOnly = info.readOnly;
        row.comment = info.comment;
        row.firstRecordTime = info.firstRecordTime;
        // The FAT slot index is kept because rows skip empty slots, so a row's position in the
        // list can differ from its slot; RetrieveRecorderFile relies on this.
        row.fatIndex = index;
        row.dateText = RowDate(info);
        dialog.files.push_back(std::move(row));
    }
    return true;
}

// The callback routes baud changes made by Switch and Restore through the document's
// ChangeBaudRate.
TransferRate CDeployDoc::RetrievalRate() {
    return TransferRate(link_, [this](std::uint32_t baud) { return ChangeBaudRate(baud); });
}

// The selection and its slot are checked before the FAT is indexed. The method then sizes the
// file, asks for a save path, downloads at the high baud rate, restores the rate and reports. It
// returns true only when at least one file was written.
bool CDeployDoc::RetrieveRecorderFile(RetrievalDialog& dialog) {
    if (dialog.selected < 0 || dialog.selected >= static_cast<int>(dialog.files.size()))
        return false;
    const int index = dialog.files[static_cast<std::size_t>(dialog.selected)].fatIndex;
    if (index < 0 || index >= static_cast<int>(protocol::kFatFileSlots)) return false;
    link::CRecorder& recorder = link_.Recorder();
    const link::FatEntry& entry = recorder.Fat()[static_cast<std::size_t>(index)];
    // An entry that ends where it starts is a whole recorder only when it wrapped, and a memory
    // card never wraps.
    const bool wrapped = (entry.status & 0x03) != 0 && !HasDataLogger();
    // The size is taken from the recorder only when the end lies past the start or the entry
    // counts as wrapped; otherwise it is 0 and the file is reported empty.
    const std::uint64_t size = entry.end > entry.start || wrapped ? recorder.FileSize(index) : 0;
    if (size == 0) {
        ui_.MessageBox("File is empty!", MessageButtons::kOk);
        return false;
    }
    const RetrievalName offered = RetrievalFileName(recorder.Slot(index).name);
    FileDialogRequest request;
    request.defaultName = offered.name;
    request.defaultExtension = ".hyq";
    request.filter = std::string(offered.filter);
    request.save = true;
    const std::optional<std::string> chosen = ui_.ChooseFile(request);
    if (!chosen) return false;
    const std::filesystem::path path = *chosen;

    ui_.Repaint();
    link_.Wakeup();
    TransferRate rate = RetrievalRate();
    rate.Switch(static_cast<std::uint32_t>(settings_.highBaudRate));
    // A non-positive maximum becomes 0 bytes. Otherwise, for example, 1.38 MB × 1048576 =
    // 1447034.88, which truncates to 1447034 bytes.
    const double maximumMb = dialog.maxFileSizeMb > 0 ? dialog.maxFileSizeMb : 0;
    const auto maximumBytes = static_cast<std::uint64_t>(maximumMb * kMegabyte);
    const int files = recorder.DownloadFile(index, dialog.splitFile, dialog.includeHeader,
                                            maximumBytes, path, dialog.crcCheck);
    const bool cancelled = link_.Cancelled();
    // Restore is told whether the download failed (a negative count) or was cancelled.
    rate.Restore(files < 0 || cancelled);

    // With several parts, the report names the last one, whose path DownloadPartPath builds from
    // the part count; for example, 3 files gives part 3.
    const std::filesystem::path last =
        files > 1 ? link::DownloadPartPath(path, static_cast<std::uint64_t>(files)) : path;
    const std::string report = DownloadReport(files, cancelled, path, last, recorder.FailedReads(),
                                              recorder.ChecksumFailures());
    // An empty report means nothing to tell, so no message box appears.
    if (!report.empty()) ui_.MessageBox(report, MessageButtons::kOk);
    return files > 0;
}

// The save path is asked for first, then the range is worked out, then the dump runs at the high
// baud rate.
bool CDeployDoc::DumpRecorder(RetrievalDialog& dialog) {
    FileDialogRequest request;
    request.defaultName = "Dump.hyq";
    request.defaultExtension = ".hyq";
    request.filter = std::string(kDataFileFilter);
    request.save = true;
    const std::optional<std::string> chosen = ui_.ChooseFile(request);
    if (!chosen) return false;
    const std::filesystem::path path = *chosen;
    constexpr std::string_view kFailed = "Unable to read data or\rcancelled by user.";

    const std::uint64_t capacity = link_.Conf().RecorderBytes();
    // "Dump all" overrides the person's choices with the FAT included, offset 0 and the whole
    // capacity in whole KB; for example, a 2 MiB recorder gives 2048 KB.
    if (dialog.dumpAll) {
        dialog.dumpIncludeFat = true;
        dialog.dumpOffsetKb = 0;
        dialog.dumpAmountKb = capacity / kKilobyte;
    }
    const std::optional<DumpRange> range =
        ComputeDumpRange(dialog.dumpOffsetKb, dialog.dumpAmountKb, dialog.dumpIncludeFat, capacity);
    // An invalid range gets the same message as a failed read.
    if (!range) {
        ui_.MessageBox(std::string(kFailed), MessageButtons::kOk);
        return false;
    }
    TransferRate rate = RetrievalRate();
    rate.Switch(static_cast<std::uint32_t>(settings_.highBaudRate));
    std::filesystem::path kept;
    // On failure, `kept` receives the path of any partial data, which the message then names.
    const bool ok =
        link_.Recorder().DumpToFile(range->start, range->end, path, dialog.crcCheck, &kept);
    rate.Restore(!ok || link_.Cancelled());
    if (!ok) {
        std::string text(kFailed);
        // "\r" breaks lines in these message texts.
        if (!kept.empty()) text += "\r\rThe data received so far are in " + kept.string();
        ui_.MessageBox(text, MessageButtons::kOk);
        return false;
    }
    ui_.MessageBox("Data saved in file:\r" + path.string(), MessageButtons::kOk);
    return true;
}

}  // namespace hydrel::app
