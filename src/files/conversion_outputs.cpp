#include "files/conversion_outputs.h"

#include <cstdio>
#include <filesystem>

namespace hydrel {
namespace {

constexpr const char* kUnableToOpen = "\rUnable to open file.";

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
    return ".out";
}

std::string OutputPath(const std::string& base, OutputKind kind, int index, int burst) {
    std::string path = base;
    if (burst > 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%3.3d", burst);
        path += number;
    }
    return path + OutputExtension(kind, index);
}

std::string StripOutputExtension(const std::string& path) {
    const std::filesystem::path p(path);
    if (!p.has_extension()) return path;
    return (p.parent_path() / p.stem()).string();
}

OutputSet::OutputSet(std::string base, bool append, OutputSink& sink)
    : base_(std::move(base)), append_(append), sink_(sink) {}

bool OutputSet::IsOpen(OutputKind kind, int index) const {
    return open_.find({kind, index}) != open_.end();
}

OutputFile* OutputSet::Get(OutputKind kind, int index, int burst) {
    const Key key{kind, index};
    auto found = open_.find(key);
    if (found != open_.end()) {
        if (found->second.burst == burst) return found->second.writer.get();
        // A new burst: the previous burst's file is complete.
        found->second.writer->Finish();
        finished_.push_back(std::move(found->second.writer));
        open_.erase(found);
    }
    std::unique_ptr<OutputFile> writer = sink_.NewFile();
    const std::string path = OutputPath(base_, kind, index, burst);
    std::string reason;
    if (!writer->Open(path, append_, &reason)) {
        message_ = path + kUnableToOpen;
        return nullptr;
    }
    OutputFile* raw = writer.get();
    order_.push_back(raw);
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
        if (!writer->Finish()) {
            message_ = writer->FinalPath() + kUnableToOpen;
            ok = false;
        }
    }
    if (!ok) {
        DiscardAll();
        return false;
    }
    for (OutputFile* writer : order_) {
        const std::string path = writer->FinalPath();
        std::string reason;
        if (!writer->Commit(&reason)) {
            message_ = path + kUnableToOpen;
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
    for (auto& [key, slot] : open_) slot.writer->Discard();
    open_.clear();
    for (auto& writer : finished_) writer->Discard();
    finished_.clear();
    order_.clear();
}

}  // namespace hydrel
