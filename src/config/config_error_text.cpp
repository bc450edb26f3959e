/*
 * Turns an instrument configuration error code into display text. The code is cut to a signed
 * 16-bit word and looked up by binary search in a compile-time table sorted by code. The table's
 * text, or the unknown-code text plus an optional string-table entry, is appended to a "\r[code] "
 * prefix. Static checks hold the table's size and order, which the lookup depends on.
 */
#include "config/config_error_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "config/string_table.h"

namespace hydrel {
namespace {

// One table row pairs a firmware code with its message. The string_view refers to a literal, so
// the whole table stays constexpr.
struct KnownCode {
    std::int16_t code;
    std::string_view text;
};

// The instrument firmware's configuration error codes, sorted by code.
constexpr KnownCode kKnownCodes[] = {
    {1, "Invalid frequency in head file."},
    {2, "Duty cycle too large."},
    {3, "Processing time too small."},
    {4, "Invalid transmit pulse length."},
    {5, "Invalid blanking parameter."},
    {6, "Invalid value lag 1."},
    {7, "Invalid value lag 2."},
    {8, "Invalid value receive parameter."},
    {9, "Invalid cell size."},
    {10, "Profiling range too large."},
    {11, "Profiling range larger than lag 1."},
    {12, "Repetition rate too high for configuration."},
    {13, "Invalid pulse pair repetition rate."},
    {14, "Invalid sampling rate."},
    {15, "Compass does not support configured sampling rate."},
    {16, "Invalid number of pings."},
    {17, "Maximum number of cells exceeded."},
    {18, "Invalid average interval."},
    {19, "Invalid measurement interval."},
    {20, "ENU selected without installed compass."},
    {21, "Burst interval too small."},
    {22, "Measurement not allowed for configured high baud rate."},
    {23, "Overflow condition lag 1, reduce average interval."},
    {24, "Overflow condition lag 2, reduce average interval."},
    {31, "Inductive modem is not supported\rtogether with raw magnetometer data."},
    {32, "Serial CT sensor not possible\rwhen serial output is enabled."},
    {40, "Hardware does not support Z-cell."},
    {41, "Firmware does not support Z-cell."},
    {100, "Invalid station structure length."},
    {101, "Invalid user configuration."},
    {102, "Incomplete station configuration."},
    {103, "IMM modem busy or not present."},
    {104, "Online data only supported in wave processing version when Marbix is used."},
    {110, "AI must be minimum 58 seconds when Hydrolab is enabled."},
    {111, "MI must be at least 2 seconds larger than AI when Hydrolab is enabled."},
    {120, "SD card not ready."},
    {121, "SD card not inserted."},
    {122, "SD card write protected."},
    {123, "SD card syslog creation failure."},
    {124, "Error setting file name."},
    {125, "Wave parameters could not be set in MarBix."},
    {126, "Wave processing could not be initialized in MarBix."},
    {127, "Attempt to create an existing file for writing."},
    {128, "File was not correctly created."},
    {129, "Write error on opening file."},
    {130, "Failed to enable log mode."},
    {131, "Marbix must be present to use online data format with wave processed output."},
    {132, "Marbix is in firmware upgrade mode."},
    {133, "Marbix communication problem."},
    {134, "Not SD-HC card."},
    {135, "Wave measurement not enabled but wave processing is configured."},
    {136, "Could not erase all files on SD card."},
    {137, "Syslog could not be created on SD card."},
    {138,
     "Marbix communication problem when reading production configuration.\n"
     "Press Connect to restore communication."},
    {139, "Maximum number of files on recorder exceeded."},
    {140, "Marbix communication problem when reading status register."},
    {141, "Marbix communication problem when reading number of files."},
    {142, "Marbix communication problem when opening file."},
    {143, "Marbix communication problem when reading firmware version."},
    {144, "Marbix communication problem when creating syslog file."},
    {145, "Marbix communication problem when trying to erase SD card."},
    {146, "At least 9600 baud when using Marbix."},
    {147, "Baud rate too low."},
    {200, "Invalid head number."},
    {201, "32 kHz clock not present."},
    {202, "Warning 32 kHz duty cycle."},
    {203, "Invalid 32 kHz clock period."},
    {204, "Invalid checksum in head file."},
    {400, "IMU sensor configured but no sensor present."},
    {401, "Start on sync not allowed when IMU sensor configured."},
    {402, "Invalid IMU data format.Only dAng dVel Orient is supported."},
};

// Fixes the row count at 71, so adding or removing a code without updating this number stops the
// build.
static_assert(std::size(kKnownCodes) == 71);
// The lower_bound in ConfigErrorText needs ascending codes. An unsorted table is therefore a
// compile error, not a silent lookup miss.
static_assert(std::is_sorted(std::begin(kKnownCodes), std::end(kKnownCodes),
                             [](const KnownCode& a, const KnownCode& b) {
                                 return a.code < b.code;
                             }),
              "configuration error codes must stay sorted");

// Text for codes not in the table; the header promises this exact spelling to callers.
constexpr std::string_view kUnknownCodeText = "Unkown error.";

}  // namespace

std::string ConfigErrorText(int code, int fallback_id) {
    // Going through uint16_t keeps only the low 16 bits and reads them as signed. For example,
    // 0x1FFFF becomes 0xFFFF and then -1, while 65536 becomes 0 and yields empty text.
    const auto word = static_cast<std::int16_t>(static_cast<std::uint16_t>(code));
    // Zero means no error, so there is neither prefix nor text.
    if (word == 0) return {};
    char prefix[16];
    // Sixteen bytes hold "\r[", up to six characters for -32768, "] " and the terminator, so the
    // prefix is never truncated.
    std::snprintf(prefix, sizeof prefix, "\r[%d] ", word);
    std::string text = prefix;
    // lower_bound gives the first row whose code is not below the word. It is a match only if that
    // row's code equals the word, which the next test checks.
    const auto* known =
        std::lower_bound(std::begin(kKnownCodes), std::end(kKnownCodes), word,
                         [](const KnownCode& k, std::int16_t wanted) { return k.code < wanted; });
    // The end iterator (any code above 402) or a larger code means unknown. For example, 25 lands
    // on the row for 31.
    if (known != std::end(kKnownCodes) && known->code == word) {
        text += known->text;
        return text;
    }
    text += kUnknownCodeText;
    // The string-table entry follows the unknown text directly, with no separator.
    if (fallback_id != 0) text += StringTableText(fallback_id);
    return text;
}

}  // namespace hydrel
