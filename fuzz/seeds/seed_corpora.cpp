// Writes the seed corpora of the fuzz targets into <folder>/<target>/ (fuzz/corpus in the
// source tree). Every seed is built from fixed options, so the same seeds come out on every
// run; each is a small, valid example of what its target takes, with the option bytes that
// let the target reach past the checks.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "config/config_records.h"
#include "config/deployment_file.h"
#include "config/plan_fields.h"
#include "data/byte_order.h"
#include "data/instrument_protocol.h"
#include "sim/data_file_writer.h"

namespace {

using namespace hydrel;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void Append(Bytes& to, const Bytes& from) { to.insert(to.end(), from.begin(), from.end()); }

bool Write(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The records of a generated data file, without its configuration head.
Bytes Records(sim::DataFileOptions options) {
    Bytes file = sim::BuildDataFile(options);
    file.erase(file.begin(), file.begin() + config::kConfigSetBytes);
    return file;
}

sim::DataFileOptions Velocity(std::size_t records) {
    sim::DataFileOptions options;
    options.records = records;
    return options;
}

// --- file_reader: [head and type][output capacity][data] -------------------------------------
// Head choice (bits 0-1): 0 none, 1 a valid Hydrel head, 2 a damaged one; bits 2-4 the type
// (0 .hyq, 1 .prf, ...); bit 6 burst files; bit 7 checksums not verified.
std::vector<std::pair<std::string, Bytes>> FileReaderSeeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    Bytes b = {0x01, 0x00};
    Append(b, Records(Velocity(6)));
    seeds.emplace_back("hydrel_head_velocity", b);

    // A whole generated file, with its own head, diagnostics bursts and burst files.
    sim::DataFileOptions bursts = Velocity(4);
    bursts.diagnosticsEvery = 2;
    bursts.diagnosticsCount = 2;
    b = {0x40, 0x00};
    Append(b, sim::BuildDataFile(bursts));
    seeds.emplace_back("generated_file_bursts", b);

    // Damaged head, junk and a bad checksum among the records, the last record cut short.
    sim::DataFileOptions damaged = Velocity(4);
    damaged.damage = {sim::Damage::Junk, sim::Damage::Checksum, sim::Damage::Truncate};
    b = {0x02, 0x00};
    Append(b, Records(damaged));
    seeds.emplace_back("damaged_head_junk", b);

    // No head: a profiler file whose configuration must be repaired.
    b = {0x04, 0x00};
    Append(b, Records(Velocity(2)));
    seeds.emplace_back("no_head_prf", b);

    // The clock steps back; checksums not verified.
    sim::DataFileOptions jump = Velocity(12);
    jump.damage = {sim::Damage::TimeJump};
    b = {0x81, 0x00};
    Append(b, Records(jump));
    seeds.emplace_back("time_jump_unverified", b);

    // Outputs that fail after 256 bytes, as on a full disk.
    b = {0x01, 0x01};
    Append(b, Records(Velocity(8)));
    seeds.emplace_back("full_disk", b);
    return seeds;
}

// --- deployment_file: [options][file] --------------------------------------------------------
// Options: bit 0 keep the hardware mode, bit 1 make the content a deployment file.
// A new plan starts now; the seeds start on a fixed date instead.
constexpr double kSeedDeploymentStart = 45352.5;  // 2024-03-01 12:00

std::vector<std::pair<std::string, Bytes>> DeploymentFileSeeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    CConfig plan;
    plan.Set(plan::kDeploymentStart, kSeedDeploymentStart);
    plan.Recompute();
    const CConfig::Image defaults = PrepareDeploymentImage(plan);
    Bytes b = {0x00};
    b.insert(b.end(), defaults.begin(), defaults.end());
    seeds.emplace_back("default_plan", b);

    CConfig edited;
    edited.Set(plan::kDeploymentStart, kSeedDeploymentStart);
    const std::vector<std::pair<std::string, std::string>> edits = {
        {"measurement-interval", "900"},
        {"average-interval", "120"},
        {"battery-pack", "lithium"},
        {"assumed-duration", "180"},
        {"name", "DEEP01"},
        {"diagnostics-interval", "360:00"}};
    EditPlan(edited, edits);
    const CConfig::Image image = PrepareDeploymentImage(edited);
    b = {0x01};
    b.insert(b.end(), image.begin(), image.end());
    seeds.emplace_back("edited_plan_hardware_mode", b);

    // A few bytes made into a deployment file: zeros for nearly every setting.
    seeds.emplace_back("made_from_zeros", Bytes{0x02, 0x00, 0x00, 0x00, 0x00});
    return seeds;
}

// --- recorder_replies: [options][type][recorder size word][FAT][file configuration][data] ----
// Options: bit 0 good table checksum, bit 1 good configuration records, bit 2 good block CRCs,
// bit 3 CRC reads refused, bit 4 errors shown.
Bytes FatEntry(const char* name, std::uint8_t sequence, std::uint8_t status, std::uint32_t start,
               std::uint32_t end) {
    Bytes e(protocol::kFatEntryBytes, 0);
    std::memcpy(e.data(), name, std::min<std::size_t>(6, std::strlen(name)));
    e[6] = sequence;
    e[7] = status;
    WriteU32(e.data() + 8, start);
    WriteU32(e.data() + 12, end);
    return e;
}

Bytes RecorderSeed(std::uint8_t options, const std::vector<Bytes>& entries, const Bytes& data) {
    constexpr std::uint16_t kFourMebibytes = 64;  // units of 64 KiB
    Bytes b = {options, 0x00, 0x00, 0x00};
    WriteU16(b.data() + 2, kFourMebibytes);
    Bytes fat;
    for (const Bytes& e : entries) Append(fat, e);
    fat.resize(protocol::kFatBytes, 0);
    Append(b, fat);
    const CTsConf conf = sim::DataFileConfig(Velocity(0));
    const config::ConfigSetBytes set = conf.ConfigSet();
    b.insert(b.end(), set.begin(), set.end());
    Append(b, data);
    return b;
}

std::vector<std::pair<std::string, Bytes>> RecorderSeeds() {
    constexpr std::uint8_t kHyq = 3 << 2;
    constexpr std::uint8_t kText = 1 << 2;
    constexpr std::uint8_t kWrapped = 0x01;
    constexpr std::uint32_t kStart = protocol::kRecorderDataStart;
    constexpr std::uint32_t kEnd = kStart + 64 * 65536 - kStart;  // the 4 MiB recorder's end
    const Bytes records = Records(Velocity(4));
    const auto size = static_cast<std::uint32_t>(records.size());
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.emplace_back("two_files_crc_reads",
                       RecorderSeed(0x07,
                                    {FatEntry("DEP001", 0, kHyq, kStart, kStart + size),
                                     FatEntry("DEP002", 0, kHyq, kStart + size, kStart + 2 * size)},
                                    records));
    seeds.emplace_back(
        "same_names_plain_reads",
        RecorderSeed(0x0B,
                     {FatEntry("MOOR", 0, kHyq, kStart, kStart + size),
                      FatEntry("moor", 0, kHyq, kStart + size, kStart + 2 * size),
                      FatEntry("SYSLOG", 0x81, kText, kStart + 2 * size, kStart + 3 * size)},
                     records));
    seeds.emplace_back(
        "wrapped_recorder",
        RecorderSeed(0x17,
                     {FatEntry("OLD", 0, kHyq, kStart, kStart + 4 * size),
                      FatEntry("MID", 2, kHyq, kStart + 4 * size, kEnd - 8 * size),
                      FatEntry("NEW", 3, kHyq | kWrapped, kEnd - 8 * size, kStart + 2 * size)},
                     records));
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " FOLDER   (writes FOLDER/<target>/<seed>)\n";
        return 2;
    }
    const fs::path root = argv[1];
    const std::pair<const char*, std::vector<std::pair<std::string, Bytes>>> targets[] = {
        {"file_reader", FileReaderSeeds()},
        {"deployment_file", DeploymentFileSeeds()},
        {"recorder_replies", RecorderSeeds()},
    };
    for (const auto& [target, seeds] : targets) {
        for (const auto& [name, bytes] : seeds) {
            if (!Write(root / target, name, bytes)) {
                std::cerr << (root / target / name).string() << ": cannot be written\n";
                return 1;
            }
        }
    }
    return 0;
}
