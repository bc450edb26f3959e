/*
 * Models program memory as the boot loader sees it. FirmwareStore holds one image, and whether
 * that image has a CRC word depends on its length. LoggerBoard collects an image block by block in
 * upgrade mode and boots it only when the CRC over a stated byte count matches.
 */
#include "sim/firmware_store.h"

#include <algorithm>

#include "data/byte_order.h"
#include "data/crc16.h"

namespace hydrel::sim {
namespace {

// Images whose length is a multiple of this carry no CRC word.
constexpr std::size_t kUncheckedImageMultiple = 1024;
constexpr std::size_t kCrcBytes = 2;

}  // namespace

FirmwareStore::FirmwareStore(std::uint64_t seed) {
    image_.resize(protocol::kFirmwareImageMax + kCrcBytes);
    // A seeded shift-and-xor sequence fills the factory image, so the same seed always yields the
    // same bytes and the same CRC word after them.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (std::size_t i = 0; i < protocol::kFirmwareImageMax; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        image_[i] = static_cast<std::uint8_t>(x);
    }
    WriteU16(image_.data() + protocol::kFirmwareImageMax,
             Crc16Xmodem(image_.data(), protocol::kFirmwareImageMax));
}

void FirmwareStore::Install(std::vector<std::uint8_t> received) {
    // Anything beyond the main part is cut off before the image replaces the old one.
    if (received.size() > protocol::kFirmwareMainPartMax)
        received.resize(protocol::kFirmwareMainPartMax);
    image_ = std::move(received);
}

bool FirmwareStore::HasCrcWord() const {
    // For example, 1026 bytes carry a CRC word, while 2048 bytes do not, and neither does a 1-byte
    // image.
    return image_.size() >= kCrcBytes && image_.size() % kUncheckedImageMultiple != 0;
}

std::uint16_t FirmwareStore::Crc() const {
    const std::size_t covered = HasCrcWord() ? image_.size() - kCrcBytes : image_.size();
    return Crc16Xmodem(image_.data(), covered);
}

std::vector<std::uint8_t> FirmwareStore::Code() const {
    // Whole blocks, and the last piece when it holds more than the CRC word: a CRC word that
    // stands alone in the last piece is not program memory.
    const std::size_t rest = image_.size() % protocol::kFirmwareBlock;
    // With 4096-byte blocks, 8194 bytes send back 8192, leaving out a lone CRC word. 8200 bytes
    // send back all of them.
    const std::size_t sent = rest <= kCrcBytes ? image_.size() - rest : image_.size();
    return {image_.begin(), image_.begin() + static_cast<std::ptrdiff_t>(sent)};
}

void LoggerBoard::EnterUpgrade() {
    state_ = kStateUpgrade;
    image_.clear();
}

bool LoggerBoard::StoreBlock(std::uint16_t number, const std::uint8_t* data) {
    if (state_ != kStateUpgrade || number >= kMaxBlocks) return false;
    const std::size_t at = static_cast<std::size_t>(number) * kBlockBytes;
    // Blocks may arrive in any order, and the gaps left by skipped numbers stay 0xFF.
    if (image_.size() < at + kBlockBytes) image_.resize(at + kBlockBytes, 0xFF);
    std::copy_n(data, kBlockBytes, image_.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

bool LoggerBoard::Boot(std::uint32_t count, std::uint16_t crc) {
    // count may not exceed the bytes received, which reach to the end of the highest block stored
    // so far.
    if (state_ != kStateUpgrade || count == 0 || count > image_.size()) return false;
    if (Crc16Xmodem(image_.data(), count) != crc) return false;
    state_ = kStateRunning;
    image_.clear();
    ++boots_;
    return true;
}

}  // namespace hydrel::sim
