#pragma once
// Conversion outputs kept in memory instead of files: what a run commits is kept by final
// path. A conversion into memory runs the same code as one into files, so tests compare the
// two and the fuzz target converts thousands of inputs a second without the disk. An optional
// capacity makes the outputs fail as a full disk does, once that many bytes are written.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "files/output_sink.h"

namespace hydrel {

class MemoryOutputs final : public OutputSink {
public:
    explicit MemoryOutputs(std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : capacity_(capacity) {}

    std::unique_ptr<OutputFile> NewFile() override;

    // The committed outputs by final path.
    const std::map<std::string, std::string>& Committed() const { return committed_; }
    // Outputs opened and not yet committed or discarded.
    int Pending() const { return pending_; }
    void Clear() { committed_.clear(); }

private:
    friend class MemoryOutputFile;

    // Takes `bytes` more of the capacity; false (nothing taken) when they do not fit.
    bool Take(std::size_t bytes);

    std::size_t capacity_;
    std::size_t used_ = 0;
    int pending_ = 0;
    std::map<std::string, std::string> committed_;
};

}  // namespace hydrel
