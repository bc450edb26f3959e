#pragma once
// Checksum control of a conversion run. A record that fails its checksum is counted and, by
// its kind, dropped, passed on, or replaced by the last good record of its stream so that a
// sample series keeps its length (the lines carry a flag column for such samples).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace hydrel {

enum class ChecksumAction {
    Process,  // good, or a record that is processed anyway
    Replace,  // process Replacement() instead of the record
    Skip,     // drop the record
};

class ChecksumControl {
public:
    // `verify`: test the records at all. `skipProbeCheck`: the firmware writes the probe check
    // without a valid checksum.
    ChecksumControl(bool verify, bool skipProbeCheck)
        : verify_(verify), skip_probe_(skipProbeCheck) {}

    // Tests one record of `length` bytes and says what to do with it.
    ChecksumAction Test(const std::uint8_t* record, std::size_t length);
    // The record to process after ChecksumAction::Replace, valid until the next Test.
    std::span<const std::uint8_t> Replacement() const {
        return {replacement_.data(), replacement_size_};
    }
    // Whether the last tested record failed.
    bool LastFailed() const { return last_failed_; }

    int ChecksumErrors() const { return errors_; }
    int VelocimeterErrors() const { return velocimeter_errors_; }
    int SystemDataErrors() const { return system_errors_; }

private:
    static constexpr std::size_t kStreamRecordBytes = 24;  // longest 0x08/0x09/0x10 record
    static constexpr std::size_t kSystemRecordBytes = 28;  // 0x11
    using StreamCopy = std::array<std::uint8_t, kSystemRecordBytes>;

    void Remember(const std::uint8_t* record, std::size_t length);
    ChecksumAction ReplaceStream(const std::uint8_t* record, std::size_t length);
    ChecksumAction ReplaceSystem();

    bool verify_;
    bool skip_probe_;
    bool last_failed_ = false;
    int errors_ = 0;
    int velocimeter_errors_ = 0;
    int system_errors_ = 0;
    // The last good record of the streams 0x08, 0x09, 0x10 and 0x11, with their sizes.
    std::array<StreamCopy, 4> last_good_{};
    std::array<std::size_t, 4> last_good_size_{};
    StreamCopy replacement_{};
    std::size_t replacement_size_ = 0;
};

}  // namespace hydrel
