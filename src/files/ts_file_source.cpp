/*
 * Reads a data file, or bytes held in memory, through positioned reads, and moves a buffered
 * window forward over either source. TsFileSource owns the descriptor or byte vector and its size.
 * SequentialWindow holds only a reference to it, so the source must outlive the window and must
 * not be reopened while the window is in use. Seek, Ensure and Advance move the window's position,
 * and Refill slides the unread tail to the front before each block read.
 */
#include "files/ts_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hydrel {

TsFileSource::~TsFileSource() { Close(); }

bool TsFileSource::Open(const std::string& path, std::string* reason) {
    // Any earlier file or memory is released first, so a failed open leaves the source closed.
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (reason != nullptr) *reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (reason != nullptr) *reason = S_ISDIR(info.st_mode) ? "is a folder" : "not a file";
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void TsFileSource::OpenMemory(std::vector<std::uint8_t> bytes) {
    Close();
    memory_ = std::move(bytes);
    size_ = memory_.size();
    in_memory_ = true;
}

void TsFileSource::PrependMemory(std::span<const std::uint8_t> head) {
    if (!in_memory_) return;
    memory_.insert(memory_.begin(), head.begin(), head.end());
    size_ = memory_.size();
}

void TsFileSource::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    in_memory_ = false;
    // Swapping with an empty vector frees the memory's capacity, which clear() would keep.
    std::vector<std::uint8_t>().swap(memory_);
}

std::size_t TsFileSource::ReadAt(std::uint64_t offset, std::uint8_t* data,
                                 std::size_t count) const {
    if (in_memory_) {
        if (offset >= size_) return 0;
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
        std::memcpy(data, memory_.data() + offset, n);
        return n;
    }
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop keeps reading until `count` bytes are
    // in. It retries calls interrupted by a signal and stops at end of file (0) or on an error.
    while (fd_ >= 0 && done < count) {
        const ssize_t n =
            ::pread(fd_, data + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

SequentialWindow::SequentialWindow(const TsFileSource& source, std::size_t maxRecord)
    // A file smaller than a block and a record fits whole: no more room is ever needed.
    : source_(source),
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(
          kBlockBytes + maxRecord, std::max<std::uint64_t>(source.Size(), 1)))) {}

void SequentialWindow::Seek(std::uint64_t position) {
    // A target inside the filled part, its end included, only moves the cursor. Any other target
    // empties the window, so the next Ensure reads from there.
    if (position >= base_ && position <= base_ + filled_) {
        cursor_ = static_cast<std::size_t>(position - base_);
        return;
    }
    base_ = position;
    cursor_ = 0;
    filled_ = 0;
}

std::size_t SequentialWindow::Ensure(std::size_t count) {
    if (Buffered() < count) Refill();
    const std::size_t available = Buffered();
    return available < count ? available : count;
}

void SequentialWindow::Advance(std::size_t count) {
    const std::size_t available = Buffered();
    if (count <= available) {
        cursor_ += count;
    } else {
        Seek(Position() + count);
    }
}

void SequentialWindow::Refill() {
    // Nothing more to read: the window already reaches the end of the file.
    if (base_ + filled_ >= source_.Size()) return;
    // Keep the unread tail at the front, then fill the rest with one read.
    const std::size_t tail = filled_ - cursor_;
    if (cursor_ > 0 && tail > 0) std::memmove(buffer_.data(), buffer_.data() + cursor_, tail);
    // Example: with base_ 0, cursor_ 900 and filled_ 1000, the 100 unread bytes move to the front
    // and base_ becomes 900.
    base_ += cursor_;
    cursor_ = 0;
    filled_ = tail;
    const std::size_t room = buffer_.size() - filled_;
    filled_ += source_.ReadAt(base_ + filled_, buffer_.data() + filled_, room);
}

}  // namespace hydrel
