// Firmware files: what the name says, which names suit which instrument, the layout of main
// and logger image, and the CRC words, all decided before anything is sent.

#include "link/firmware_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "data/byte_order.h"
#include "data/crc16.h"

namespace hydrel::link {
namespace {

// SplitFirmwareName takes the file name from a path written with slashes, backslashes or a drive
// letter, and keeps the prefix's case as written. It reads version digits until the first
// non-digit, and majorDigit is the first of them.
TEST(FirmwareName, PrefixVersionAndMajorDigit) {
    const struct {
        std::string_view path;
        std::string prefix;
        int version;
        int major;
    } cases[] = {
        {"/home/a/HYDREL_337.bin", "HYDREL", 337, 3},
        {"C:\\fw\\HYDREL_137.bin", "HYDREL", 137, 1},
        {"D:HYDREL_3_37.bin", "HYDREL", 3, 3},  // reading stops at the first non-digit
        {"hydreldw_112.bin", "hydreldw", 112, 1},
        {"7.bin", "", 7, 7},                    // a digit first: no prefix
        {"firmware.bin", "firmware.bi", 0, 0},  // no digit at all
        {"", "", 0, 0},
    };
    for (const auto& c : cases) {
        const FirmwareName name = SplitFirmwareName(c.path);
        EXPECT_EQ(name.prefix, c.prefix) << c.path;
        EXPECT_EQ(name.version, c.version) << c.path;
        EXPECT_EQ(name.majorDigit, c.major) << c.path;
    }
    // NewGeneration holds for major digit 3 and not for 1.
    EXPECT_TRUE(SplitFirmwareName("HYDREL_337.bin").NewGeneration());
    EXPECT_FALSE(SplitFirmwareName("HYDREL_137.bin").NewGeneration());
}

// ProductMismatch returns nullopt when the prefix suits the type, otherwise the text that follows
// the path. The Hydrel type takes Hydrel and HYDRELDW and refuses SWIVO unless checks are off. The
// Swivo type refuses SWIVO2 even with checks off, and an unknown type value refuses HYDREL too.
TEST(FirmwareName, ProductWordsByInstrumentType) {
    using T = InstrumentType;
    const struct {
        T type;
        std::string_view prefix;
        bool checksOff;
        std::optional<std::string> message;
    } cases[] = {
        {T::Hydrel, "Hydrel", false, std::nullopt},
        {T::Hydrel, "HYDRELDW", false, std::nullopt},
        {T::Hydrel, "SWIVO", false, "\ris not compatible with the hardware."},
        {T::Hydrel, "SWIVO", true, std::nullopt},
        {T::Cirrova, "BEDWATCH", false, std::nullopt},
        {T::Flowa, "ZKT", false, std::nullopt},
        {T::Longra, "KORVAN", false, std::nullopt},
        {T::Wavo, "MARENTO", false, std::nullopt},
        {T::Swivo, "swivo", false, std::nullopt},
        {T::Swivo, "SWIVO2", false, "\ris not a Swivo firmware file."},
        {T::Swivo, "SWIVO2", true, "\ris not a Swivo firmware file."},
        {T::Microla, "MICROLAX", false, "\ris not a Microla firmware file."},
        {static_cast<T>(9), "HYDREL", false, "\ris not compatible with the hardware."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProductMismatch(c.type, c.prefix, c.checksOff), c.message) << c.prefix;
}

// HYDREL passes at 111, KORVAN and ZKT pass at 0, and CIRROVA fails at 105. HYDRELDW fails even at
// 337, being no known prefix.
TEST(FirmwareName, MinimumVersionsOfTheSoftBreak) {
    EXPECT_TRUE(MeetsMinimumVersion("HYDREL", 111));
    EXPECT_FALSE(MeetsMinimumVersion("hydrel", 110));
    EXPECT_FALSE(MeetsMinimumVersion("HYDRELDW", 337));  // not a known prefix
    EXPECT_TRUE(MeetsMinimumVersion("KORVAN", 0));
    EXPECT_TRUE(MeetsMinimumVersion("ZKT", 0));
    EXPECT_FALSE(MeetsMinimumVersion("CIRROVA", 105));
}

TEST(FirmwareName, GenerationOfFileAndInstrument) {
    // Command mode: the instrument's firmware decides; boot loader: the file's number.
    EXPECT_TRUE(InstrumentMidlife(false, 0, 3.37));
    EXPECT_FALSE(InstrumentMidlife(false, 337, 1.99));
    EXPECT_TRUE(InstrumentMidlife(true, 151, 0.0));
    EXPECT_FALSE(InstrumentMidlife(true, 150, 9.0));

    // Midlife hardware needs a major digit of 3 or above, and other hardware is offered 0.xx or
    // 1.xx.
    EXPECT_EQ(GenerationMismatch(true, SplitFirmwareName("HYDREL_337.bin")), std::nullopt);
    EXPECT_EQ(GenerationMismatch(true, SplitFirmwareName("HYDREL_137.bin")),
              "\ris not compatible with the midlife hardware.\r\rPlease upgrade with a version "
              "that\rstarts with 3.xx or above.");
    EXPECT_EQ(GenerationMismatch(false, SplitFirmwareName("HYDREL_337.bin")),
              "\ris not compatible with the hardware.\r\rPlease upgrade with a version "
              "that\rstarts with 0.xx or 1.xx.");
    // In the boot loader a number of 151 to 199 is midlife by number, old by its digit.
    const FirmwareName odd = SplitFirmwareName("HYDREL_175.bin");
    // 175 counts as midlife in the boot loader, but its major digit 1 is then refused.
    EXPECT_TRUE(GenerationMismatch(InstrumentMidlife(true, odd.version, 0), odd).has_value());
}

// 262146 bytes are 64 blocks of 4096 plus a last piece of 2, the main CRC word; exactly 262144
// bytes is a main part without one. Bytes beyond 262146 form a trailer, here 3 logger blocks and
// their 2-byte CRC.
TEST(FirmwareLayout, MainPartBlocksAndLoggerImage) {
    const FirmwareLayout full = LayoutFirmware(262146);
    EXPECT_EQ(full.Blocks(), 64u);
    EXPECT_EQ(full.LastPiece(), 2u);
    EXPECT_TRUE(full.MainHasCrc());
    EXPECT_FALSE(full.trailer);
    EXPECT_TRUE(full.Valid());

    const FirmwareLayout bare = LayoutFirmware(262144);
    EXPECT_FALSE(bare.MainHasCrc());
    EXPECT_EQ(bare.Blocks(), 64u);

    const FirmwareLayout logger = LayoutFirmware(262146 + 3 * 4096 + 2);
    EXPECT_TRUE(logger.trailer);
    EXPECT_EQ(logger.mainLength, 262146u);
    EXPECT_EQ(logger.LoggerBlocks(), 3u);
    EXPECT_TRUE(logger.Valid());
}

TEST(FirmwareLayout, FilesThatCannotBeSentWholeAreInvalid) {
    EXPECT_FALSE(LayoutFirmware(0).Valid());
    EXPECT_FALSE(LayoutFirmware(1).Valid());
    EXPECT_TRUE(LayoutFirmware(2).Valid());
    EXPECT_FALSE(LayoutFirmware(262146 + 1).Valid());               // trailer shorter than its CRC
    EXPECT_FALSE(LayoutFirmware(262146 + 2).Valid());               // an empty logger image
    EXPECT_FALSE(LayoutFirmware(262146 + 4096 + 100 + 2).Valid());  // part of a block
}

// Each test writes to a temporary file named from the run's random seed and the test's name, so
// different tests get different files; TearDown removes it.
class FirmwareFileTest : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove(path_); }
    std::filesystem::path Write(const std::vector<std::uint8_t>& bytes) {
        path_ = std::filesystem::temp_directory_path() /
                ("hydrel_fw_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin");
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path_;
    }
    std::filesystem::path path_;
};

// i * 7 + seed, truncated to a byte, repeats every 256 bytes.
std::vector<std::uint8_t> Image(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + seed);
    return image;
}

// Appends the CRC-16/XMODEM of the bytes from `from` to the end, low byte first.
void AppendCrc(std::vector<std::uint8_t>& bytes, std::size_t from) {
    const std::uint16_t crc = Crc16Xmodem(bytes.data() + from, bytes.size() - from);
    bytes.push_back(static_cast<std::uint8_t>(crc));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// The logger CRC is taken from kFirmwareLoggerOffset. LoggerOk and loggerImage match only if that
// offset is where the logger bytes begin, straight after the main CRC word.
TEST_F(FirmwareFileTest, CrcWordsOfMainAndLoggerImage) {
    std::vector<std::uint8_t> bytes = Image(kFirmwareImageMax, 1);
    AppendCrc(bytes, 0);
    const std::vector<std::uint8_t> logger = Image(2 * 4096, 9);
    bytes.insert(bytes.end(), logger.begin(), logger.end());
    AppendCrc(bytes, kFirmwareLoggerOffset);
    CFirmwareFile file;
    ASSERT_TRUE(file.Open(Write(bytes)));
    FirmwareCrcs crcs;
    ASSERT_TRUE(file.ComputeCrcs(&crcs));
    EXPECT_TRUE(crcs.mainStored);
    EXPECT_TRUE(crcs.MainOk());
    EXPECT_TRUE(crcs.LoggerOk());
    EXPECT_EQ(crcs.loggerImage, Crc16Xmodem(logger.data(), logger.size()));
}

TEST_F(FirmwareFileTest, ADamagedByteFailsItsCrc) {
    std::vector<std::uint8_t> bytes = Image(10000, 3);
    AppendCrc(bytes, 0);
    // One flipped bit in the second block makes the computed CRC differ from the stored word.
    bytes[4097] ^= 0x01;
    CFirmwareFile file;
    ASSERT_TRUE(file.Open(Write(bytes)));
    FirmwareCrcs crcs;
    ASSERT_TRUE(file.ComputeCrcs(&crcs));
    EXPECT_FALSE(crcs.MainOk());
}

// With no stored word MainOk still holds, and the reference is the CRC over all 8192 bytes.
TEST_F(FirmwareFileTest, AMainPartWithoutCrcIsReferencedWhole) {
    const std::vector<std::uint8_t> bytes = Image(8192, 5);
    CFirmwareFile file;
    ASSERT_TRUE(file.Open(Write(bytes)));
    FirmwareCrcs crcs;
    ASSERT_TRUE(file.ComputeCrcs(&crcs));
    EXPECT_FALSE(crcs.mainStored);
    EXPECT_TRUE(crcs.MainOk());
    EXPECT_EQ(crcs.MainReference(), Crc16Xmodem(bytes.data(), bytes.size()));
}

TEST(FirmwareFile, AMissingFileDoesNotOpen) {
    CFirmwareFile file;
    EXPECT_FALSE(file.Open("/nonexistent/HYDREL_337.bin"));
    // A directory fails to open just as a missing path does.
    EXPECT_FALSE(file.Open(std::filesystem::temp_directory_path()));
}

}  // namespace
}  // namespace hydrel::link
