#pragma once
// Where the outputs of a conversion run go. The run fills one OutputFile per output, whole
// lines at a time, and at the end commits them all under their final names or discards them
// all. By default every output is a real file (OutputWriter); a run can be given another sink,
// such as memory, and then runs exactly the same code without touching the disk.

#include <memory>
#include <string>
#include <string_view>

namespace hydrel {

// One output of a run, as the run sees it.
class OutputFile {
public:
    virtual ~OutputFile() = default;

    // Starts the output that will be called `finalPath` (with `append`, adds to an existing
    // one). False with the reason.
    virtual bool Open(const std::string& finalPath, bool append, std::string* reason) = 0;
    virtual const std::string& FinalPath() const = 0;

    // The block being filled. Append whole lines, then call Flushed().
    virtual std::string& Text() = 0;
    void Append(std::string_view text) { Text() += text; }
    // Hands the block on when it is full. False once that has failed.
    virtual bool Flushed() = 0;

    // Hands on what is left; the output is complete but not yet under its final name.
    virtual bool Finish() = 0;
    // Gives the finished output its final name.
    virtual bool Commit(std::string* reason) = 0;
    // Drops the output (an appended one keeps what it had before).
    virtual void Discard() = 0;
    // Why the output failed, in the system's words ("No space left on device"); empty when
    // there is nothing to add.
    virtual std::string Reason() const { return {}; }
};

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // A new, not yet opened output.
    virtual std::unique_ptr<OutputFile> NewFile() = 0;
};

// The real files: each output written beside its final name and renamed when complete.
OutputSink& FileOutputs();

}  // namespace hydrel
