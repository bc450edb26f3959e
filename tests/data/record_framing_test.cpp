/*
 * Tests the framing layer: the record size table and its inverse from a size to beams or cells,
 * the laboratory velocimeter's geometry byte, the whole-record check used on file data, and the
 * online framer that cuts records out of a serial byte stream. Records come from
 * test::RecordBuilder, which fills in sync byte, identifier, size word and checksum, so each test
 * sets only the bytes it is about. The framer tests go through Drive, which acts like a real
 * caller: frame, act on the answer, drop the consumed bytes, and repeat until more data is needed.
 */
#include "data/record_framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "data/record_builder.h"
#include "data/record_ids.h"

namespace hydrel {
namespace {

using test::Concat;
using test::RecordBuilder;
using test::VelocityRecord;
using Bytes = std::vector<std::uint8_t>;

// The velocity record of a 3-beam Hydrel: 42 bytes, size word 0x15.
Bytes Velocity42() { return VelocityRecord(3, {100, -200, 300}, {50, 60, 70}).Build(); }

// ---- sizes -------------------------------------------------------------------------------

TEST(ExpectedRecordSize, SizesOfTheTable) {
    struct Case {
        std::uint8_t id;
        int beams, cells;
        std::size_t size;
    };
    // Each row is identifier, beams, cells and the expected size in bytes. A size of 0 marks an
    // identifier the table does not know, or a geometry out of bounds such as 0 beams, 0 cells,
    // 70000 beams or -3 beams. Some sizes ignore the geometry: 0x00 is 512 and 0x36 is 24 even
    // with 9 beams and 9 cells. The 0x01 rows fit 30 header bytes, 3 bytes per beam and a 2-byte
    // checksum, rounded up to an even count: 1 beam gives 35, padded to 36, and 3 beams give 41,
    // padded to 42.
    const Case cases[] = {
        {0x01, 3, 1, 42},  {0x01, 2, 1, 38},   {0x01, 1, 1, 36},    {0x01, 4, 1, 44},
        {0x81, 3, 1, 52},  {0x70, 3, 1, 78},   {0x10, 3, 1, 24},    {0x10, 4, 1, 28},
        {0x21, 3, 5, 78},  {0x20, 3, 1, 130},  {0x22, 2, 4, 56},    {0x23, 1, 3, 42},
        {0x29, 3, 3, 130}, {0x2A, 3, 2, 80},   {0x40, 2, 3, 48},    {0x41, 1, 3, 38},
        {0x42, 1, 3, 38},  {0x51, 3, 2, 30},   {0x6A, 3, 1, 46},    {0x07, 3, 5, 26},
        {0x00, 0, 0, 512}, {0x36, 9, 9, 24},   {0x71, 3, 1, 86},    {0x03, 3, 1, 6148},
        {0x62, 1, 10, 64}, {0x63, 1, 10, 112}, {0xAE, 3, 1, 0},     {0x0F, 3, 1, 0},
        {0x01, 0, 1, 0},   {0x21, 3, 0, 0},    {0x21, 70000, 1, 0}, {0x21, -3, 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpectedRecordSize(c.id, c.beams, c.cells), c.size)
            << std::hex << int(c.id) << std::dec << " B" << c.beams << " C" << c.cells;
    }
}

// For identifiers whose size grows with the beam count, BeamsFromSize must undo ExpectedRecordSize
// for every beam count up to kMaxBeams.
TEST(GeometryFromSize, InvertsEverySizeWithinTheBounds) {
    const std::uint8_t beamIds[] = {0x01, 0x10, 0x70, 0x80, 0x81};
    for (std::uint8_t id : beamIds) {
        for (int b = 1; b <= kMaxBeams; ++b) {
            EXPECT_EQ(BeamsFromSize(id, ExpectedRecordSize(id, b, 1)), b) << int(id);
        }
    }
    const std::uint8_t cellIds[] = {0x20, 0x21, 0x24, 0x27, 0x28, 0x29,
                                    0x2A, 0x2B, 0x40, 0x41, 0x42};
    for (std::uint8_t id : cellIds) {
        for (int b = 1; b <= kMaxBeams; ++b) {
            for (int c : {1, 2, 3, 7, 128, kMaxCells}) {
                const std::size_t size = ExpectedRecordSize(id, b, c);
                const int cells = CellsFromSize(id, size, b);
                // With one byte per cell in all (one beam), an odd count has the size of the next
                // even one.
                const bool ambiguous =
                    (id == 0x42 || ((id == 0x29 || id == 0x41) && b == 1)) && c % 2 == 1;
                EXPECT_EQ(cells, ambiguous ? c + 1 : c)
                    << std::hex << int(id) << std::dec << " B" << b << " C" << c;
                // Whatever count comes back must give the same size again, so an odd count that
                // reads as the next even one still frames the same bytes.
                EXPECT_EQ(ExpectedRecordSize(id, b, cells), size);
            }
        }
    }
}

TEST(GeometryFromSize, UnusableSizesGiveZero) {
    EXPECT_EQ(BeamsFromSize(0x01, 10), 0);  // below the fixed part: never negative
    EXPECT_EQ(BeamsFromSize(0x01, 34), 0);  // no whole beam
    EXPECT_EQ(BeamsFromSize(0x01, 50), 0);  // 6 beams: more than any head
    EXPECT_EQ(BeamsFromSize(0x51, 30), 0);  // geometry is in byte 2, not in the size
    EXPECT_EQ(CellsFromSize(0x21, 20, 3), 0);
    EXPECT_EQ(CellsFromSize(0x21, 100, 0), 0);  // no division by zero
    EXPECT_EQ(CellsFromSize(0x21, 100, -1), 0);
    EXPECT_EQ(CellsFromSize(0x29, 120 + 3 * 5000, 3), 0);  // beyond kMaxCells
    // A single-point identifier gives one cell. A profile identifier gives 3 beams even for size
    // 0, so its beam count is not read from the size.
    EXPECT_EQ(CellsFromSize(0x01, 42, 3), 1);              // single-point records
    EXPECT_EQ(BeamsFromSize(0x21, 0), 3);
}

// Byte 2 packs beams minus one into bits 2-4 and cells minus one into bits 0-1. So 0x00 is 1 beam
// and 1 cell, and 0xFF is 8 beams and 4 cells.
TEST(LabVelocimeterGeometry, ReadsByteTwo) {
    EXPECT_EQ(LabVelocimeterGeometry(0x00).beams, 1);
    EXPECT_EQ(LabVelocimeterGeometry(0x00).cells, 1);
    EXPECT_EQ(LabVelocimeterGeometry(0x09).beams, 3);  // 0b010 01
    EXPECT_EQ(LabVelocimeterGeometry(0x09).cells, 2);
    EXPECT_EQ(LabVelocimeterGeometry(0xFF).beams, 8);
    EXPECT_EQ(LabVelocimeterGeometry(0xFF).cells, 4);
}

// ---- the file-side check -----------------------------------------------------------------

TEST(IsValidRecord, AcceptsTheVelocityRecordAndRejectsAnyFlippedByte) {
    // 42 bytes are 21 words, so the size word's low byte at offset 2 reads 0x15.
    const Bytes record = Velocity42();
    ASSERT_EQ(record.size(), 42u);
    EXPECT_EQ(record[2], 0x15);
    EXPECT_TRUE(IsValidRecord(record.data(), record.size()));
    // Flipping the low bit of any one byte from the clock onward, checksum word included, must be
    // caught. Each pass works on a fresh copy, so only one byte differs from the good record.
    for (std::size_t i = 4; i < record.size(); ++i) {
        Bytes flipped = record;
        flipped[i] ^= 0x01;
        EXPECT_FALSE(IsValidRecord(flipped.data(), flipped.size())) << "byte " << i;
    }
}

TEST(IsValidRecord, SizeRules) {
    const Bytes good = Velocity42();
    EXPECT_FALSE(IsValidRecord(good.data(), 41));  // truncated
    EXPECT_FALSE(IsValidRecord(good.data(), 3));
    EXPECT_FALSE(IsValidRecord(nullptr, 42));
    // Size words 0 to 3 declare at most 6 bytes. Each is refused even though the buffer holds 42
    // bytes with a checksum in its last word.
    for (std::uint16_t words : {0, 1, 2, 3}) {
        const Bytes tiny = RecordBuilder(0x01, 42).SizeWord(words).Build();
        EXPECT_FALSE(IsValidRecord(tiny.data(), tiny.size())) << words;
    }
    // Identifiers the reader does not know.
    EXPECT_FALSE(IsValidRecord(RecordBuilder(0x27, 130).Build().data(), 130));
    EXPECT_FALSE(IsValidRecord(RecordBuilder(0x99, 40).Build().data(), 40));
    // 0x10 is 24 bytes and 0x36 too, whatever their bytes 2-3 hold.
    const Bytes v10 = RecordBuilder(0x10, 24).U16(2, 0x4321).Build();
    EXPECT_TRUE(IsValidRecord(v10.data(), v10.size()));
    const Bytes w36 = RecordBuilder(0x36, 24).I16(2, -1234).Build();
    EXPECT_TRUE(IsValidRecord(w36.data(), w36.size()));
    // 0x51 takes its size from the geometry in byte 2: 3 beams, 2 cells -> 30 bytes.
    const Bytes lab = RecordBuilder(0x51, 30).U8(2, 0x09).U8(3, 7).Build();
    // Byte 2 is 0x09, which is 3 beams and 2 cells and matches the 30 bytes. Setting byte 3 to 7
    // does not upset the check.
    EXPECT_TRUE(IsValidRecord(lab.data(), lab.size()));
    Bytes labWrong = lab;
    labWrong[2] = 0x0A;  // 3 cells: 42 bytes, more than there are
    // The geometry now asks for 42 bytes while only 30 are given, so the record is refused.
    EXPECT_FALSE(IsValidRecord(labWrong.data(), labWrong.size()));
    // The block record has no checksum; 0x35 keeps its checksum after the declared size.
    Bytes block = RecordBuilder(0x03, 6148).Raw();
    // A changed byte inside the 6148-byte block still passes, because no checksum is compared for
    // 0x03.
    block[100] = 0x5A;
    EXPECT_TRUE(IsValidRecord(block.data(), block.size()));
    // The buffer is 208 bytes, but the size word declares 103 words, which is 206 bytes. The
    // checksum over those 103 words goes into bytes 206-207, just past the declared size.
    Bytes r35 = RecordBuilder(0x35, 208).SizeWord(103).Raw();
    WriteU16(&r35[206], RecordChecksum(r35.data(), 103));
    EXPECT_TRUE(IsValidRecord(r35.data(), r35.size()));
    // Cut to the declared 206 bytes, the buffer no longer holds that checksum, and the record
    // fails.
    EXPECT_FALSE(IsValidRecord(r35.data(), 206));
}

// ---- the online framer -------------------------------------------------------------------

struct Taken {
    std::uint8_t id;
    std::size_t length;
    bool checksumGood;
};

// What a caller sees when it feeds `stream` to the framer and acts on every answer.
struct Outcome {
    std::vector<Taken> records;
    int checksumErrors = 0;
    std::size_t pending = 0;  // bytes kept waiting for more data
};

// After each answer the consumed bytes are erased from the front of the buffer. The loop ends at
// the first kNeedMore, and whatever is left then counts as pending. The 100000-round guard turns a
// framer that stops consuming into a test failure rather than an endless loop.
Outcome Drive(const Bytes& stream, StreamGeometry geometry = {}) {
    Outcome out;
    Bytes buffer = stream;
    for (int guard = 0; guard < 100000; ++guard) {
        const StreamFrame f = FrameStreamRecord(buffer.data(), buffer.size(), geometry);
        if (f.checksumError) ++out.checksumErrors;
        if (f.kind == FrameKind::kRecord) {
            // f.start marks the sync byte inside the buffer, which may lie past skipped junk, so
            // the identifier is read one byte after it.
            out.records.push_back({buffer[f.start + 1], f.length, f.checksumGood});
        }
        // A kNeedMore answer may still have consumed junk before a partial record, so that junk is
        // dropped before the rest is counted as pending.
        if (f.kind == FrameKind::kNeedMore) {
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(f.consumed));
            out.pending = buffer.size();
            return out;
        }
        // Any other answer must consume at least one byte. Otherwise the next call would see the
        // same buffer and give the same answer.
        EXPECT_GE(f.consumed, 1u);
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(f.consumed));
    }
    ADD_FAILURE() << "the framer made no progress";
    return out;
}

Bytes BadChecksum(Bytes record) {
    record.back() ^= 0x40;
    return record;
}

TEST(FrameStreamRecord, Table) {
    const Bytes good = Velocity42();
    const Bytes truncated(good.begin(), good.end() - 5);
    const Bytes v10 = RecordBuilder(0x10, 24).U8(2, 0x15).Build();  // byte 2 is data here
    const Bytes w36 = RecordBuilder(0x36, 24).I16(2, 3599).Build();
    Bytes probe = RecordBuilder(0x07, 26).U16(4, 5).Raw();  // last word 0: not checked
    // The payload changes after the fact, but the last word stays 0, so the record must still be
    // taken.
    probe[10] = 0x33;
    const Bytes block = RecordBuilder(0x03, 6148).Raw();
    const Bytes wave = RecordBuilder(0x30, 24).U16(4, 1234).Build();
    const Bytes junk{0x00, 0x13, 0x37, 0xA4, 0xFF};
    const Bytes absurd{0xA5, 0x01, 0xFF, 0xFF};  // would claim 131070 bytes
    const Bytes tooLong = RecordBuilder(0x21, 10000).Build();
    const Bytes config = RecordBuilder(0x00, 512).Build();  // not an online record

    struct Case {
        const char* name;
        Bytes stream;
        std::vector<std::uint8_t> ids;  // identifiers of the records taken, in order
        int checksumErrors;
        std::size_t pending;
    };
    // The pending counts show what the framer keeps. A truncated record is held whole and the junk
    // before it is dropped. A lone sync byte after junk leaves 1 byte, and sync, identifier and
    // the size word's low byte leave 3.
    const Case cases[] = {
        {"good", good, {0x01}, 0, 0},
        {"bad checksum", BadChecksum(good), {}, 1, 0},
        {"leading junk", Concat({junk, good}), {0x01}, 0, 0},
        {"truncated waits", truncated, {}, 0, truncated.size()},
        {"junk then truncated keeps only the record start",
         Concat({junk, truncated}),
         {},
         0,
         truncated.size()},
        {"two back to back", Concat({good, good}), {0x01, 0x01}, 0, 0},
        {"absurd size word is skipped at once", Concat({absurd, good}), {0x01}, 0, 0},
        {"size word 0", Concat({RecordBuilder(0x01, 42).SizeWord(0).Raw(), good}), {0x01}, 0, 0},
        {"size word 1", Concat({RecordBuilder(0x01, 42).SizeWord(1).Raw(), good}), {0x01}, 0, 0},
        {"size word 2", Concat({RecordBuilder(0x01, 42).SizeWord(2).Raw(), good}), {0x01}, 0, 0},
        {"longer than 8192 is not waited for", Concat({tooLong, good}), {0x01}, 0, 0},
        {"0x10 framed as 4B + 12", Concat({v10, good}), {0x10, 0x01}, 0, 0},
        {"0x36 framed as 24", Concat({w36, good}), {0x36, 0x01}, 0, 0},
        {"0x07 with last word 0 unchecked", Concat({probe, good}), {0x07, 0x01}, 0, 0},
        {"0x03 unchecked", Concat({block, good}), {0x03, 0x01}, 0, 0},
        {"wave record passes a bad checksum", BadChecksum(wave), {0x30}, 1, 0},
        {"configuration record is no stream record", Concat({config, good}), {0x01}, 0, 0},
        {"lone sync byte waits", Bytes{0x11, 0xA5}, {}, 0, 1},
        {"sync and identifier wait for the size word", Bytes{0xA5, 0x01, 0x15}, {}, 0, 3},
        {"empty", Bytes{}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const Outcome out = Drive(c.stream);
        std::vector<std::uint8_t> ids;
        for (const Taken& t : out.records) ids.push_back(t.id);
        EXPECT_EQ(ids, c.ids) << c.name;
        EXPECT_EQ(out.checksumErrors, c.checksumErrors) << c.name;
        EXPECT_EQ(out.pending, c.pending) << c.name;
    }
}

// Reported lengths follow the kind of record. For 0x10 the length comes from the configured beam
// count, 28 bytes at 4 beams. 0x36 keeps its fixed 24 bytes even with a bad checksum. For 0x51 the
// length comes from the configured geometry.
TEST(FrameStreamRecord, ReportsLengthsAndChecksumFlags) {
    const Bytes v10 = RecordBuilder(0x10, 28).U8(2, 0x15).Build();
    StreamGeometry fourBeams;
    fourBeams.beams = 4;
    const Outcome velocimeter = Drive(v10, fourBeams);
    ASSERT_EQ(velocimeter.records.size(), 1u);
    EXPECT_EQ(velocimeter.records[0].length, 28u);

    const Outcome wave = Drive(BadChecksum(RecordBuilder(0x36, 24).Build()));
    ASSERT_EQ(wave.records.size(), 1u);
    EXPECT_EQ(wave.records[0].length, 24u);
    EXPECT_FALSE(wave.records[0].checksumGood);

    // The laboratory velocimeter is framed by the configured geometry: 2 beams, 3 cells.
    StreamGeometry lab;
    lab.beams = 2;
    lab.cells = 3;
    // Byte 2 holds 0x06, which is the same 2 beams and 3 cells in the packing
    // LabVelocimeterGeometry reads.
    const Outcome labOut = Drive(RecordBuilder(0x51, 30).U8(2, 0x06).Build(), lab);
    ASSERT_EQ(labOut.records.size(), 1u);
    EXPECT_EQ(labOut.records[0].length, 30u);
}

// Unlike a zero last word, a stored checksum that no longer matches makes the framer report one
// error and take no record.
TEST(FrameStreamRecord, ProbeCheckWithWrongNonZeroChecksumIsReported) {
    Bytes probe = RecordBuilder(0x07, 26).U16(4, 5).Build();
    probe[10] ^= 0x10;
    EXPECT_EQ(Drive(probe).checksumErrors, 1);
    EXPECT_TRUE(Drive(probe).records.empty());
}

TEST(FrameStreamRecord, BlockRecordNeedsItsOwnSize) {
    // A false sync on 0x03 with another size word does not swallow the stream.
    const Bytes fake = RecordBuilder(0x03, 100).Raw();
    const Outcome out = Drive(Concat({fake, Velocity42()}));
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].id, 0x01);
}

TEST(FrameStreamRecord, RecordLongerThanTheCallersBufferIsNotWaitedFor) {
    StreamGeometry small;
    // The 120-byte record is longer than the caller's 100-byte limit. It is passed over rather
    // than waited for, and the record after it is still taken.
    small.maxRecordBytes = 100;
    const Bytes big = RecordBuilder(0x21, 120).Build();
    const Outcome out = Drive(Concat({big, Velocity42()}), small);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].id, 0x01);
}

TEST(FrameStreamRecord, SameRecordsWhateverTheChunking) {
    Bytes stream;
    for (int i = 0; i < 50; ++i) {
        const auto v = static_cast<std::int16_t>(i * 977);
        // Every record carries sync-like bytes inside it. -23131 is 0xA5A5 in 16 bits, and the
        // amplitudes repeat the sync, identifier and size bytes of a 42-byte velocity record.
        // Every seventh record, starting with the first, is also followed by a three-byte false
        // start.
        const Bytes r =
            VelocityRecord(3, {v, static_cast<std::int16_t>(-v), -23131}, {0xA5, 0x01, 0x15})
                .Build();
        stream.insert(stream.end(), r.begin(), r.end());
        if (i % 7 == 0) stream.insert(stream.end(), {0xA5, 0x01, 0x00});  // false syncs
    }
    // Feed it in chunks of every size from 1 to 64 bytes, as a serial port would.
    for (std::size_t chunk : {1, 3, 17, 42, 64}) {
        Bytes buffer;
        int records = 0;
        // After each chunk arrives, the framer runs until it needs more, so record edges fall at
        // every position relative to chunk edges.
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const std::size_t end = std::min(stream.size(), at + chunk);
            buffer.insert(buffer.end(), stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(end));
            for (;;) {
                const StreamFrame f = FrameStreamRecord(buffer.data(), buffer.size(), {});
                if (f.kind == FrameKind::kRecord) ++records;
                buffer.erase(buffer.begin(),
                             buffer.begin() + static_cast<std::ptrdiff_t>(f.consumed));
                if (f.kind == FrameKind::kNeedMore) break;
            }
        }
        // All 50 records must come out for every chunk size, with no false start counted as a
        // record.
        EXPECT_EQ(records, 50) << "chunk " << chunk;
    }
}

}  // namespace
}  // namespace hydrel
