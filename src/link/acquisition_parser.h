#pragma once
// The parse buffer of the acquisition thread: bytes received and not yet consumed, cut into
// records by the one stream framer the file reader shares.
//
// A received block is taken in as far as the buffer has room, parsed, and the rest taken in
// after parsing has made room, so a large block (a full driver queue after a pause) is parsed
// in pieces instead of being thrown away. Parsing always leaves room: what stays pending is at
// most one incomplete record start, and the framer never waits for a record longer than the
// buffer. "Data buffer overflow" is left for a buffer that is full and cannot be parsed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/record_framing.h"

namespace hydrel::link {

class AcquisitionParser {
public:
    // Receives the framer's findings in stream order.
    class Sink {
    public:
        virtual ~Sink() = default;
        // A framed record. `checksumGood` is false only for a wave record passed on with a bad
        // checksum. Returns whether the record was taken; a record not taken costs only its
        // sync byte.
        virtual bool TakeFramed(const std::uint8_t* record, std::size_t length,
                                bool checksumGood) = 0;
        // A record that was taken, before it leaves the buffer. `blockEnd` is where the record
        // ends in the block being fed: the bytes of the block before it are the stream up to
        // and including this record.
        virtual void Accepted(const std::uint8_t* record, std::size_t length,
                              std::size_t blockEnd) = 0;
        // A record start whose checksum failed.
        virtual void ChecksumError() = 0;
        // Pending bytes were dropped because the buffer was full.
        virtual void Overflow() = 0;
    };

    explicit AcquisitionParser(std::size_t capacity);

    std::size_t Capacity() const { return buffer_.size(); }
    std::size_t Pending() const { return pending_; }
    // Forgets the pending bytes and sizes the buffer afresh (a new run).
    void Reset(std::size_t capacity);

    // Takes in a received block and hands every complete record in it to the sink.
    void Feed(const std::uint8_t* data, std::size_t size, int beams, int cells, Sink& sink);

private:
    // Cuts every complete record out of the pending bytes; junk and rejected sync bytes are
    // dropped; an incomplete record start stays for the next block.
    void Parse(int beams, int cells, Sink& sink);
    void Drop(std::size_t count);

    std::vector<std::uint8_t> buffer_;
    std::size_t pending_ = 0;
    std::size_t blockTaken_ = 0;  // bytes of the block being fed taken into the buffer so far
};

}  // namespace hydrel::link
