// Record-by-record reading of a data file for the conversion: resynchronisation on damaged
// stretches, time discrepancies and the time span.

#include <algorithm>
#include <cstring>

#include "config/config_records.h"
#include "data/byte_order.h"
#include "data/record_framing.h"
#include "data/record_ids.h"
#include "files/ts_file.h"

namespace hydrel {
namespace {

namespace id = record_id;

// Two records closer than half a second are out of order in a file of whole-second clocks.
constexpr double kHalfSecond = 5.787037037037037e-6;  // day
constexpr std::size_t kClockOffset = 4;
constexpr std::size_t kClockEnd = 10;
// The high-resolution records keep milliseconds in the word after the clock.
constexpr std::size_t kSubSecondOffset = 10;
constexpr std::uint16_t kMillisecondsPerSecond = 1000;
// A Hydrel whose user configuration holds this value at offset 12 samples four times a
// second; its records share their whole-second clocks, so the discrepancy test is off.
constexpr std::size_t kSampleRateOffset = 12;
constexpr std::uint16_t kFourHertzSampling = 128;
// TruncateAt points this many bytes before the end of the discrepant record.
constexpr std::uint64_t kTruncateBack = 4;

bool CarriesMilliseconds(std::uint8_t identifier) {
    return identifier == id::kHighResProfile || identifier == id::kHighResSubRecord ||
           identifier == id::kQualityProfile;
}

}  // namespace

void CTsFile::BeginReading(OleDate spanStart, OleDate spanEnd) {
    span_start_ = spanStart;
    span_end_ = spanEnd;
    previous_record_ = first_converted_ = last_converted_ = OleDate{};
    truncate_at_ = 0;
    incomplete_tail_ = 0;
    bad_data_ = 0;
    after_good_ = true;
    window_ = std::make_unique<SequentialWindow>(source_, kMaxFileRecordBytes);
    window_->Seek(data_start_);
    UpdateProgressLimit();
}

bool CTsFile::NextRecord(FileRecord& record) {
    if (!window_) return false;
    SequentialWindow& w = *window_;
    const ReaderGeometry geometry = Geometry();
    for (;;) {
        std::size_t available = w.Ensure(kRecordHeaderBytes);
        if (available < kRecordHeaderBytes) return false;
        const std::uint8_t* p = w.Data();
        if (p[0] != kRecordSync) {
            // Jump over the whole damaged stretch up to the next sync byte at once.
            if (after_good_) ++bad_data_;
            after_good_ = false;
            const void* sync = std::memchr(p + 1, kRecordSync, w.Buffered() - 1);
            w.Advance(sync ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(sync) - p)
                           : w.Buffered());
            continue;
        }
        // Enough for every header field the size rules read.
        available = w.Ensure(kRecordHeaderBytes + 12);
        const AcceptedRecord accepted = AcceptRecordSize(w.Data(), available, geometry);
        if (accepted.length == 0) {
            if (after_good_) ++bad_data_;
            after_good_ = false;
            w.Advance(1);
            continue;
        }
        const std::size_t present = w.Ensure(accepted.length);
        if (present < accepted.length) {
            // Cut off by the end of the file: the rest of the record is in the next part.
            incomplete_tail_ = present;
            return false;
        }
        const std::uint8_t identifier = w.Data()[1];
        after_good_ = true;
        if (IsConfigurationRecordId(identifier)) {
            w.Advance(accepted.length);
            continue;
        }
        record.data = w.Data();
        record.length = accepted.length;
        record.offset = w.Position();
        record.beams = accepted.beams;
        record.cells = accepted.cells;
        w.Advance(accepted.length);
        return true;
    }
}

void CTsFile::ResyncInside(const FileRecord& record) {
    if (!window_) return;
    window_->Seek(record.offset + 1);
    // The rest of the failed record is part of the same fault, not a new damaged stretch.
    after_good_ = false;
}

bool CTsFile::DiscrepancyTestApplies() const {
    if (IgnoreTimeDiscrepancies || type_ == InstrumentType::Swivo) return false;
    if (type_ == InstrumentType::Cirrova &&
        conf_.VariantCode() == config::hw::kVariantHighResolution) {
        return false;
    }
    if (type_ == InstrumentType::Hydrel &&
        conf_.UserWordAt(kSampleRateOffset) == kFourHertzSampling)
        return false;
    return true;
}

int CTsFile::CheckRecordTime(const FileRecord& record) {
    if (record.length < kClockEnd) return kRecordConvert;
    double date = DecodeClockToDate(record.data + kClockOffset);
    // Records without a clock (wave samples, velocimeter samples, ...) follow their header.
    if (date == 0.0) return kRecordConvert;
    const std::uint8_t identifier = record.data[1];
    const bool withMs = CarriesMilliseconds(identifier) && record.length >= kSubSecondOffset + 2;
    if (withMs) {
        const std::uint16_t ms = ReadU16(record.data + kSubSecondOffset);
        if (ms < kMillisecondsPerSecond) date += ms * kOleMillisecond;
    }
    if (DiscrepancyTestApplies()) {
        if (previous_record_.valid) {
            const double previous = previous_record_.date;
            const bool discrepancy =
                withMs ? date < previous : (date < previous || date - previous < kHalfSecond);
            if (discrepancy) {
                if (truncate_at_ == 0) truncate_at_ = record.offset + record.length - kTruncateBack;
                return kRecordSkip;
            }
        }
        previous_record_ = {date, true};
    }
    if (span_start_.valid && span_end_.valid) {
        if (date < span_start_.date) return kRecordSkip;
        if (date > span_end_.date) return kRecordStop;
    }
    last_converted_ = {date, true};
    if (!first_converted_.valid) first_converted_ = last_converted_;
    return kRecordConvert;
}

void CTsFile::UpdateProgressLimit() {
    // With a span ending before the last record, the run ends early: the percentage is taken
    // of the share of the file the span covers.
    const std::uint64_t size = source_.Size();
    progress_span_bytes_ = size;
    if (span_end_.valid && first_record_.valid && last_record_.valid &&
        last_record_.date > first_record_.date) {
        const double share =
            (span_end_.date - first_record_.date) / (last_record_.date - first_record_.date);
        if (share > 0.0 && share < 1.0) {
            progress_span_bytes_ = static_cast<std::uint64_t>(static_cast<double>(size) * share);
        }
    }
    if (progress_span_bytes_ == 0) progress_span_bytes_ = 1;
}

int CTsFile::Progress() const {
    if (!window_) return 0;
    const std::uint64_t position = window_->Position();
    const std::uint64_t percent =
        position >= progress_span_bytes_ ? 100 : position * 100 / progress_span_bytes_;
    return static_cast<int>(std::min<std::uint64_t>(percent, 100));
}

}  // namespace hydrel
