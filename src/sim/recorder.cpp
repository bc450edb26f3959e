/*
 * Keeps the simulated recorder in two parts: a table of file entries, each with a name, a status
 * byte, start and end addresses and a stored configuration, and a map of 64 KiB pages holding the
 * recorded bytes. StartFile opens the slot after the newest file at the address where that file
 * ended. Append writes through WriteBytes and moves the entry's end, wrapping to the data start
 * when allowed. CloseFile or Erase ends recording. Read copies page bytes, fills 0xFF where no
 * page exists, and lays a freshly built FAT over the first bytes of memory.
 */
#include "sim/recorder.h"

#include <algorithm>
#include <cstring>

#include "data/byte_order.h"

namespace hydrel::sim {
namespace {

using protocol::kRecorderDataStart;

// FAT entry layout.
constexpr std::size_t kEntryName = 0;
// Byte offsets inside one FAT entry: the six name bytes, then sequence and status, then the start
// and end addresses as 32-bit values.
constexpr std::size_t kEntrySequence = 6;
constexpr std::size_t kEntryStatus = 7;
constexpr std::size_t kEntryStart = 8;
constexpr std::size_t kEntryEnd = 12;
// Status byte: the file ran past the end of the recorder; it then overwrote its own start.
constexpr std::uint8_t kStatusWrapped = 0x01;
constexpr std::uint8_t kStatusOverwroteStart = 0x02;
// The file type sits above the two flag bits, so type 3 gives a status of 0x0C before any flag is
// set.
constexpr unsigned kStatusTypeShift = 2;
// Addresses in the FAT are 32 bits wide.
constexpr std::uint64_t kLargestAddress = 0xFFFFFFFFull;
// Filled into new pages and returned for memory that was never written.
constexpr std::uint8_t kErasedByte = 0xFF;

}  // namespace

// The clamp raises an end below the data start to the data start and keeps every address within
// the FAT's 32-bit fields.
Recorder::Recorder(std::uint64_t endAddress)
    : end_(std::clamp<std::uint64_t>(endAddress, kRecorderDataStart, kLargestAddress)) {}

// Counts slots up to the highest used one; with no files HighestUsedSlot gives -1, so the count is
// 0.
std::size_t Recorder::FileCount() const { return static_cast<std::size_t>(HighestUsedSlot() + 1); }

// Scans from the last slot down, because files take slots in order and the newest file holds the
// highest used slot.
int Recorder::HighestUsedSlot() const {
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
        if (entries_[i].used) return i;
    return -1;
}

void Recorder::Erase() {
    entries_ = {};
    pages_.clear();
    open_.reset();
    overflowed_ = false;
}

// A new file starts where the newest file ended; an end at or past the recorder end sends it back
// to the data start.
std::uint64_t Recorder::NextWriteAddress() const {
    const int newest = HighestUsedSlot();
    if (newest < 0) return kRecorderDataStart;
    const std::uint64_t at = entries_[newest].end;
    return at >= end_ ? kRecorderDataStart : at;
}

bool Recorder::StartFile(std::string_view name, std::uint8_t type,
                         const config::ConfigSetBytes& config, bool wrap) {
    // The new file always takes the slot after the newest one, and the method fails once the last
    // slot is in use.
    const int slot = HighestUsedSlot() + 1;
    if (slot >= static_cast<int>(entries_.size())) return false;
    const std::uint64_t at = NextWriteAddress();
    Entry& e = entries_[slot];
    // Resetting the entry zeroes the old name bytes, so a short name is padded with zeros; a name
    // longer than six bytes is cut.
    e = Entry{};
    e.used = true;
    std::copy_n(name.begin(), std::min(name.size(), e.name.size()), e.name.begin());
    e.status = static_cast<std::uint8_t>(type << kStatusTypeShift);
    e.start = e.end = static_cast<std::uint32_t>(at);
    e.config = config;
    // Starting a file clears the overflow flag, so Overflowed reports only on the file now being
    // written.
    open_ = static_cast<std::size_t>(slot);
    wrap_ = wrap;
    overflowed_ = false;
    return true;
}

// Unlike StartFile, this leaves the entry and overflowed_ as they are, so the file keeps its
// start, end and status flags.
bool Recorder::ContinueLastFile(bool wrap) {
    const int newest = HighestUsedSlot();
    if (newest < 0) return false;
    open_ = static_cast<std::size_t>(newest);
    wrap_ = wrap;
    return true;
}

// Writes in pieces that stop at the recorder end. With end_ 0x8000 and an entry end of 0x7F00,
// 0x200 bytes go as 0x100 at 0x7F00 and then, with wrap on, 0x100 at 0x7000, which sets the
// wrapped flag. Without wrap the rest is dropped and overflowed_ is set.
void Recorder::Append(const std::uint8_t* data, std::size_t size) {
    if (!open_) return;
    Entry& e = entries_[*open_];
    while (size > 0) {
        std::uint64_t at = e.end;
        if (at >= end_) {
            if (!wrap_) {
                overflowed_ = true;
                return;
            }
            at = kRecorderDataStart;
            e.status |= kStatusWrapped;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - at));
        // Only after a wrap can a piece reach the file's own start from below; a piece that ends
        // exactly at the start does not pass it.
        const bool passesStart = (e.status & kStatusWrapped) && at <= e.start && at + n > e.start;
        WriteBytes(at, data, n);
        e.end = static_cast<std::uint32_t>(at + n);
        // A file that runs into its own beginning fills the whole data area; its oldest data
        // now start where the newest end.
        if (passesStart || (e.status & kStatusOverwroteStart)) {
            e.status |= kStatusOverwroteStart;
            e.start = e.end;
        }
        data += n;
        size -= n;
    }
}

// Splits the write at page boundaries and creates each page on first use, filled with the erased
// value, so the untouched bytes of a page still read as erased.
void Recorder::WriteBytes(std::uint64_t address, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::uint64_t pageNo = address / kPageBytes;
        const std::size_t offset = static_cast<std::size_t>(address % kPageBytes);
        const std::size_t n = std::min(size, kPageBytes - offset);
        std::unique_ptr<Page>& page = pages_[pageNo];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(kErasedByte);
        }
        std::memcpy(page->data() + offset, data, n);
        address += n;
        data += n;
        size -= n;
    }
}

// The request is kept so the FAT can be copied over the result after the page copy: a 1024-byte
// read from address 0 gets the built table in its first 512 bytes and page contents after that.
void Recorder::Read(std::uint64_t from, std::size_t size, std::uint8_t* out) const {
    const std::uint64_t first = from;
    std::uint8_t* const start = out;
    const std::size_t total = size;
    while (size > 0) {
        const std::uint64_t pageNo = from / kPageBytes;
        const std::size_t offset = static_cast<std::size_t>(from % kPageBytes);
        const std::size_t n = std::min(size, kPageBytes - offset);
        const auto it = pages_.find(pageNo);
        if (it == pages_.end()) {
            std::memset(out, kErasedByte, n);
        } else {
            std::memcpy(out, it->second->data() + offset, n);
        }
        from += n;
        out += n;
        size -= n;
    }
    // The table is kept apart from the pages; it lies at the start of the memory.
    if (first < protocol::kFatBytes) {
        const auto fat = Fat();
        const std::size_t n = std::min<std::size_t>(total, protocol::kFatBytes - first);
        std::memcpy(start, fat.data() + first, n);
    }
}

// Checks only against the recorder end, so table addresses below the data start count as readable;
// an empty or reversed range is refused.
bool Recorder::IsMemoryRange(std::uint64_t from, std::uint64_t to) const {
    return from < to && to <= end_;
}

// Rebuilds the table from the entries on each call, and unused slots stay zero. The checksum is
// the 16-bit wrapping sum of every word except the last, XORed with the mask and stored in the
// last two bytes.
std::array<std::uint8_t, protocol::kFatBytes> Recorder::Fat() const {
    std::array<std::uint8_t, protocol::kFatBytes> fat{};
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.used) continue;
        std::uint8_t* p = fat.data() + i * protocol::kFatEntryBytes;
        std::copy(e.name.begin(), e.name.end(), p + kEntryName);
        p[kEntrySequence] = e.sequence;
        p[kEntryStatus] = e.status;
        WriteU32(p + kEntryStart, e.start);
        WriteU32(p + kEntryEnd, e.end);
    }
    std::uint16_t sum = 0;
    for (std::size_t w = 0; w + 2 < fat.size(); w += 2)
        sum = static_cast<std::uint16_t>(sum + ReadU16(fat.data() + w));
    WriteU16(fat.data() + fat.size() - 2,
             static_cast<std::uint16_t>(sum ^ protocol::kFatChecksumMask));
    return fat;
}

// The type is the status byte shifted right by two, so the wrapped and overwrote flags do not
// change it.
std::optional<config::ConfigSetBytes> Recorder::FileConfig(std::size_t slot) const {
    if (slot >= entries_.size() || !entries_[slot].used) return std::nullopt;
    // A text file (the system log) is stored without a configuration.
    if ((entries_[slot].status >> kStatusTypeShift) == kTypeText) return std::nullopt;
    return entries_[slot].config;
}

}  // namespace hydrel::sim
