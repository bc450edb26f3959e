/*
 * Loads and saves plan images as deployment files. Loading reads at most one byte more than an
 * image, then checks size, instrument type, format mark and checksum in that order. It builds the
 * new plan in a copy and assigns it only after every check passes; a version mismatch is reported
 * after the plan is already taken over. Saving stamps version and checksum into the plan, writes a
 * fresh ".part" file beside the target and renames it over the target. Every result carries both
 * the program's message and a one-line detail naming the file.
 */
#include "config/deployment_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "config/plan_messages.h"
#include "config/plan_number_format.h"
#include "data/byte_order.h"
#include "data/record_checksum.h"

namespace hydrel {
namespace {

using namespace plan;

// Converts the legacy diagnostics interval to the seconds field; for example, 15 becomes 900.
constexpr std::int32_t kMinutesToSeconds = 60;
// The program's texts for a file that cannot be read or written.
constexpr const char* kFileNotFound = "\rFile not found.";
// Used for every write failure, including a failed close or rename, not only a failed open.
constexpr const char* kUnableToOpen = "\rUnable to open file.";
// A plan is no secret: readable as the user's file-creation mask allows.
constexpr mode_t kNewFileMode = 0666;

// Splits the packed decimal version: 20002 gives "2.00.02", and the largest word, 65535, gives
// "6.55.35", well within 16 bytes.
std::string VersionText(std::uint16_t version) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u.%02u", version / 10000u, version / 100u % 100u,
                  version % 100u);
    return text;
}

std::string Hex4(unsigned value) {
    char text[8];
    // Masking to 16 bits keeps the text at "0x" plus exactly four hex digits, so it fits the
    // 8-byte buffer.
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
    return text;
}

DeploymentFileResult Refused(DeploymentFileStatus status, const char* programText,
                             std::string detail) {
    return {status, programText, std::move(detail)};
}

// The portable message text for an errno value, used only in detail lines.
std::string ErrnoText(int error) { return std::generic_category().message(error); }

}  // namespace

bool HasValidPlanChecksum(std::span<const std::uint8_t> image) {
    // A span of any other size is refused before reading, so the checksum offset and summed words
    // stay inside the buffer.
    if (image.size() != kImageBytes) return false;
    return RecordChecksum(image.data(), kChecksumWords) == ReadU16(image.data() + kChecksum.offset);
}

DeploymentFileResult LoadDeploymentImage(std::span<const std::uint8_t> bytes, CConfig& plan,
                                         const DeploymentLoadOptions& options,
                                         std::string_view name) {
    const std::string file(name);
    // Size is checked first because every later check reads at fixed offsets. A longer file
    // arrives here with one byte too many and is refused.
    if (bytes.size() != kImageBytes) {
        return Refused(DeploymentFileStatus::WrongSize, plan_text::kInvalidFile,
                       file + ": not a deployment file (" + FormatInteger(bytes.size()) +
                           " bytes, a deployment file has " + FormatInteger(kImageBytes) + ")");
    }
    // Checked in the order the program always has: a plan of another instrument is refused as
    // such even when it is damaged too.
    const std::int32_t type = ReadI32(bytes.data() + kType.offset);
    if (type != static_cast<std::int32_t>(InstrumentType::Hydrel)) {
        return Refused(DeploymentFileStatus::OtherType, plan_text::kFileForOtherType,
                       file + ": the plan is for a different instrument type (type " +
                           FormatInteger(type) + "), not for a Hydrel");
    }
    const std::uint16_t mark = ReadU16(bytes.data() + kFormatMark.offset);
    if (mark != kFormatMarkValue) {
        return Refused(DeploymentFileStatus::Invalid, plan_text::kInvalidFile,
                       file + ": not a deployment file (format mark " + FormatInteger(mark) +
                           ", expected " + FormatInteger(kFormatMarkValue) + ")");
    }
    const std::uint16_t stored = ReadU16(bytes.data() + kChecksum.offset);
    // The sum covers the first kChecksumWords words, and the stored word sits after them.
    const std::uint16_t computed = RecordChecksum(bytes.data(), kChecksumWords);
    if (stored != computed) {
        return Refused(DeploymentFileStatus::Invalid, plan_text::kInvalidFile,
                       file + ": the deployment file is damaged (checksum " + Hex4(stored) +
                           ", expected " + Hex4(computed) + ")");
    }

    // Everything checked: build the plan aside, then take it over.
    CConfig::Image image;
    std::memcpy(image.data(), bytes.data(), kImageBytes);
    // A copy of the current plan takes the new bytes and adjustments; the caller's plan changes
    // only on the assignment below.
    CConfig loaded = plan;
    loaded.SetBytes(image);
    // The variant is cleared on every load, whatever the file holds.
    loaded.Set(kVariantA, 0);
    // A zero seconds field is filled from the legacy field, keeping diagnostics timing for plans
    // that only set the older one.
    if (loaded.Get(kDiagnosticsInterval) == 0) {
        loaded.Set(kDiagnosticsInterval,
                   loaded.Get(kLegacyDiagnosticsInterval) * kMinutesToSeconds);
    }
    if (!options.keepHardwareMode) loaded.Set(kHardwareMode, 0);
    plan = loaded;

    const std::uint16_t version = ReadU16(bytes.data() + kProgramVersion.offset);
    // This runs after the plan is assigned, so OtherVersion still counts as ok() and the plan has
    // changed; the caller only warns.
    if (version != kProgramVersionNumber) {
        return {DeploymentFileStatus::OtherVersion, plan_text::kOtherSoftwareVersion,
                file + ": made with a different software version (" + VersionText(version) +
                    "); please check the settings"};
    }
    return {DeploymentFileStatus::Loaded, "", ""};
}

DeploymentFileResult LoadDeploymentFile(const std::filesystem::path& path, CConfig& plan,
                                        const DeploymentLoadOptions& options) {
    const std::string name = path.string();
    std::error_code error;
    // The error_code form does not throw. A missing path gives false here and is caught by the
    // failed open below.
    if (std::filesystem::is_directory(path, error)) {
        return {DeploymentFileStatus::Unreadable, name + kFileNotFound,
                name + ": cannot be read: it is a directory"};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {DeploymentFileStatus::Unreadable, name + kFileNotFound,
                name + ": cannot be read: " + ErrnoText(errno)};
    }
    // One byte more than an image tells a longer file from a deployment file.
    std::vector<std::uint8_t> bytes(kImageBytes + 1);
    // A file shorter than the request sets eof and fail but not bad, so it is not an error here;
    // gcount then holds the bytes actually read.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        return {DeploymentFileStatus::Unreadable, name + kFileNotFound,
                name + ": cannot be read: " + ErrnoText(errno)};
    }
    // Trimmed to the real length so that both short files and one-byte-longer files fail the exact
    // size check as WrongSize.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return LoadDeploymentImage(bytes, plan, options, name);
}

// Writes the version and checksum back into the plan, so the plan in memory matches the saved file
// byte for byte.
CConfig::Image PrepareDeploymentImage(CConfig& plan) {
    // The reserved first bytes are free when written; zero keeps saved files reproducible.
    CConfig::Image image = plan.Bytes();
    std::memset(image.data(), 0, kReservedBytes);
    WriteU16(image.data() + kProgramVersion.offset, kProgramVersionNumber);
    // Computed last, over the image exactly as it will be written.
    WriteU16(image.data() + kChecksum.offset, RecordChecksum(image.data(), kChecksumWords));
    plan.SetBytes(image);
    return image;
}

DeploymentFileResult SaveDeploymentFile(const std::filesystem::path& path, CConfig& plan) {
    const std::string name = path.string();
    const CConfig::Image image = PrepareDeploymentImage(plan);
    const auto failed = [&name](int error) {
        return DeploymentFileResult{DeploymentFileStatus::WriteFailed, name + kUnableToOpen,
                                    name + ": cannot be written: " + ErrnoText(error)};
    };
    // Written beside the target and renamed over it, so a failed write never leaves a
    // half-written plan in place of a good one. The partial file is created afresh and never
    // through a link another user may have left in a shared folder.
    std::filesystem::path partial = path;
    partial += ".part";
    ::unlink(partial.c_str());
    const int fd =
        ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd < 0) return failed(errno);
    std::size_t written = 0;
    while (written < image.size()) {
        const ssize_t n = ::write(fd, image.data() + written, image.size() - written);
        // An interrupted write is retried. A zero return or any other error ends the loop with the
        // count short.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // errno is saved before close can overwrite it; it is read only when the write came up short.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (written != image.size() || !closed) {
        // A short write reports the write's error; otherwise the failure came from close.
        const int error = written != image.size() ? writeError : errno;
        ::unlink(partial.c_str());
        return failed(error);
    }
    // The .part file sits in the same directory, so rename swaps it in as one step and readers see
    // the old or the new plan, never a mix.
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        return failed(error);
    }
    return {DeploymentFileStatus::Saved, "", ""};
}

}  // namespace hydrel
