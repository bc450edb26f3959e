/*
 * Keeps conversion outputs in memory, using the same block flushes as a file writer. Each file
 * collects text in a block. When the block is full or the file is finished, the block's bytes are
 * charged against the shared capacity and moved into the file's content. Commit stores that
 * content under the final path, and pending_ counts files that are open and not yet closed.
 */
#include "files/memory_outputs.h"

#include <cerrno>
#include <cstring>

#include "files/output_writer.h"

namespace hydrel {

// One output held in memory: blocks are handed on when they are as full as a file writer's,
// so that the run sees the same flushes.
class MemoryOutputFile final : public OutputFile {
public:
    explicit MemoryOutputFile(MemoryOutputs& outputs) : outputs_(outputs) {}
    ~MemoryOutputFile() override { Discard(); }
    MemoryOutputFile(const MemoryOutputFile&) = delete;
    MemoryOutputFile& operator=(const MemoryOutputFile&) = delete;

    bool Open(const std::string& finalPath, bool append, std::string* reason) override {
        if (open_) {
            if (reason != nullptr) *reason = std::strerror(EBUSY);
            return false;
        }
        final_path_ = finalPath;
        append_ = append;
        open_ = true;
        failed_ = false;
        ++outputs_.pending_;
        return true;
    }
    const std::string& FinalPath() const override { return final_path_; }
    std::string& Text() override { return block_; }
    // A block under kBlockBytes stays buffered. A full block is handed on.
    bool Flushed() override { return block_.size() < OutputWriter::kBlockBytes || HandOn(); }
    bool Finish() override { return HandOn(); }
    bool Commit(std::string* reason) override {
        // An unopened or failed file reports ENOSPC and is discarded.
        if (!open_ || !Finish()) {
            if (reason != nullptr) *reason = std::strerror(ENOSPC);
            Discard();
            return false;
        }
        std::string& committed = outputs_.committed_[final_path_];
        // If the committed text is "ab" and the content is "c", appending gives "abc" and
        // replacing gives "c".
        if (append_) {
            committed += content_;
        } else {
            committed.swap(content_);
        }
        Close();
        return true;
    }
    void Discard() override { Close(); }

private:
    bool HandOn() {
        // A failed Take sticks until the next Open. Later blocks are dropped, not counted.
        if (!failed_ && !outputs_.Take(block_.size())) failed_ = true;
        if (!failed_) content_ += block_;
        block_.clear();
        return !failed_;
    }
    void Close() {
        // Only an open file decrements pending_, so a Discard after Commit is harmless.
        if (open_) --outputs_.pending_;
        open_ = false;
        block_.clear();
        content_.clear();
    }

    MemoryOutputs& outputs_;
    std::string final_path_;
    std::string block_;
    std::string content_;
    bool append_ = false;
    bool open_ = false;
    bool failed_ = false;
};

std::unique_ptr<OutputFile> MemoryOutputs::NewFile() {
    return std::make_unique<MemoryOutputFile>(*this);
}

bool MemoryOutputs::Take(std::size_t bytes) {
    // For example, with capacity 10 and 8 used, Take(3) fails and Take(2) succeeds.
    if (bytes > capacity_ - used_) return false;
    used_ += bytes;
    return true;
}

}  // namespace hydrel
