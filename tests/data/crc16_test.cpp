/*
 * Tests Crc16Xmodem, which takes a byte pointer, a length and an optional running value. The tests
 * check it against fixed values, show that feeding the previous result back in continues the same
 * CRC across chunks, and check that appending the CRC high byte first makes the CRC over the whole
 * block zero.
 */
#include "data/crc16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hydrel {
namespace {

// The string is viewed in place without a copy, so the text must outlive the pointer; string
// literals do.
const std::uint8_t* Bytes(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

TEST(Crc16Xmodem, PublishedCheckValues) {
    struct Case {
        std::string_view input;
        std::uint16_t crc;
    };
    const Case cases[] = {
        {"", 0x0000},           // initial value, no final exclusive-or
        {"123456789", 0x31C3},  // the catalogue check value of CRC-16/XMODEM
        {"A", 0x58E5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc16Xmodem(Bytes(c.input), c.input.size()), c.crc) << c.input;
}

TEST(Crc16Xmodem, ChunkedEqualsWhole) {
    std::vector<std::uint8_t> image(5000);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::uint16_t whole = Crc16Xmodem(image.data(), image.size());
    std::uint16_t chunked = 0;
    // 5000 bytes in 1024-byte steps give four full chunks and a last one of 904. Starting from 0
    // works because 0 is also the initial value, as the empty input shows.
    for (std::size_t at = 0; at < image.size(); at += 1024) {
        const std::size_t n = std::min<std::size_t>(1024, image.size() - at);
        chunked = Crc16Xmodem(image.data() + at, n, chunked);
    }
    EXPECT_EQ(chunked, whole);
}

TEST(Crc16Xmodem, AppendedBigEndianCrcGivesZero) {
    // The residue property of an unreflected CRC without final exclusive-or.
    std::vector<std::uint8_t> block{0xA5, 0x01, 0x15, 0x00, 0x12, 0x34};
    const std::uint16_t crc = Crc16Xmodem(block.data(), block.size());
    // The high byte goes first, as an unreflected CRC needs for the residue to come out zero.
    block.push_back(static_cast<std::uint8_t>(crc >> 8));
    block.push_back(static_cast<std::uint8_t>(crc));
    EXPECT_EQ(Crc16Xmodem(block.data(), block.size()), 0);
}

}  // namespace
}  // namespace hydrel
