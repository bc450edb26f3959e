/*
 * Opens a recorded data file, from disk or from memory, and prepares it for conversion. Open and
 * OpenMemory close any previous file, clear all per-file state and hand over to OpenSource.
 * OpenSource takes the instrument type from the name, scans the configuration head and indexes the
 * records. FinishOpen then works out where the data starts, offers a repair or fills in defaults
 * for missing configuration records, checks the configured type against the name, and loads the
 * plan and the velocity scale. Every failure goes through Fail, which stores the text, shows it
 * when interactive, closes the source and returns false.
 */
#include "files/ts_file.h"

#include <algorithm>
#include <vector>

#include "config/config_records.h"
#include "files/ts_file_type.h"

namespace hydrel {
namespace {

// Texts of the reader's messages, each put after the file name.
constexpr const char* kFileNotFound = "\rFile not found.";
constexpr const char* kInvalidFileType = "\rInvalid file type.";
constexpr const char* kMissingHardware = "\r\rInvalid or missing hardware configuration.";
constexpr const char* kMissingHead = "\rInvalid or missing head configuration.";
constexpr const char* kMissingUser = "\rInvalid or missing user configuration.";
constexpr const char* kRawDumpNote =
    "\r\rNote that if the file is a raw recorder dump"
    "\rthe configuration (if) found may not belong to"
    "\rthe converted data.";
constexpr const char* kRepairOffer =
    "\r\rPress OK to create a repaired copy."
    "\rThe original file will not be changed.";
constexpr const char* kDefaultsNote =
    "\r\rNote that default settings are used"
    "\rif the configuration data recovery fails."
    "\r(i.e., the converted header may not agree"
    "\rwith the deployment configuration.)";

// Velocity scaling selected by bit 4 of the user configuration's mode word.
constexpr std::uint16_t kFineVelocityModeBit = 0x10;
constexpr double kFineVelocityScale = 0.0001;
constexpr double kNormalVelocityScale = 0.001;
// A Cirrova head of 4 beams measures with 3 when this test-mode bit is set.
constexpr std::uint16_t kThreeOfFourBeamsTestBit = 0x100;
constexpr int kCirrovaFourBeams = 4;

}  // namespace

CTsFile::CTsFile(bool interactive, TsFilePrompt* prompt)
    : Interactive(interactive), prompt_(prompt) {}

CTsFile::~CTsFile() = default;

// Returns false so that callers can end with `return Fail(...)`; the source is closed, so IsOpen()
// is false afterwards.
bool CTsFile::Fail(const std::string& text) {
    Report(text);
    Close();
    return false;
}

// The text is always kept for LastMessage(); it is shown only in interactive mode with a prompt.
void CTsFile::Report(const std::string& text) {
    message_ = text;
    if (Interactive && prompt_ != nullptr) prompt_->Show(text);
}

// Trace: path "a.ts" and text "a.ts\r\rX\rY" start at 4; the empty pieces at 4 and 5 are dropped,
// then "X" and "Y" are kept. The last step sets start past the end, which ends the loop. A text
// that does not begin with the path, such as kInvalidFileType, is split from 0.
void CTsFile::NoteWarnings(const std::string& text) {
    // The texts break lines with "\r" and start with the file name: one warning per line,
    // without the name and the blank lines.
    std::size_t start = text.rfind(path_, 0) == 0 ? path_.size() : 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) warnings_.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void CTsFile::Close() {
    window_.reset();
    source_.Close();
}

// Runs before every open, so a reused object carries no configuration, times, counters or warnings
// from the previous file.
void CTsFile::ResetState() {
    conf_ = CTsConf{};
    found_ = ConfigScan{};
    message_.clear();
    warnings_.clear();
    data_start_ = 0;
    first_record_ = last_record_ = OleDate{};
    span_start_ = span_end_ = OleDate{};
    previous_record_ = first_converted_ = last_converted_ = OleDate{};
    truncate_at_ = 0;
    incomplete_tail_ = 0;
    bad_data_ = 0;
    after_good_ = true;
    velocity_scale_ = kNormalVelocityScale;
}

bool CTsFile::Open(const std::string& path, bool verifyChecksums, bool offerRepair) {
    Close();
    ResetState();
    path_ = path;
    verify_ = verifyChecksums;
    std::string reason;
    // The program's text, then why: missing, a folder, not allowed to read it.
    if (!source_.Open(path, &reason)) return Fail(path + kFileNotFound + " (" + reason + ")");
    return OpenSource(verifyChecksums, offerRepair);
}

bool CTsFile::OpenMemory(const std::string& name, std::vector<std::uint8_t> bytes,
                         bool verifyChecksums, bool offerRepair) {
    Close();
    ResetState();
    path_ = name;
    verify_ = verifyChecksums;
    // Unlike Open, there is no failure path here; an empty buffer is caught by the size test in
    // OpenSource.
    source_.OpenMemory(std::move(bytes));
    return OpenSource(verifyChecksums, offerRepair);
}

bool CTsFile::OpenSource(bool verifyChecksums, bool offerRepair) {
    // Also sets wpb_file_, which later lets the configuration's type replace the name's type.
    const std::optional<InstrumentType> type = TypeFromPath(path_, &wpb_file_);
    if (!type) return Fail(path_ + kInvalidFileType);
    type_ = *type;
    conf_.SetType(type_);
    // Short-circuit order matters: an empty source fails before any read, and ReadConfiguration
    // sets beams_ and cells_ before IndexRecords runs.
    if (source_.Size() == 0 || !ReadConfiguration(verifyChecksums) || !IndexRecords()) {
        return Fail(path_ + kInvalidFileType);
    }
    return FinishOpen(offerRepair);
}

std::string CTsFile::MissingConfigurationText() const {
    std::string text = path_;
    if (!found_.hardware) text += kMissingHardware;
    if (!found_.head) text += kMissingHead;
    if (!found_.user) text += kMissingUser;
    if (found_.misplaced) text += kRawDumpNote;
    return text;
}

bool CTsFile::FinishOpen(bool offerRepair) {
    // Data begins after the configuration records found; for example, with only hardware and user
    // found it is kHardwareBytes + kUserBytes.
    data_start_ = (found_.hardware ? config::kHardwareBytes : 0) +
                  (found_.head ? config::kHeadBytes : 0) + (found_.user ? config::kUserBytes : 0);
    bool repaired = false;
    // A sound file is never asked about. Declining the repair, or having no prompt, falls through
    // to the defaults below.
    if (offerRepair && (!found_.AllFound() || found_.misplaced)) {
        const std::string question = MissingConfigurationText() + kRepairOffer + kDefaultsNote;
        if (prompt_ != nullptr && prompt_->Confirm(question)) {
            std::string newPath;
            if (!Repair(newPath)) return false;
            repaired = true;
        }
    }
    // After a repair, the state comes from the reopened copy, so defaults and warnings are not
    // applied again.
    if (!repaired) {
        ApplyGeometryToMissingRecords();
        if (!found_.AllFound()) {
            NoteWarnings(MissingConfigurationText() + kDefaultsNote);
        } else if (found_.misplaced) {
            NoteWarnings(MissingConfigurationText());
        }
    }
    // The type of the configuration decides over the extension only for the .wpb files; for
    // the others a mismatch is reported and the extension's type stays.
    if (found_.hardware && found_.head) {
        // Classify is used only when both the hardware and head records exist.
        const InstrumentType classified = conf_.Classify();
        if (classified != type_) {
            if (wpb_file_) {
                type_ = classified;
            } else {
                // The mismatch is reported and noted as a warning, but the open still succeeds
                // with the extension's type.
                Report(path_ + "\r" + kInvalidFileType);
                NoteWarnings(kInvalidFileType);
            }
        }
    }
    conf_.SetType(type_);
    LoadPlan();
    // For example, a mode word of 0x0013 has bit 0x10 set and gives 0.0001; a mode word of 0x0003
    // gives 0.001.
    velocity_scale_ =
        (conf_.ModeWord() & kFineVelocityModeBit) ? kFineVelocityScale : kNormalVelocityScale;
    return true;
}

void CTsFile::ApplyGeometryToMissingRecords() {
    if (!found_.head) conf_.SetHeadBeams(static_cast<std::uint16_t>(beams_));
    if (!found_.user) {
        // The defaults of the type stand in for the missing settings.
        conf_.SetUserDefaults(type_, first_record_.valid ? first_record_.date : 0.0);
        conf_.SetBeams(static_cast<std::uint16_t>(beams_));
        conf_.SetCells(static_cast<std::uint16_t>(cells_));
    }
}

// With CustomGeometry the caller's beams and cells overwrite the plan's; otherwise beams_ and
// cells_ are taken from the plan, clamped to at least 1.
void CTsFile::LoadPlan() {
    plan_.ImportFromInstrument(conf_, 0);
    if (CustomGeometry) {
        plan_.Set(plan::kBeams, beams_);
        plan_.Set(plan::kCells, cells_);
    } else {
        beams_ = std::clamp<int>(plan_.Get(plan::kBeams), 1, kMaxBeams);
        cells_ = std::clamp<int>(plan_.Get(plan::kCells), 1, kMaxCells);
    }
    // Only beams_ drops to 3 here; the plan keeps its value of 4.
    if (type_ == InstrumentType::Cirrova && beams_ == kCirrovaFourBeams &&
        (conf_.ModeTestWord() & kThreeOfFourBeamsTestBit)) {
        beams_ = 3;
    }
}

// Falls back to 4 beams for Microla and 3 for every other type, always with 1 cell, unless the
// caller presets the geometry.
void CTsFile::DefaultGeometry() {
    if (CustomGeometry) {
        beams_ = std::clamp(PresetBeams, 1, kMaxBeams);
        cells_ = std::clamp(PresetCells, 1, kMaxCells);
        return;
    }
    beams_ = type_ == InstrumentType::Microla ? 4 : 3;
    cells_ = 1;
}

bool CTsFile::ReadConfiguration(bool verifyChecksums) {
    // The scan reads at most kConfigScanBytes; a short read makes the open fail as an invalid file
    // type.
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(source_.Size(), kConfigScanBytes));
    std::vector<std::uint8_t> head(count);
    if (source_.ReadAt(0, head.data(), count) != count) return false;
    found_ = ScanConfiguration(head.data(), count, verifyChecksums, conf_);
    DefaultGeometry();
    if (CustomGeometry) return true;
    // Geometry from the records found, held within what the decoders can hold.
    if (found_.head) beams_ = std::clamp<int>(conf_.HeadBeams(), 1, kMaxBeams);
    // The user record runs after the head record, so its beam count takes precedence over the
    // head's.
    if (found_.user) {
        beams_ = std::clamp<int>(conf_.Beams(), 1, kMaxBeams);
        cells_ = std::clamp<int>(conf_.Cells(), 1, kMaxCells);
    }
    return true;
}

// The third member tells whether the geometry comes from a user record.
ReaderGeometry CTsFile::Geometry() const { return {beams_, cells_, found_.user}; }

}  // namespace hydrel
