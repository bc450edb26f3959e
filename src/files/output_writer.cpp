/*
 * Implements the block-buffered writer. Open chooses in-place appending or a temporary file and
 * reserves one block plus slack. WriteBuffer stops writing after the first failure. Commit
 * finishes the file and then renames it, while Discard, also run by the destructor, drops anything
 * not yet committed.
 */
#include "files/output_writer.h"

namespace hydrel {
namespace {

// Room for the last lines that push the block over its size.
constexpr std::size_t kBlockSlack = 64u * 1024;

}  // namespace

OutputWriter::~OutputWriter() { Discard(); }

bool OutputWriter::Open(const std::string& finalPath, bool append, std::string* reason) {
    final_path_ = finalPath;
    failed_ = false;
    finished_ = false;
    const bool opened =
        append ? file_.OpenInPlace(finalPath, true) : file_.Create(finalPath, kPartialSuffix);
    if (!opened) {
        if (reason != nullptr) *reason = file_.Reason();
        final_path_.clear();
        return false;
    }
    buffer_.clear();
    buffer_.reserve(kBlockBytes + kBlockSlack);
    return true;
}

bool OutputWriter::WriteBuffer() {
    // After a failed write, later blocks are dropped rather than retried, but the buffer is still
    // cleared so it cannot keep growing.
    if (!failed_ && !buffer_.empty()) failed_ = !file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return !failed_;
}

bool OutputWriter::Finish() {
    // A repeated call, or one on a writer that was never opened or was already committed, writes
    // nothing and only reports the earlier outcome.
    if (finished_ || final_path_.empty()) return !failed_;
    WriteBuffer();
    if (!file_.Close()) failed_ = true;
    finished_ = true;
    // Swapping with an empty string frees the reserved block, not just its contents.
    std::string().swap(buffer_);
    return !failed_;
}

bool OutputWriter::Commit(std::string* reason) {
    if (!Finish() || !file_.Commit()) {
        if (reason != nullptr) *reason = file_.Reason();
        Discard();
        return false;
    }
    final_path_.clear();
    return true;
}

void OutputWriter::Discard() {
    file_.Discard();
    final_path_.clear();
    finished_ = true;
    std::string().swap(buffer_);
}

}  // namespace hydrel
