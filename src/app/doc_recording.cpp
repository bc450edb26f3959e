// Disk recording of the online stream: the options, start and stop, the split at a limit, the
// free-space guard and the status text.

#include <climits>
#include <cstdio>
#include <mutex>

#include "app/deploy_doc.h"
#include "app/recording_rules.h"

namespace hydrel::app {
namespace {

using link::MessageButtons;

constexpr std::int64_t kKilobyte = 1024;
constexpr std::int64_t kMegabyte = 1024 * 1024;
constexpr const char* kBinaryExtension = ".hyq";

// The free bytes of the file system that holds `folder`.
std::optional<std::uint64_t> FileSystemFreeBytes(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(folder, error);
    if (error) return std::nullopt;
    return space.available;
}

// The stem of the next files of `recording` under `base`: with `autoName` the time stamp, and
// never the stem of files that exist already (two files in the same second), unless `append`
// continues them.
std::string NextStem(const link::CRecording& recording, const std::filesystem::path& base,
                     bool autoName, bool append, const CSystemTime& now) {
    const auto taken = [&recording](const std::string& stem) {
        std::error_code error;
        for (const std::filesystem::path& file : recording.OutputFiles(stem))
            if (std::filesystem::exists(file, error)) return true;
        return false;
    };
    if (append) return RecordingStem(base, autoName, now, [](const std::string&) { return false; });
    return RecordingStem(base, autoName, now, taken);
}

std::string Formatted(const char* format, const std::string& name, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return "Recording to: " + name + text;
}

}  // namespace

std::int64_t CDeployDoc::NowSeconds() const { return Now().ToTimeT().value_or(0); }

void CDeployDoc::ApplyRecordingFormats() {
    link::CRecording& recording = link_.Online().Recording();
    recording.SetBinaryFormat(settings_.binaryFormat != 0);
    recording.SetAsciiFormat(settings_.asciiFormat != 0);
    recording.SetCloseAfterWrite(switches_.Has("fs"));
    recording.SetBinaryExtension(kBinaryExtension);
    recording.SetLocalClock([this] { return Now(); });
}

bool CDeployDoc::OnDiskRecordingOptions() {
    bool start = false;
    return EditRecordingOptions(start) && start && StartDiskRecording();
}

bool CDeployDoc::EditRecordingOptions(bool& start) {
    DiskRecordingDialog dialog;
    dialog.diskFile = settings_.diskFile;
    dialog.binaryFormat = settings_.binaryFormat != 0;
    dialog.asciiFormat = settings_.asciiFormat != 0;
    dialog.autoName = settings_.autoName != 0;
    dialog.maxSize = settings_.maxSize != 0;
    dialog.maxLength = settings_.maxLength;
    dialog.maxSizeUnit = settings_.maxSizeUnit;
    dialog.onMaxSize = settings_.onMaxSize;
    dialog.append = settings_.append != 0;
    dialog.fileMark = settings_.fileMark != 0;
    if (!ui_.EditDiskRecording(dialog)) return false;
    // The dialog's rules: a limit rules out appending, a new file at the limit needs new names.
    if (dialog.maxSize) {
        dialog.append = false;
        if (dialog.onMaxSize == 0) dialog.autoName = true;
    }
    if (!dialog.append) dialog.fileMark = false;
    const std::optional<std::filesystem::path> base = RecordingBase(dialog.diskFile);
    settings_.diskFile = base ? base->string() : std::string();
    settings_.binaryFormat = dialog.binaryFormat ? 1 : 0;
    settings_.asciiFormat = dialog.asciiFormat ? 1 : 0;
    settings_.autoName = dialog.autoName ? 1 : 0;
    settings_.maxSize = dialog.maxSize ? 1 : 0;
    settings_.maxLength = std::max(dialog.maxLength, 1);
    settings_.maxSizeUnit = std::clamp(dialog.maxSizeUnit, kSplitSamples, kSplitSeconds);
    settings_.onMaxSize = dialog.onMaxSize == 0 ? 0 : 1;
    settings_.append = dialog.append ? 1 : 0;
    settings_.fileMark = dialog.fileMark ? 1 : 0;
    ApplyRecordingFormats();
    start = dialog.start;
    return true;
}

bool CDeployDoc::StartDiskRecording() {
    bool start = false;
    if (!RecordingBase(settings_.diskFile)) EditRecordingOptions(start);
    std::optional<std::filesystem::path> base = RecordingBase(settings_.diskFile);
    if (!base) return false;
    link::CRecording& recording = link_.Online().Recording();
    ApplyRecordingFormats();
    // Every file the recording would truncate is asked about, the ASCII file as well.
    while (settings_.autoName == 0 && settings_.append == 0) {
        std::optional<std::filesystem::path> existing;
        std::error_code error;
        for (const std::filesystem::path& file : recording.OutputFiles(base->string()))
            if (!existing && std::filesystem::exists(file, error)) existing = file;
        if (!existing ||
            ui_.MessageBox(existing->string() + " already exists.\rDo you want to replace it?",
                           MessageButtons::kYesNo) == link::MessageAnswer::kYes)
            break;
        if (!EditRecordingOptions(start)) return false;
        base = RecordingBase(settings_.diskFile);
        if (!base) return false;
    }
    const std::int64_t limit = SplitLimit(settings_.maxLength, settings_.maxSizeUnit);
    splitLimit_ = static_cast<int>(std::min<std::int64_t>(limit, INT_MAX));
    // A limit in samples counts the records written, every one: the link closes the file right
    // behind the last, on the acquisition thread. A file after a split always gets a time
    // stamp (file names must differ).
    const bool bySamples = settings_.maxSize != 0 && settings_.maxSizeUnit == kSplitSamples;
    recording.SetRecordLimit(bySamples ? splitLimit_ : 0, settings_.onMaxSize == 0);
    recording.SetNextStem(
        [this, &recording, base = *base] { return NextStem(recording, base, true, false, Now()); });
    if (!OpenRecordingFiles()) {
        const std::string reason = recording.StopReason();
        ui_.MessageBox("Failed to start data recording!" + (reason.empty() ? "" : "\r" + reason),
                       MessageButtons::kOk);
        return false;
    }
    UpdateAllViews(ViewHint::kAll);
    ShowRecordingStatus();
    return true;
}

bool CDeployDoc::OpenRecordingFiles() {
    const std::optional<std::filesystem::path> base = RecordingBase(settings_.diskFile);
    if (!base) return false;
    link::CRecording& recording = link_.Online().Recording();
    const bool append = settings_.append != 0;
    const std::string stem = NextStem(recording, *base, settings_.autoName != 0, append, Now());
    if (!recording.StartRecording(stem, false, append, settings_.fileMark != 0)) return false;
    splitsSeen_ = 0;
    stoppedAtLimit_ = false;
    recordingStart_ = 0;
    diskRecording_ = true;
    return true;
}

void CDeployDoc::StopDiskRecording() {
    // A file begun since the last record was shown is named before it is closed.
    ShowRecordingStatus();
    link_.Online().Recording().StopRecording();
    diskRecording_ = false;
    ui_.SetStatusPane(kPaneMessage, "", PaneColours::kNormal);
    UpdateAllViews(ViewHint::kAll);
}

void CDeployDoc::StopRecordingBecause(const std::string& reason) {
    link_.Online().Recording().StopRecording();
    diskRecording_ = false;
    splitPending_ = false;
    ui_.SetStatusPane(kPaneMessage, reason, PaneColours::kLinkError);
    ui_.Notice(reason);
    UpdateAllViews(ViewHint::kAll);
}

void CDeployDoc::SplitRecording() {
    // The link closes the files behind the last record written and opens the next with the
    // bytes that follow: no gap in the stream.
    link_.Online().Recording().ContinueInNewFile();
    settings_.autoName = 1;
    NoteSplits();
}

void CDeployDoc::NoteSplits() {
    const int splits = link_.Online().Recording().Splits();
    if (splits == splitsSeen_) return;
    splitsSeen_ = splits;
    splitPending_ = true;
    recordingStart_ = 0;
}

void CDeployDoc::CheckDiskRecording() {
    if (!diskRecording_) return;
    link::CRecording& recording = link_.Online().Recording();
    if (!recording.RecordingOn() && recording.StoppedAtLimit()) {
        StopRecordingBecause(std::string(kTextRecordingLimitReached));
        stoppedAtLimit_ = true;
        return;
    }
    if (!recording.RecordingOn()) {
        // The link stopped by itself: a write failed.
        const std::string reason = recording.StopReason();
        StopRecordingBecause("Recording stopped: " + (reason.empty() ? "write error" : reason));
        return;
    }
    NoteSplits();
    const std::int64_t now = NowSeconds();
    if (recordingStart_ == 0) {
        recordingStart_ = now;
        lastFreeSpaceCheck_ = now;
    }
    // A limit in samples is the link's (StartDiskRecording).
    if (settings_.maxSize != 0 && settings_.maxSizeUnit != kSplitSamples) {
        const bool reached = TimeLimitReached(now - recordingStart_, splitLimit_,
                                              plan_.Get(plan::kMeasurementInterval), plan_.Type());
        if (reached && settings_.onMaxSize == 0) {
            SplitRecording();
        } else if (reached) {
            StopRecordingBecause(std::string(kTextRecordingLimitReached));
            stoppedAtLimit_ = true;
            return;
        }
    }
    if (diskRecording_ && now - lastFreeSpaceCheck_ >= kFreeSpaceCheckSeconds) {
        lastFreeSpaceCheck_ = now;
        // The file system that holds the recording, not the current directory's.
        const std::filesystem::path folder =
            std::filesystem::path(recording.CurrentFileName()).parent_path();
        const std::optional<std::uint64_t> free =
            freeSpace_ ? freeSpace_(folder) : FileSystemFreeBytes(folder);
        if (free && *free < kLeastFreeBytes)
            StopRecordingBecause("Recording stopped: less than 5 MB free on the recording disk.");
    }
}

std::string CDeployDoc::RecordingStatusText() const {
    if (!diskRecording_) return {};
    link::CRecording& recording = const_cast<link::CTsComm&>(link_).Online().Recording();
    const std::int64_t bytes = recording.BytesWritten();
    const std::string name = recording.CurrentFileName();
    if (bytes / kKilobyte > kKilobyte)
        return Formatted(" [%lld MB]", name, static_cast<long long>(bytes / kMegabyte));
    return Formatted(" [%lld kB]", name, static_cast<long long>(bytes / kKilobyte));
}

void CDeployDoc::ShowRecordingStatus() {
    if (!diskRecording_) return;
    ui_.SetStatusPane(kPaneMessage, RecordingStatusText(), PaneColours::kRecording);
}

}  // namespace hydrel::app
