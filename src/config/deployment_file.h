#pragma once
// The deployment file (".dep"): the 3474-byte image of a plan, the last word a checksum over
// the first 1727 words. A file is checked completely before anything of it is taken over, so a
// damaged, short, foreign or checksum-failing file leaves the plan as it was.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "config/deployment_plan.h"

namespace hydrel {

// The version number of this program, stored in every plan it saves (2.00.02).
inline constexpr std::uint16_t kProgramVersionNumber = 20002;

enum class DeploymentFileStatus {
    Loaded,        // taken over
    OtherVersion,  // taken over, but made by another program version: a warning
    Saved,         // written
    Unreadable,    // cannot be opened or read
    WrongSize,     // not a deployment file: another length
    OtherType,     // a plan for another instrument type
    Invalid,       // wrong format mark or checksum
    WriteFailed,   // cannot be written
};

struct DeploymentFileResult {
    DeploymentFileStatus status = DeploymentFileStatus::Loaded;
    // The program's own message for the case (with "\r" line breaks); empty for a clean load
    // or save. The desktop program shows it as it always has.
    std::string programText;
    // One line that names the file and says what is wrong, for logs and the command line.
    std::string detail;

    bool ok() const {
        return status == DeploymentFileStatus::Loaded ||
               status == DeploymentFileStatus::OtherVersion ||
               status == DeploymentFileStatus::Saved;
    }
};

struct DeploymentLoadOptions {
    // The hardware-settings start-up option: without it a loaded plan leaves hardware mode.
    bool keepHardwareMode = false;
};

// Checks `bytes` (the content of the file called `name`) and takes it over into `plan` when it
// is a Hydrel deployment file; otherwise `plan` is unchanged.
DeploymentFileResult LoadDeploymentImage(std::span<const std::uint8_t> bytes, CConfig& plan,
                                         const DeploymentLoadOptions& options,
                                         std::string_view name);
DeploymentFileResult LoadDeploymentFile(const std::filesystem::path& path, CConfig& plan,
                                        const DeploymentLoadOptions& options = {});

// Stamps the program version and the checksum into `plan` and returns the image to write.
CConfig::Image PrepareDeploymentImage(CConfig& plan);
// Writes the plan; the file is replaced only once the new content is completely written.
DeploymentFileResult SaveDeploymentFile(const std::filesystem::path& path, CConfig& plan);

// True when the checksum word of a whole image matches its first 1727 words.
bool HasValidPlanChecksum(std::span<const std::uint8_t> image);

}  // namespace hydrel
