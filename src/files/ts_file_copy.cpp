#include "files/ts_file_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace hydrel {
namespace {

// Copies move this much at a time.
constexpr std::size_t kCopyBlockBytes = 1u << 20;

bool Fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) *reason = text;
    return false;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Appends the whole of `source` to the open descriptor `out`.
bool CopyInto(int out, const std::string& source, std::string* reason) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(reason, source + ": " + std::strerror(errno));
    std::vector<std::uint8_t> block(kCopyBlockBytes);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = Fail(reason, source + ": " + std::strerror(errno));
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, block.data(), static_cast<std::size_t>(n))) {
            ok = Fail(reason, std::strerror(errno));
            break;
        }
    }
    ::close(in);
    return ok;
}

bool CloseChecked(int fd, std::string* reason) {
    if (::close(fd) != 0) return Fail(reason, std::strerror(errno));
    return true;
}

}  // namespace

bool WriteHeadAndCopy(const std::string& target, std::span<const std::uint8_t> head,
                      const std::string& source, std::string* reason) {
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return Fail(reason, target + ": " + std::strerror(errno));
    bool ok = WriteAll(out, head.data(), head.size()) || Fail(reason, std::strerror(errno));
    ok = ok && CopyInto(out, source, reason);
    ok = CloseChecked(out, ok ? reason : nullptr) && ok;
    if (!ok) std::remove(target.c_str());
    return ok;
}

bool AppendFile(const std::string& target, const std::string& source, std::string* reason) {
    const int out = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out < 0) return Fail(reason, target + ": " + std::strerror(errno));
    bool ok = CopyInto(out, source, reason);
    ok = CloseChecked(out, ok ? reason : nullptr) && ok;
    return ok;
}

bool CopyTruncated(const std::string& source, const std::string& target, std::uint64_t length,
                   std::string* reason) {
    std::error_code error;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (!error) std::filesystem::resize_file(target, length, error);
    if (error) return Fail(reason, error.message());
    return true;
}

std::string InsertBeforeExtension(const std::string& path, const std::string& suffix) {
    const std::filesystem::path p(path);
    std::filesystem::path name = p.stem();
    name += suffix;
    name += p.extension();
    return (p.parent_path() / name).string();
}

}  // namespace hydrel
