/*
 * Copies bytes between files through platform::OutputFile. WriteCopy first collects the identities
 * of the sources that IdentityOf can resolve, and refuses a target that matches one of them. It
 * then creates the output, lets a fill callback write the content, and finally syncs and commits.
 * The three public copies differ only in their fill. Each fill appends whole sources or a prefix
 * through CopyInto, which reads in 1 MiB blocks.
 */
#include "files/ts_file_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>

#include "platform/file_identity.h"
#include "platform/output_file.h"

namespace hydrel {
namespace {

// Copies move this much at a time.
constexpr std::size_t kCopyBlockBytes = 1u << 20;
// As a limit this means copy to the end of the source: CopyInto stops when read returns 0, long
// before the limit could run out.
constexpr std::uint64_t kWhole = std::numeric_limits<std::uint64_t>::max();
constexpr const char* kIsAnInput = ": the copy would replace a file it is made from";

// This always returns false, so callers can write `return Fail(...)` or `ok = Fail(...)`. A null
// reason simply drops the text.
bool Fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

bool FailWriting(const platform::OutputFile& out, std::string* reason) {
    return Fail(reason, out.Target().string() + ": " + out.Reason());
}

// Appends up to `limit` bytes of `source` to `out`.
bool CopyInto(platform::OutputFile& out, const std::string& source, std::uint64_t limit,
              std::string* reason) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(reason, source + ": " + std::strerror(errno));
    std::vector<std::uint8_t> block(kCopyBlockBytes);
    bool ok = true;
    while (ok && limit > 0) {
        // Each read asks for no more than the bytes still allowed. For example, a length of
        // 1,500,000 reads 1,048,576 bytes, then 451,424.
        const ssize_t n = ::read(in, block.data(), std::min<std::uint64_t>(block.size(), limit));
        // An interrupted read is retried without changing limit.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = Fail(reason, source + ": " + std::strerror(errno));
        // A result of 0 is the end of the source. A source shorter than limit therefore ends the
        // copy without error.
        if (n <= 0) break;
        ok = out.Write(block.data(), static_cast<std::size_t>(n)) || FailWriting(out, reason);
        limit -= static_cast<std::uint64_t>(n);
    }
    ::close(in);
    return ok;
}

// Writes `target` from `fill` under a temporary name, never onto one of `sources`, and gives
// it its name when it is complete and on disk.
bool WriteCopy(const std::string& target, std::span<const std::string> sources,
               const std::function<bool(platform::OutputFile&)>& fill, std::string* reason) {
    std::vector<platform::FileIdentity> read;
    for (const std::string& source : sources) {
        if (const auto identity = platform::IdentityOf(source)) read.push_back(*identity);
    }
    // Only sources that could be identified are compared, so a source that IdentityOf cannot
    // resolve never blocks the target.
    if (platform::IsOneOf(target, read)) return Fail(reason, target + kIsAnInput);
    platform::OutputFile out;
    if (!out.Create(target)) return FailWriting(out, reason);
    // The fill callback has already set reason, so no second text is written here.
    if (!fill(out)) return false;
    // Sync comes before Commit, so the target name is given only to bytes already on disk.
    if (!out.Sync() || !out.Commit()) return FailWriting(out, reason);
    return true;
}

}  // namespace

bool WriteHeadAndCopy(const std::string& target, std::span<const std::uint8_t> head,
                      const std::string& source, std::string* reason) {
    // This one-element array lets WriteCopy guard the source against being overwritten.
    const std::string sources[] = {source};
    return WriteCopy(
        target, sources,
        [&](platform::OutputFile& out) {
            return (out.Write(head.data(), head.size()) || FailWriting(out, reason)) &&
                   CopyInto(out, source, kWhole, reason);
        },
        reason);
}

bool JoinFiles(const std::string& target, std::span<const std::string> sources,
               std::string* reason) {
    return WriteCopy(
        target, sources,
        [&](platform::OutputFile& out) {
            for (const std::string& source : sources) {
                if (!CopyInto(out, source, kWhole, reason)) return false;
            }
            return true;
        },
        reason);
}

bool CopyTruncated(const std::string& source, const std::string& target, std::uint64_t length,
                   std::string* reason) {
    const std::string sources[] = {source};
    return WriteCopy(
        target, sources,
        [&](platform::OutputFile& out) { return CopyInto(out, source, length, reason); }, reason);
}

// With std::filesystem only the last extension counts: "d/run.tar.gz" with "_rep" gives stem
// "run.tar", so the result is "d/run.tar_rep.gz".
std::string InsertBeforeExtension(const std::string& path, const std::string& suffix) {
    const std::filesystem::path p(path);
    std::filesystem::path name = p.stem();
    name += suffix;
    name += p.extension();
    return (p.parent_path() / name).string();
}

}  // namespace hydrel
