#include "link/acquisition_parser.h"

#include <algorithm>
#include <cstring>

namespace hydrel::link {

AcquisitionParser::AcquisitionParser(std::size_t capacity)
    : buffer_(std::max(capacity, kRecordHeaderBytes)) {}

void AcquisitionParser::Reset(std::size_t capacity) {
    buffer_.assign(std::max(capacity, kRecordHeaderBytes), 0);
    pending_ = 0;
}

void AcquisitionParser::Feed(const std::uint8_t* data, std::size_t size, int beams, int cells,
                             Sink& sink) {
    blockTaken_ = 0;
    while (size > 0) {
        if (pending_ == buffer_.size()) {
            // Nothing in a full buffer could be parsed: give it up and go on with the block.
            pending_ = 0;
            sink.Overflow();
        }
        const std::size_t taken = std::min(size, buffer_.size() - pending_);
        std::memcpy(buffer_.data() + pending_, data, taken);
        pending_ += taken;
        blockTaken_ += taken;
        data += taken;
        size -= taken;
        Parse(beams, cells, sink);
    }
}

void AcquisitionParser::Parse(int beams, int cells, Sink& sink) {
    StreamGeometry geometry;
    geometry.beams = beams;
    geometry.cells = cells;
    // No record start may make the parser wait for more than the buffer holds.
    geometry.maxRecordBytes = std::min(kMaxOnlineRecordBytes, buffer_.size());
    while (pending_ >= kRecordHeaderBytes) {
        const StreamFrame frame = FrameStreamRecord(buffer_.data(), pending_, geometry);
        if (frame.checksumError) sink.ChecksumError();
        if (frame.kind == FrameKind::kNeedMore) {
            Drop(frame.consumed);  // junk before a record still arriving
            return;
        }
        if (frame.kind == FrameKind::kRecord) {
            const std::uint8_t* record = buffer_.data() + frame.start;
            if (sink.TakeFramed(record, frame.length, frame.checksumGood)) {
                // The bytes pending after the record all came with this block.
                const std::size_t after = pending_ - (frame.start + frame.length);
                sink.Accepted(record, frame.length, blockTaken_ - std::min(after, blockTaken_));
                Drop(frame.start + frame.length);
            } else {
                Drop(frame.start + 1);  // not taken: only its sync byte is lost
            }
            continue;
        }
        Drop(frame.consumed);
    }
}

void AcquisitionParser::Drop(std::size_t count) {
    count = std::min(count, pending_);
    if (count == 0) return;
    // Compacting after each record keeps the next record start at the front.
    std::memmove(buffer_.data(), buffer_.data() + count, pending_ - count);
    pending_ -= count;
}

}  // namespace hydrel::link
