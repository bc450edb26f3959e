/*
 * Checks ConfigErrorText, which turns an instrument's configuration error code and a fallback
 * string id into a message, and StringTableText, which holds the fallback texts. The cases show
 * the code read as a signed 16-bit value and written as "\r[code] ", then its own text or "Unkown
 * error.". The fallback's text is appended only after that unknown-code text. A code whose low 16
 * bits are zero gives an empty string whatever the fallback.
 */
#include "config/config_error_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "config/string_table.h"

namespace hydrel {
namespace {

// One case: the code as passed, a fallback string id (0 for none) and the exact text expected.
struct ErrorCase {
    int code;
    int fallback;
    const char* text;
};

TEST(ConfigErrorText, ComposesPrefixTextAndFallback) {
    // Worked wraps: 0xFFFF and -1 both read as -1, 0x8000 as -32768, and 0x10001 keeps only its
    // low bits, 1, so it matches code 1's text.
    const ErrorCase cases[] = {
        {0, 0, ""},
        {0, kStrAcknowledgeNotReceived, ""},
        {0x10000, kStrCommandFailed, ""},  // only the low 16 bits count
        {1, 0, "\r[1] Invalid frequency in head file."},
        {1, kStrAcknowledgeNotReceived, "\r[1] Invalid frequency in head file."},
        {31, 0, "\r[31] Inductive modem is not supported\rtogether with raw magnetometer data."},
        {138, 0,
         "\r[138] Marbix communication problem when reading production configuration.\n"
         "Press Connect to restore communication."},
        {402, 0, "\r[402] Invalid IMU data format.Only dAng dVel Orient is supported."},
        {42, kStrAcknowledgeNotReceived, "\r[42] Unkown error.\rAcknowledge not received."},
        {42, 0, "\r[42] Unkown error."},
        {25, kStrCommandFailed, "\r[25] Unkown error.Command failed!"},
        {403, kStrChecksumError, "\r[403] Unkown error.\rChecksum error. "},
        {0xFFFF, 0, "\r[-1] Unkown error."},
        {-1, 0, "\r[-1] Unkown error."},
        {0x8000, 0, "\r[-32768] Unkown error."},
        {0x10001, 0, "\r[1] Invalid frequency in head file."},
        {99, 9999, "\r[99] Unkown error."},  // a fallback the table does not hold adds nothing
        {7, kStrConfigurationMayBeInvalid, "\r[7] Invalid value lag 2."},
        {500, kStrConfigurationMayBeInvalid,
         "\r[500] Unkown error.\r\rThe configuration may be invalid.\rPlease check your "
         "configuration parameters."},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(ConfigErrorText(c.code, c.fallback), c.text) << c.code << " " << c.fallback;
    }
}

TEST(ConfigErrorText, KnowsEveryCodeOfTheTable) {
    const int known[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
                         16,  17,  18,  19,  20,  21,  22,  23,  24,  31,  32,  40,  41,  100, 101,
                         102, 103, 104, 110, 111, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129,
                         130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144,
                         145, 146, 147, 200, 201, 202, 203, 204, 400, 401, 402};
    // Guards the 71 that the final count subtracts.
    ASSERT_EQ(std::size(known), 71u);
    int unknown = 0;
    // The sweep covers 2000 nonzero codes; each known one must have its own text and every other
    // must fall back to "Unkown error.", so 2000 - 71 = 1929 unknown.
    for (int code = -1000; code <= 1000; ++code) {
        if (code == 0) continue;
        const bool isKnown = std::find(std::begin(known), std::end(known), code) != std::end(known);
        const std::string text = ConfigErrorText(code, 0);
        EXPECT_EQ(text.find("Unkown error.") == std::string::npos, isKnown) << code;
        if (!isKnown) ++unknown;
    }
    EXPECT_EQ(unknown, 2000 - 71);
}

TEST(StringTable, HoldsTheFallbackTexts) {
    EXPECT_EQ(StringTableText(2133), "\rAcknowledge not received.");
    EXPECT_EQ(StringTableText(2134), "Command failed!");
    EXPECT_EQ(StringTableText(2140), "\rChecksum error. ");
    EXPECT_EQ(StringTableText(2305),
              "\r\rThe configuration may be invalid.\rPlease check your configuration "
              "parameters.");
    // Ids without an entry, such as 0 and 1, give an empty text.
    EXPECT_EQ(StringTableText(0), "");
    EXPECT_EQ(StringTableText(1), "");
}

}  // namespace
}  // namespace hydrel
