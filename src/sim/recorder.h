#pragma once
// The instrument's recorder: a flat memory whose data area starts at 0x7000, files appended
// one after the other and listed in a 31-entry file allocation table, wrapping around to the
// start of the data area when the memory is full and wrapping is on. Memory is held in pages
// allocated on first write, so a large SD card costs only what has been recorded.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "config/config_records.h"
#include "data/instrument_protocol.h"

namespace hydrel::sim {

class Recorder {
public:
    // File types of the FAT status byte (bits 2-7).
    static constexpr std::uint8_t kTypeText = 1;
    static constexpr std::uint8_t kTypeHydrel = 3;

    // A recorder ending at `endAddress`; the data area is [0x7000, endAddress).
    explicit Recorder(std::uint64_t endAddress);

    std::uint64_t EndAddress() const { return end_; }
    std::size_t FileCount() const;
    bool FatFull() const { return FileCount() >= protocol::kFatFileSlots; }
    bool Recording() const { return open_.has_value(); }
    // True when the recorder filled up without wrapping and dropped data.
    bool Overflowed() const { return overflowed_; }

    // Erases every file and the memory.
    void Erase();
    // Opens a new file after the newest one; false when the FAT is full. `wrap` lets the file
    // run on at the start of the data area when the memory is full.
    bool StartFile(std::string_view name, std::uint8_t type, const config::ConfigSetBytes& config,
                   bool wrap);
    // Continues the newest file (the instrument's append start); false without files.
    bool ContinueLastFile(bool wrap);
    void Append(const std::uint8_t* data, std::size_t size);
    void CloseFile() { open_.reset(); }

    // The 512-byte table as "RF" sends it, checksum included.
    std::array<std::uint8_t, protocol::kFatBytes> Fat() const;
    // The configuration stored with the file of a FAT slot; nullopt for an unused slot.
    std::optional<config::ConfigSetBytes> FileConfig(std::size_t slot) const;
    // Copies recorder memory [from, from + size); never-written memory reads as 0xFF. The
    // memory starts with the instrument's tables, the FAT first, as a raw dump shows them.
    void Read(std::uint64_t from, std::size_t size, std::uint8_t* out) const;
    // Whether [from, to) is a readable range of the memory (the tables included).
    bool IsMemoryRange(std::uint64_t from, std::uint64_t to) const;

private:
    static constexpr std::size_t kPageBytes = 65536;
    using Page = std::array<std::uint8_t, kPageBytes>;

    struct Entry {
        bool used = false;
        std::array<std::uint8_t, 6> name{};
        std::uint8_t sequence = 0;
        std::uint8_t status = 0;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        config::ConfigSetBytes config{};
    };

    int HighestUsedSlot() const;
    std::uint64_t NextWriteAddress() const;
    void WriteBytes(std::uint64_t address, const std::uint8_t* data, std::size_t size);

    std::uint64_t end_;
    std::array<Entry, protocol::kFatFileSlots> entries_{};
    std::map<std::uint64_t, std::unique_ptr<Page>> pages_;
    std::optional<std::size_t> open_;
    bool wrap_ = false;
    bool overflowed_ = false;
};

}  // namespace hydrel::sim
