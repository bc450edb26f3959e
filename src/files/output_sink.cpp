/*
 * Provides the default sink, one shared FileSink whose every new output is an OutputWriter.
 */
#include "files/output_sink.h"

#include "files/output_writer.h"

namespace hydrel {
namespace {

class FileSink final : public OutputSink {
public:
    std::unique_ptr<OutputFile> NewFile() override { return std::make_unique<OutputWriter>(); }
};

}  // namespace

OutputSink& FileOutputs() {
    static FileSink sink;
    return sink;
}

}  // namespace hydrel
