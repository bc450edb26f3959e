/*
 * Maps message numbers to fixed English texts. The entries are a constant array sorted by number,
 * a compile-time check keeps that order, and StringTableText finds a number by binary search. The
 * texts use carriage returns as line breaks, and some hold printf-style conversions such as %d or
 * %4.4x.
 */
#include "config/string_table.h"

#include <algorithm>
#include <iterator>

namespace hydrel {
namespace {

// One table row: a message number and its text. The text views a string literal and so lives for
// the whole program.
struct Entry {
    int id;
    std::string_view text;
};

// Sorted by number.
constexpr Entry kEntries[] = {
    {2132, "Break failed!"},
    {kStrAcknowledgeNotReceived, "\rAcknowledge not received."},
    {kStrCommandFailed, "Command failed!"},
    {2135, "\rUnknown state (%4.4x)."},
    {2136, "\rInstrument not in measurement mode."},
    {2137, "\rInstrument not in command mode."},
    {2138, "\rInstrument not in command or firmware upgrade mode."},
    {2139, "\rInvalid data header."},
    {kStrChecksumError, "\rChecksum error. "},
    {2141, "\rFile not found."},
    {2142, "\rInstrument not in command or measurement mode."},
    {2143, "Auto connection failed."},
    {2144, "Could not get identification string."},
    {2150, "Unable to open port."},
    {2151, "Could not configure port."},
    {2152, "Unable to detect baud rate.\r\rPlease check the serial port configuration."},
    {2181, "\rConfiguration check failed.\rData read back differs."},
    {2182, "\rInvalid or corrupted file."},
    {2185, "Connection cancelled by user."},
    {2186, "Firmware upgrade cancelled by user."},
    {2187, "Data retrieval cancelled by user."},
    {2188, "Unable to enter data acquisition mode!"},
    {2193, "Invalid FAT index."},
    {2194, "Unable to write buffer!"},
    {2195, "Unable to read buffer!"},
    {2196, "Data read failed."},
    {2197, "CRC checksum differs!"},
    {2198, "Recorder data read failed!"},
    {2199, "Could not create temporary file name."},
    {2200, "Could not open temporary file."},
    {2201, "ReadFirmware command timed out."},
    {2202, "\rFile read back differs."},
    {2221,
     "\r\rPlease check the serial port connection.\rReducing the configuration baud rate "
     "and/or\rreducing the serial cable length may solve this problem.\rAlso, avoid reading "
     "from a slow storage medium,\rsuch as a floppy drive."},
    {2222,
     "The instrument head frequency is %d kHz\rbut the configuration is specified for\ra %d kHz "
     "instrument.\r\rPlease check your configuration parameters."},
    {2284, "Checking communication.."},
    {2285, "Firmware file CRC check..."},
    {2286, "Transmitting file..."},
    {2287, "Reading file..."},
    {2288, "Comparing files..."},
    {2289, "Booting new firmware..."},
    {2290, "Formatting recorder..."},
    {2291, "Successful firmware upgrade!"},
    {2292, "Instrument firmware CRC check..."},
    {2302, " already exists.\rDo you want to replace it?"},
    {2303, "Compass installed.\rPlease disable high rate mode."},
    {2304, "No compass installed.\rCannot use ENU coordinates.\r\rCoordinate system set to XYZ."},
    {kStrConfigurationMayBeInvalid,
     "\r\rThe configuration may be invalid.\rPlease check your configuration parameters."},
    {2306, "Connection failed."},
    {2324,
     "Unable to enter data acquisition mode!\r\rThe firmware does not support Distance mode."},
    {2325, "This is not a deep water system.\rPlease upgrade the firmware."},
    {2326, "This is not a deep water system.\rPlease upgrade the sensor head."},
    {2328,
     "The instrument does not support sampling at %d Hz.\rThe sampling rate has been set to %d "
     "Hz."},
    {2329,
     "The instrument does not support\rSUV wave sampling at 2 Hz.\r\rPlease change your "
     "settings."},
    {2333, "The instrument supports sampling at 1 Hz only."},
    {2334, "The instrument configuration is does not match the probe type."},
};

// Fails the build when an entry is out of order, because the binary search in StringTableText
// would then miss numbers. Equal numbers pass this check, and the lookup then returns the first of
// them.
static_assert(std::is_sorted(std::begin(kEntries), std::end(kEntries),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }),
              "string-table entries must stay sorted by number");

}  // namespace

std::string_view StringTableText(int id) {
    // lower_bound gives the first entry whose number is not below the wanted one, so that entry is
    // the match if one exists; 2145, for example, lands on 2150.
    const auto* entry = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                                         [](const Entry& e, int wanted) { return e.id < wanted; });
    // A number past the last entry or in a gap, such as 2145, yields an empty view.
    if (entry == std::end(kEntries) || entry->id != id) return {};
    // The view refers to static storage, so it stays valid after the call returns.
    return entry->text;
}

}  // namespace hydrel
