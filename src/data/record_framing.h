#pragma once
// Framing of the instrument's records, shared by the online stream and the data file reader.
//
// A record is the sync byte 0xA5, an identifier byte, a size word counted in 16-bit words
// (checksum included), the body, and a checksum word. A few identifiers use the size word for
// data; their length is fixed or follows from the configured geometry. Everything here works on
// plain byte buffers and never reads past the length it is given.

#include <cstddef>
#include <cstdint>

namespace hydrel {

inline constexpr std::uint8_t kRecordSync = 0xA5;
// Sync, identifier and size word.
inline constexpr std::size_t kRecordHeaderBytes = 4;
inline constexpr std::size_t kRecordChecksumBytes = 2;
// The shortest record that can exist: a header and a checksum.
inline constexpr std::size_t kMinRecordBytes = kRecordHeaderBytes + kRecordChecksumBytes;

// Geometry bounds of the decoders: the most beams any head has, and the most cells any record
// can carry (a stage record of 2048 cells is the largest the file reader accepts).
inline constexpr int kMaxBeams = 4;
inline constexpr int kMaxCells = 2048;

// The online stream drops anything longer; files allow records up to one read block.
inline constexpr std::size_t kMaxOnlineRecordBytes = 8192;
inline constexpr std::size_t kMaxFileRecordBytes = 51200;

// Size in bytes of a record of `id` for `beams` and `cells` (for the probe check the cells are
// its samples per beam; for the onboard wave spectra its frequencies). 0 for an identifier
// whose size is not fixed by the geometry, and for a geometry below 1 where the size depends
// on it.
std::size_t ExpectedRecordSize(std::uint8_t id, int beams, int cells);

// Beams and cells a record of `size` bytes holds, inverting ExpectedRecordSize. 0 means the
// size gives no usable geometry: an identifier whose beams do not follow from its size, a size
// below the record's fixed part, or a result outside 1..kMaxBeams / 1..kMaxCells. Identifiers
// whose cells do not follow from the size have 1 cell. Where a beam and cell take one byte, an
// odd cell count and the next even one give the same size; the even count is returned.
int BeamsFromSize(std::uint8_t id, std::size_t size);
int CellsFromSize(std::uint8_t id, std::size_t size, int beams);

// The laboratory velocimeter (0x51) carries its geometry in byte 2: beams in bits 2-4 plus
// one (so up to 8, more than any decoder holds), cells in bits 0-1 plus one.
struct RecordGeometry {
    int beams = 0;
    int cells = 0;
};
RecordGeometry LabVelocimeterGeometry(std::uint8_t geometryByte);

// Identifiers the data file reader accepts, and those the online stream accepts.
bool IsFileRecordId(std::uint8_t id);
bool IsOnlineRecordId(std::uint8_t id);

// Length of the record whose first bytes are at `header` (at least kRecordHeaderBytes): the
// fixed size for 0x08, 0x09, 0x10 and 0x36, the size for `beams` and `cells` for 0x51 (the
// configured geometry), twice the size word otherwise. The online stream and the file reader
// both cut records with this one rule.
std::size_t RecordLength(const std::uint8_t* header, int beams, int cells);

// The file-side length rule: as RecordLength, but 0x10 is always 24 bytes and 0x51 takes its
// geometry from its byte 2. 0 when fewer than kRecordHeaderBytes are available.
std::size_t FileRecordLength(const std::uint8_t* record, std::size_t available);

// The file-side check of the record at `record` with `length` bytes available: a file
// identifier, a length (FileRecordLength) above 6 bytes and within `length`, and a good
// checksum. The block record 0x03 carries no checksum; 0x35 keeps its checksum in the word
// after its declared size.
bool IsValidRecord(const std::uint8_t* record, std::size_t length);

// Shortest plausible record of `id`: its size for one beam and one cell where the size grows
// with the geometry, its fixed size otherwise, at least kMinRecordBytes.
std::size_t MinimumRecordSize(std::uint8_t id);

// Whether the checksum is tested for the record of `length` bytes at `record`: never for the
// block record 0x03, nor for a probe check 0x07 whose last word is 0.
bool IsChecksumTested(const std::uint8_t* record, std::size_t length);

// Wave records are taken even with a bad checksum: a burst keeps its sample positions and
// counts the sample as bad.
bool PassesWithBadChecksum(std::uint8_t id);

// Configuration of the online framer.
struct StreamGeometry {
    int beams = 3;  // geometry of the records whose length is not in their header
    int cells = 1;
    // Longest record accepted; a caller whose buffer holds fewer bytes passes its capacity so
    // that no record start makes it wait for more than it can hold.
    std::size_t maxRecordBytes = kMaxOnlineRecordBytes;
};

enum class FrameKind {
    kRecord,    // a record of `length` bytes at `start`
    kNeedMore,  // a plausible record starts at `start` but is not complete yet
    kSkip,      // no record here: drop `consumed` bytes
};

// One answer of the framer. After acting on it the caller drops `consumed` bytes from the front
// of its buffer; `consumed` is at least 1 unless the answer is kNeedMore.
struct StreamFrame {
    FrameKind kind = FrameKind::kNeedMore;
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t consumed = 0;
    // kRecord: false only for a wave record passed on with a bad checksum.
    bool checksumGood = true;
    // A checksum failure was found: the caller raises the checksum-error notification.
    bool checksumError = false;
};

// Looks for the first record in `size` bytes at `data` by the online stream rules: a sync
// byte followed by an online identifier, a length between the identifier's minimum and
// `geometry.maxRecordBytes` (tested before waiting for the bytes: an implausible length costs
// only its sync byte), and a good checksum where it is tested. A record with a bad checksum is
// reported and costs its sync byte; a wave record with a bad checksum is still returned, with
// `checksumGood` cleared. Bytes before the first sync byte are junk.
StreamFrame FrameStreamRecord(const std::uint8_t* data, std::size_t size,
                              const StreamGeometry& geometry);

}  // namespace hydrel
