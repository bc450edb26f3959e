/*
 * Builds and recognises the file names a conversion run writes, and manages those files through
 * OutputSet. A name is the base, an optional three-digit burst number and an extension;
 * OutputExtensions gathers every extension so that names found on disk can be tested. OutputSet
 * opens a file through the sink on the first Get for a kind and beam and keeps it in open_ until
 * its burst changes, then moves it to finished_, while order_ keeps the opening order. CommitAll
 * finishes, rechecks and commits every file or discards them all; RemoveEarlierOutputs comes after
 * it, since it spares only the names in the produced list.
 */
#include "files/conversion_outputs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

namespace hydrel {
namespace {

constexpr const char* kUnableToOpen = "\rUnable to open file.";
constexpr const char* kUnableToWrite = "\rUnable to write file.\r";
constexpr const char* kIsAnInput = "\rThis output would replace an input of the run: not written.";
// Digits of a burst number in an output name ("%3.3d").
constexpr std::size_t kBurstDigits = 3;
constexpr int kMaxBeamFiles = 4;

// Every extension an output of a run can have.
const std::set<std::string, std::less<>>& OutputExtensions() {
    // Built once, on the first call, from every kind from Header through Range with beam numbers 1
    // to 4. Kinds without a beam number give the same extension four times, which the set keeps
    // once.
    static const std::set<std::string, std::less<>> extensions = [] {
        std::set<std::string, std::less<>> all;
        for (int kind = 0; kind <= static_cast<int>(OutputKind::Range); ++kind) {
            for (int index = 1; index <= kMaxBeamFiles; ++index)
                all.insert(OutputExtension(static_cast<OutputKind>(kind), index));
        }
        return all;
    }();
    return extensions;
}

// Whether `suffix` follows a base in an output name: an extension, with `numbered` also a
// burst number of three digits before it.
bool IsOutputSuffix(std::string_view suffix, bool numbered) {
    // With numbered, three leading digits are dropped before the lookup, so "002.v3" is tested as
    // ".v3". The size test keeps a bare "123" from becoming empty. A suffix without digits is
    // looked up whole, so a plain ".dat" also passes when numbered.
    if (numbered && suffix.size() > kBurstDigits &&
        std::all_of(suffix.begin(), suffix.begin() + kBurstDigits,
                    [](unsigned char c) { return std::isdigit(c) != 0; })) {
        suffix.remove_prefix(kBurstDigits);
    }
    // The std::less<> comparator lets the string_view be looked up without building a string.
    return OutputExtensions().contains(suffix);
}

}  // namespace

std::string OutputExtension(OutputKind kind, int index) {
    const std::string n = std::to_string(index);
    switch (kind) {
        case OutputKind::Header:
            return ".hdr";
        case OutputKind::StateLog:
            return ".ssl";
        case OutputKind::Table:
            return ".dat";
        case OutputKind::Diagnostics:
            return ".dia";
        case OutputKind::TableEnu:
            return "_ENU.dat";
        case OutputKind::Sensor:
            return ".sen";
        case OutputKind::VelocityHeader:
            return ".vhd";
        case OutputKind::VelocimeterBin:
            return ".adv";
        case OutputKind::BeamVelocity:
            return ".v" + n;
        case OutputKind::BeamAmplitude:
            return ".a" + n;
        case OutputKind::BeamCorrelation:
            return ".c" + n;
        case OutputKind::ProfileCsv:
            return ".csv";
        case OutputKind::HighResolution:
            return ".hr2";
        case OutputKind::Nmea:
            return ".nmea";
        case OutputKind::WaveHeader:
            return ".whd";
        case OutputKind::WaveData:
            return ".wad";
        case OutputKind::WaveLevel:
            return ".lev";
        case OutputKind::WaveParameters:
            return ".wap";
        case OutputKind::WaveBands:
            return ".wbd";
        case OutputKind::WaveSpectrum:
            return ".was";
        case OutputKind::WaveFourier:
            return ".wcf";
        case OutputKind::Stage:
            return ".stg";
        case OutputKind::ProbeCheck:
            return ".pck";
        case OutputKind::Range:
            return ".ra" + n;
    }
    // Reached only for a value outside the enumerators.
    return ".out";
}

std::string OutputPath(const std::string& base, OutputKind kind, int index, int burst) {
    std::string path = base;
    if (burst > 0) {
        char number[16];
        // Zero-padded to at least three digits: burst 5 with base "run" and Range beam 2 gives
        // "run005.ra2". A burst of 0 or below adds no number.
        std::snprintf(number, sizeof number, "%3.3d", burst);
        path += number;
    }
    return path + OutputExtension(kind, index);
}

std::string StripOutputExtension(const std::string& path) {
    const std::filesystem::path p(path);
    // Only the file name's extension is dropped: "data/run.v1/file.tsd" gives "data/run.v1/file".
    // A file name without an extension comes back unchanged.
    if (!p.has_extension()) return path;
    return (p.parent_path() / p.stem()).string();
}

bool IsOutputName(std::string_view name, std::string_view baseName, bool numbered) {
    // The name must be longer than the base and begin with it, and the rest is tested as a suffix.
    // With base "run" and numbered, "run002.v3" passes and "run" itself fails.
    return name.size() > baseName.size() && name.substr(0, baseName.size()) == baseName &&
           IsOutputSuffix(name.substr(baseName.size()), numbered);
}

bool OutputNamesMeet(std::string_view a, std::string_view b, bool numbered) {
    // Ordering by length makes a the shorter base, so only b can extend a. Equal bases meet at
    // once.
    if (a.size() > b.size()) std::swap(a, b);
    if (b.substr(0, a.size()) != a) return false;
    if (a.size() == b.size()) return true;
    // b = a + extra: a name b + X is also a + (extra + X).
    const std::string extra(b.substr(a.size()));
    const std::string burst(kBurstDigits, '1');
    for (const std::string& extension : OutputExtensions()) {
        // Base a plus extra plus an extension is b's file with that extension; if that text is
        // also an output suffix of a, both runs write it. Example: with a "run", b "run_ENU" and
        // not numbered, "_ENU" + ".dat" is the TableEnu extension, so b's .dat is a's _ENU.dat.
        if (IsOutputSuffix(extra + extension, numbered)) return true;
        // This checks b's burst-numbered files as well. IsOutputSuffix looks only at whether the
        // three characters are digits, so one digit string covers every burst number.
        if (numbered && IsOutputSuffix(extra + burst + extension, numbered)) return true;
    }
    return false;
}

OutputSet::OutputSet(std::string base, bool append, std::vector<platform::FileIdentity> inputs,
                     OutputSink& sink)
    : base_(std::move(base)), append_(append), sink_(sink), inputs_(std::move(inputs)) {}

bool OutputSet::KeepsInputs(const std::string& path) {
    if (!platform::IsOneOf(path, inputs_)) return true;
    message_ = path + kIsAnInput;
    return false;
}

bool OutputSet::IsOpen(OutputKind kind, int index) const {
    return open_.find({kind, index}) != open_.end();
}

OutputFile* OutputSet::Get(OutputKind kind, int index, int burst) {
    const Key key{kind, index};
    auto found = open_.find(key);
    if (found != open_.end()) {
        // Same kind, beam and burst: the file already open is reused.
        if (found->second.burst == burst) return found->second.writer.get();
        // A new burst: the previous burst's file is complete.
        found->second.writer->Finish();
        // Ownership moves to finished_, and the object itself does not move, so the raw pointer
        // kept in order_ stays valid for CommitAll.
        finished_.push_back(std::move(found->second.writer));
        open_.erase(found);
    }
    std::unique_ptr<OutputFile> writer = sink_.NewFile();
    const std::string path = OutputPath(base_, kind, index, burst);
    // A refused path returns before anything is recorded, and the unopened writer is destroyed.
    // The next Get for this key tries again.
    if (!KeepsInputs(path)) return nullptr;
    std::string reason;
    if (!writer->Open(path, append_, &reason)) {
        message_ = path + kUnableToOpen + "\r" + reason;
        return nullptr;
    }
    OutputFile* raw = writer.get();
    // order_ records the opening order, which finished_ loses once CommitAll moves the open files
    // in.
    order_.push_back(raw);
    // One path is appended per burst, so PathsOf lists every burst file of the key.
    paths_[key].push_back(path);
    open_[key] = Slot{std::move(writer), burst};
    return raw;
}

std::vector<std::string> OutputSet::PathsOf(OutputKind kind, int index) const {
    const auto found = paths_.find(Key{kind, index});
    return found != paths_.end() ? found->second : std::vector<std::string>{};
}

bool OutputSet::CommitAll(std::vector<std::string>& produced) {
    for (auto& [key, slot] : open_) finished_.push_back(std::move(slot.writer));
    open_.clear();
    bool ok = true;
    for (auto& writer : finished_) {
        // Every writer is finished even after a failure. Only the first failure's message is kept,
        // because ok is already false for the later ones.
        if (!writer->Finish() && ok) {
            message_ = writer->FinalPath() + kUnableToWrite + writer->Reason();
            ok = false;
        }
    }
    if (!ok) {
        DiscardAll();
        return false;
    }
    // An input that appeared under an output's name since it was opened is still kept.
    for (OutputFile* writer : order_) {
        if (!KeepsInputs(writer->FinalPath())) {
            DiscardAll();
            return false;
        }
    }
    // Commits in opening order, so produced lists the paths in the order Get opened them.
    for (OutputFile* writer : order_) {
        const std::string path = writer->FinalPath();
        std::string reason;
        if (!writer->Commit(&reason)) {
            message_ = path + kUnableToWrite + reason;
            DiscardAll();
            return false;
        }
        produced.push_back(path);
    }
    finished_.clear();
    order_.clear();
    return true;
}

void OutputSet::DiscardAll() {
    // Writers can be in either open_ or finished_. order_ is cleared too, because its raw pointers
    // would dangle once the writers are gone.
    for (auto& [key, slot] : open_) slot.writer->Discard();
    open_.clear();
    for (auto& writer : finished_) writer->Discard();
    finished_.clear();
    order_.clear();
}

void OutputSet::RemoveEarlierOutputs(const std::vector<std::string>& produced, bool numbered) {
    // An append run adds to the earlier files, so none of them is removed.
    if (append_) return;
    namespace fs = std::filesystem;
    const fs::path base(base_);
    // A bare base such as "run" is searched in the current folder.
    const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
    const std::string baseName = base.filename().string();
    std::set<std::string> written;
    for (const std::string& path : produced) written.insert(fs::path(path).filename().string());
    std::error_code error;
    std::vector<fs::path> earlier;
    // The error_code forms keep an unreadable folder from throwing; the loop just ends.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsOutputName(name, baseName, numbered) || written.contains(name)) continue;
        // Only plain files, as runs write them; never a link, never an input.
        if (it->symlink_status(error).type() != fs::file_type::regular) continue;
        if (!platform::IsOneOf(it->path(), inputs_)) earlier.push_back(it->path());
    }
    // Removal waits until the listing ends, so the folder is not changed while it is being
    // iterated. A failed removal is only recorded in error.
    for (const fs::path& path : earlier) fs::remove(path, error);
}

}  // namespace hydrel
