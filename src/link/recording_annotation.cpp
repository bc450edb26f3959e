/*
 * Builds the annotation record that the disk recording writes between received data. The record is
 * zero-filled, then gets sync and identifier bytes, its length in 16-bit words, the six clock
 * bytes and the cut text, and the checksum is stored last over the whole record.
 */
#include "link/recording_annotation.h"

#include <algorithm>
#include <cstring>

#include "data/byte_order.h"
#include "data/record_checksum.h"
#include "data/record_framing.h"

namespace hydrel::link {
namespace {

// Header, clock and checksum take 16 bytes; the text fills the rest, rounded down to words.
constexpr std::size_t kAnnotationOverhead = 16;
constexpr std::size_t kClockOffset = 4;

}  // namespace

std::vector<std::uint8_t> BuildAnnotation(std::string_view text, const ClockBytes& clock) {
    text = text.substr(0, std::min(text.size(), kAnnotationMaxText));
    // For a 5-character text, (5 + 16) / 2 gives 10 words, so 20 bytes. The text takes offsets 10
    // to 14, zeros fill 15 to 17, and the checksum takes the last word.
    const std::size_t words = (text.size() + kAnnotationOverhead) / 2;
    std::vector<std::uint8_t> record(2 * words, 0);
    record[0] = kRecordSync;
    record[1] = kAnnotationId;
    WriteU16(record.data() + 2, static_cast<std::uint16_t>(words));
    std::copy(clock.begin(), clock.end(), record.begin() + kClockOffset);
    std::memcpy(record.data() + kAnnotationTextOffset, text.data(), text.size());
    StoreChecksum(record.data(), record.size());
    return record;
}

}  // namespace hydrel::link
