#include "link/acquisition_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "data/record_builder.h"

namespace hydrel::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects what the parser reports.
class Collector final : public AcquisitionParser::Sink {
public:
    bool TakeFramed(const std::uint8_t* record, std::size_t length, bool checksumGood) override {
        taken.emplace_back(record, record + length);
        return checksumGood;
    }
    void Accepted(const std::uint8_t* record, std::size_t length, std::size_t blockEnd) override {
        accepted.emplace_back(record, record + length);
        streamEnds.push_back(blockStart + blockEnd);
    }
    void ChecksumError() override { ++checksumErrors; }
    void Overflow() override { ++overflows; }

    std::vector<Bytes> taken;
    std::vector<Bytes> accepted;
    std::size_t blockStart = 0;           // where the block being fed begins in the stream
    std::vector<std::size_t> streamEnds;  // where each accepted record ends in the stream
    int checksumErrors = 0;
    int overflows = 0;
};

Bytes Velocity(std::int16_t v) { return test::VelocityRecord(3, {v, 2, 3}, {40, 41, 42}).Build(); }

// Compares record lists without printing kilobytes of bytes on a failure.
::testing::AssertionResult SameRecords(const std::vector<Bytes>& got,
                                       const std::vector<Bytes>& want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " records, want " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) return ::testing::AssertionFailure() << "record " << i << " differs";
    return ::testing::AssertionSuccess();
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Feeds `stream` in pieces of the given sizes (the last piece takes the rest).
Collector FeedInPieces(const Bytes& stream, std::size_t capacity, std::mt19937& random,
                       std::size_t maxPiece) {
    AcquisitionParser parser(capacity);
    Collector collector;
    std::uniform_int_distribution<std::size_t> pieceSize(1, maxPiece);
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min(pieceSize(random), stream.size() - at);
        collector.blockStart = at;
        parser.Feed(stream.data() + at, n, 3, 1, collector);
        at += n;
    }
    return collector;
}

TEST(AcquisitionParser, JunkStraySyncsAndAnyChunkingGiveTheCleanRecords) {
    std::vector<Bytes> records;
    for (std::int16_t i = 0; i < 40; ++i) records.push_back(Velocity(i));
    Bytes stream = {0x13, 0xA5, 0x77, 0xA5};  // starts mid-record: junk and false syncs
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Append(stream, records[i]);
        ends.push_back(stream.size());
        if (i % 7 == 3) Append(stream, {0xA5, 0xA5, 0xA5});  // stray sync bytes between records
    }
    std::mt19937 random(7);
    for (const std::size_t maxPiece : {1u, 3u, 17u, 200u, 5000u}) {
        const Collector c = FeedInPieces(stream, 8192, random, maxPiece);
        EXPECT_TRUE(SameRecords(c.accepted, records)) << "pieces up to " << maxPiece;
        // Each record is reported with the place in its block where it ends, so a recording
        // can cut the stream exactly behind it.
        EXPECT_EQ(c.streamEnds, ends) << "pieces up to " << maxPiece;
        EXPECT_EQ(c.overflows, 0);
    }
}

TEST(AcquisitionParser, BadChecksumGivesOneErrorAndNoRecord) {
    Bytes bad = Velocity(5);
    bad[10] ^= 0xFF;
    Bytes stream = bad;
    Append(stream, Velocity(6));
    AcquisitionParser parser(8192);
    Collector c;
    parser.Feed(stream.data(), stream.size(), 3, 1, c);
    EXPECT_EQ(c.checksumErrors, 1);
    ASSERT_EQ(c.accepted.size(), 1u);
    EXPECT_EQ(c.accepted[0], Velocity(6));
}

TEST(AcquisitionParser, BlockLargerThanTheBufferLosesNothing) {
    // A full driver queue after a pause arrives as one block far larger than the parse buffer.
    std::vector<Bytes> records;
    Bytes stream;
    std::vector<std::size_t> ends;
    for (std::int16_t i = 0; i < 500; ++i) {
        records.push_back(Velocity(i));
        Append(stream, records.back());
        ends.push_back(stream.size());
    }
    AcquisitionParser parser(256);
    Collector c;
    parser.Feed(stream.data(), stream.size(), 3, 1, c);
    EXPECT_TRUE(SameRecords(c.accepted, records));
    EXPECT_EQ(c.streamEnds, ends);
    EXPECT_EQ(c.overflows, 0);
}

TEST(AcquisitionParser, ImplausibleSizeWordCostsOnlyItsSyncByte) {
    // A false sync whose size word announces far more than the buffer holds must not make the
    // parser wait for it.
    Bytes stream = {0xA5, 0x21, 0xFF, 0x7F};
    Append(stream, Velocity(9));
    AcquisitionParser parser(1024);
    Collector c;
    parser.Feed(stream.data(), stream.size(), 3, 1, c);
    ASSERT_EQ(c.accepted.size(), 1u);
    EXPECT_EQ(c.accepted[0], Velocity(9));
}

TEST(AcquisitionParser, WaveRecordWithBadChecksumIsTakenButNotAccepted) {
    Bytes wave = test::RecordBuilder(0x30, 24).U16(4, 1000).Build();
    wave[6] ^= 0x01;
    AcquisitionParser parser(8192);
    Collector c;
    parser.Feed(wave.data(), wave.size(), 3, 1, c);
    EXPECT_EQ(c.checksumErrors, 1);
    ASSERT_EQ(c.taken.size(), 1u);
    EXPECT_EQ(c.taken[0], wave);
    EXPECT_TRUE(c.accepted.empty());
}

TEST(AcquisitionParser, IncompleteRecordWaitsForTheRest) {
    const Bytes record = Velocity(1);
    AcquisitionParser parser(8192);
    Collector c;
    parser.Feed(record.data(), 10, 3, 1, c);
    EXPECT_TRUE(c.accepted.empty());
    EXPECT_EQ(parser.Pending(), 10u);
    parser.Feed(record.data() + 10, record.size() - 10, 3, 1, c);
    ASSERT_EQ(c.accepted.size(), 1u);
    EXPECT_EQ(parser.Pending(), 0u);
}

}  // namespace
}  // namespace hydrel::link
