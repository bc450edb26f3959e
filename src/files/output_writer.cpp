#include "files/output_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hydrel {
namespace {

// Room for the last lines that push the block over its size.
constexpr std::size_t kBlockSlack = 64u * 1024;

}  // namespace

OutputWriter::~OutputWriter() {
    if (fd_ >= 0 || !final_path_.empty()) Discard();
}

std::string OutputWriter::WritePath() const {
    return append_ ? final_path_ : final_path_ + std::string(kPartialSuffix);
}

bool OutputWriter::Open(const std::string& finalPath, bool append, std::string* reason) {
    final_path_ = finalPath;
    append_ = append;
    failed_ = false;
    finished_ = false;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    fd_ = ::open(WritePath().c_str(), flags, 0644);
    if (fd_ < 0) {
        if (reason != nullptr) *reason = std::strerror(errno);
        final_path_.clear();
        return false;
    }
    buffer_.clear();
    buffer_.reserve(kBlockBytes + kBlockSlack);
    return true;
}

bool OutputWriter::WriteBuffer() {
    const char* data = buffer_.data();
    std::size_t size = buffer_.size();
    while (!failed_ && size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            failed_ = true;
            break;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return !failed_;
}

bool OutputWriter::Finish() {
    if (fd_ < 0) return !failed_;
    WriteBuffer();
    if (::close(fd_) != 0 && !failed_) {
        error_ = errno;
        failed_ = true;
    }
    fd_ = -1;
    finished_ = true;
    std::string().swap(buffer_);
    return !failed_;
}

bool OutputWriter::Commit(std::string* reason) {
    if (!Finish()) {
        if (reason != nullptr) *reason = std::strerror(error_);
        Discard();
        return false;
    }
    if (append_) return true;
    if (std::rename(WritePath().c_str(), final_path_.c_str()) != 0) {
        if (reason != nullptr) *reason = std::strerror(errno);
        Discard();
        return false;
    }
    final_path_.clear();
    return true;
}

void OutputWriter::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!append_ && !final_path_.empty()) std::remove(WritePath().c_str());
    final_path_.clear();
    finished_ = true;
    std::string().swap(buffer_);
}

}  // namespace hydrel
