// The index of a data file: the time of its first and of its last valid record.

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/byte_order.h"
#include "data/record_framing.h"
#include "data/record_ids.h"
#include "files/ts_file.h"

namespace hydrel {
namespace {

namespace id = record_id;

// The backward search reads windows of this size from the end of the file; consecutive
// windows overlap so that a record across their border is still found.
constexpr std::size_t kIndexWindowBytes = 51200;
constexpr std::size_t kIndexWindowOverlap = 4096;
// The annotation record: header, clock and checksum at least.
constexpr std::size_t kAnnotationMinBytes = 16;
constexpr std::size_t kClockOffset = 4;
constexpr std::size_t kClockEnd = 10;

bool IsIndexRecordId(std::uint8_t identifier) {
    switch (identifier) {
        case id::kVelocity:
        case id::kVelocimeterSystem:
        case id::kVelocimeterHeader:
        case id::kWaveHeader:
        case id::kStageProfile:
        case id::kStageAmplitude:
        case id::kVelocityExtended:
        case id::kDiagnostics:
        case id::kVelocityLongHeader:
        case id::kFileMark:
            return true;
        default:
            return (identifier >= id::kLongProfile && identifier <= id::kLongProfile1Beam) ||
                   (identifier >= id::kProfileVariant && identifier <= id::kHighResSubRecord);
    }
}

bool IsProfileId(std::uint8_t identifier) {
    return (identifier >= id::kLongProfile && identifier <= id::kLongProfile1Beam) ||
           (identifier >= id::kProfileVariant && identifier <= id::kHighResSubRecord);
}

// Length of the valid index record at `p` with `available` bytes there, or 0. The clock must
// form a real date, which the result's `date` holds.
std::size_t IndexRecordAt(const std::uint8_t* p, std::size_t available, double& date) {
    if (available < kRecordHeaderBytes || p[0] != kRecordSync || !IsIndexRecordId(p[1])) return 0;
    std::size_t length = 0;
    if (p[1] == id::kFileMark) {
        // Annotations are taken without their checksum.
        length = 2u * ReadU16(p + 2);
        if (length < kAnnotationMinBytes || length > available || length > kMaxFileRecordBytes)
            return 0;
    } else {
        if (!IsValidRecord(p, available)) return 0;
        length = FileRecordLength(p, available);
    }
    if (length < kClockEnd) return 0;
    date = DecodeClockToDate(p + kClockOffset);
    return date != 0.0 ? length : 0;
}

}  // namespace

bool CTsFile::IndexRecords() {
    FindFirstRecord();
    FindLastRecord();
    return true;
}

bool CTsFile::FindFirstRecord() {
    SequentialWindow window(source_, kMaxFileRecordBytes);
    window.Seek(0);
    while (window.Ensure(kRecordHeaderBytes) >= kRecordHeaderBytes) {
        const std::size_t buffered = window.Buffered();
        const void* sync = std::memchr(window.Data(), kRecordSync, buffered);
        if (sync == nullptr) {
            window.Advance(buffered);
            continue;
        }
        window.Advance(
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(sync) - window.Data()));
        const std::size_t available = window.Ensure(kMaxFileRecordBytes);
        double date = 0.0;
        const std::size_t length = IndexRecordAt(window.Data(), available, date);
        if (length == 0) {
            window.Advance(1);
            continue;
        }
        first_record_ = {date, true};
        const std::uint8_t identifier = window.Data()[1];
        if (IsProfileId(identifier) && !CustomGeometry) {
            const int beams = BeamsFromSize(identifier, length);
            const int cells = CellsFromSize(identifier, length, beams);
            if (cells > 0 && cells != cells_) {
                // The records disagree with the user configuration: it is not believed.
                cells_ = cells;
                found_.user = false;
            }
        }
        return true;
    }
    return false;
}

bool CTsFile::FindLastRecord() {
    const std::uint64_t size = source_.Size();
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kIndexWindowBytes)));
    std::uint64_t end = size;
    while (end > 0) {
        const std::uint64_t start = end > block.size() ? end - block.size() : 0;
        const std::size_t count = static_cast<std::size_t>(end - start);
        if (source_.ReadAt(start, block.data(), count) != count) return false;
        for (std::size_t p = count; p-- > 0;) {
            if (block[p] != kRecordSync) continue;
            double date = 0.0;
            if (IndexRecordAt(block.data() + p, count - p, date) != 0) {
                last_record_ = {date, true};
                return true;
            }
        }
        if (start == 0) break;
        end = start + std::min<std::uint64_t>(kIndexWindowOverlap, count - 1);
    }
    return false;
}

}  // namespace hydrel
