#pragma once
// A text or binary output file of a conversion, written in large blocks: callers append whole
// lines to Text(), and the writer hands the data to the system once per block. A new file is
// written under a temporary name beside its final one (created exclusively, removed if the
// program is ended by a signal) and takes its final name only when the run commits it, so an
// interrupted or failed run never leaves a short file under a name that looks complete.

#include <cstddef>
#include <string>
#include <string_view>

#include "files/output_sink.h"
#include "platform/output_file.h"

namespace hydrel {

class OutputWriter final : public OutputFile {
public:
    // Buffered bytes that trigger a write.
    static constexpr std::size_t kBlockBytes = 1u << 20;
    // Suffix of the temporary name.
    static constexpr std::string_view kPartialSuffix = platform::OutputFile::kTemporarySuffix;

    OutputWriter() = default;
    ~OutputWriter() override;
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Creates the file under its temporary name (or, with `append`, opens the final file for
    // appending). False with the system's reason.
    bool Open(const std::string& finalPath, bool append, std::string* reason) override;
    bool IsOpen() const { return file_.IsOpen(); }
    const std::string& FinalPath() const override { return final_path_; }

    // The block being filled. Append whole lines, then call Flushed().
    std::string& Text() override { return buffer_; }
    // Writes the block when it is full. False once a write has failed.
    bool Flushed() override { return buffer_.size() < kBlockBytes || WriteBuffer(); }

    // Writes what is left and closes the file; it keeps its temporary name until Commit.
    bool Finish() override;
    // Gives the finished file its final name.
    bool Commit(std::string* reason) override;
    // Closes and deletes the temporary file (an appended file is left as it is).
    void Discard() override;
    bool Failed() const { return failed_; }
    // The system's text for the failure ("No space left on device").
    std::string Reason() const override { return file_.Reason(); }

private:
    bool WriteBuffer();

    platform::OutputFile file_;
    bool failed_ = false;
    bool finished_ = false;
    std::string final_path_;
    std::string buffer_;
};

}  // namespace hydrel
