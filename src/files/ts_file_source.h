#pragma once
// Read access to a data file of any size: positioned reads with 64-bit offsets and a
// sequential window that reads large blocks, so that scanning record by record costs one
// system call per block, not one per record, and memory stays the same whatever the file size.
// The same reading also runs over bytes held in memory (tests and fuzzing, no disk involved).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hydrel {

class TsFileSource {
public:
    TsFileSource() = default;
    ~TsFileSource();
    TsFileSource(const TsFileSource&) = delete;
    TsFileSource& operator=(const TsFileSource&) = delete;

    // Opens `path` for reading. False, with a short reason, when it cannot be opened or is
    // not a regular file (a folder, a device).
    bool Open(const std::string& path, std::string* reason);
    // Reads `bytes` instead of a file.
    void OpenMemory(std::vector<std::uint8_t> bytes);
    // In memory: puts `head` in front of the bytes, as a copy of the file with a new head.
    void PrependMemory(std::span<const std::uint8_t> head);
    void Close();
    bool IsOpen() const { return fd_ >= 0 || in_memory_; }
    bool InMemory() const { return in_memory_; }
    std::uint64_t Size() const { return size_; }

    // Reads up to `count` bytes at `offset`; returns the number read (short at the end of the
    // file or on a read error).
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t count) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    bool in_memory_ = false;
    std::vector<std::uint8_t> memory_;
};

// A forward window over a TsFileSource. Data() points at the byte at Position(); Ensure(n)
// makes n bytes available there if the file has them. The window refills in blocks of
// kBlockBytes and keeps the unread tail, so a record never needs a second read; a small file
// is read whole.
class SequentialWindow {
public:
    static constexpr std::size_t kBlockBytes = 1u << 20;

    // `maxRecord` is the longest span a caller will Ensure at once.
    SequentialWindow(const TsFileSource& source, std::size_t maxRecord);

    void Seek(std::uint64_t position);
    std::uint64_t Position() const { return base_ + cursor_; }
    // Bytes available at Position() after making up to `count` available; less than `count`
    // only at the end of the file.
    std::size_t Ensure(std::size_t count);
    // Bytes already in the window at Position(), without reading.
    std::size_t Buffered() const { return filled_ - cursor_; }
    const std::uint8_t* Data() const { return buffer_.data() + cursor_; }
    void Advance(std::size_t count);

private:
    void Refill();

    const TsFileSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t base_ = 0;  // file position of buffer_[0]
    std::size_t cursor_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace hydrel
