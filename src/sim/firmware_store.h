#pragma once
// The instrument's program memory as the boot loader sees it: the installed image, the CRC
// the boot loader reports for it and the bytes it sends back when asked to read it out; and the
// data logger board's image, which arrives in numbered blocks.

#include <cstdint>
#include <vector>

#include "data/instrument_protocol.h"

namespace hydrel::sim {

class FirmwareStore {
public:
    // A factory image of full size with its CRC word behind it, made from `seed`.
    explicit FirmwareStore(std::uint64_t seed);

    // Takes an image as the boot loader received it (at most the main part of a firmware file).
    void Install(std::vector<std::uint8_t> received);
    std::size_t Size() const { return image_.size(); }
    // CRC-16/XMODEM of the code: every byte but the trailing CRC word; an image whose length is
    // a multiple of 1024 carries no CRC word and is covered whole.
    std::uint16_t Crc() const;
    // The image as "FW" sends it back: its whole 4096-byte blocks, and the last piece unless it
    // is no more than the CRC word (a full-size image comes back without its CRC word).
    std::vector<std::uint8_t> Code() const;

private:
    bool HasCrcWord() const;

    std::vector<std::uint8_t> image_;
};

// The SD-card data logger board reached through the instrument's transparent mode.
class LoggerBoard {
public:
    static constexpr std::uint16_t kStateRunning = 0x12;
    static constexpr std::uint16_t kStateUpgrade = 0x10;
    static constexpr std::size_t kBlockBytes = protocol::kFirmwareBlock;
    // Largest logger image the board holds.
    static constexpr std::size_t kMaxBlocks = 256;

    std::uint16_t State() const { return state_; }
    void EnterUpgrade();
    // Stores block `number`; false outside upgrade mode or beyond the board's memory.
    bool StoreBlock(std::uint16_t number, const std::uint8_t* data);
    // Boots the received image when its first `count` bytes have the CRC `crc`.
    bool Boot(std::uint32_t count, std::uint16_t crc);
    std::uint32_t BootCount() const { return boots_; }

private:
    std::uint16_t state_ = kStateRunning;
    std::vector<std::uint8_t> image_;
    std::uint32_t boots_ = 0;
};

}  // namespace hydrel::sim
