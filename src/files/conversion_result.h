#pragma once
// What one conversion run counted: the header file describes the run with these values and the
// converted-files list shows the time span and the checksum errors.

#include <cstdint>
#include <string>
#include <vector>

#include "data/system_time.h"

namespace hydrel {

// Told after a run whose file held no valid data record (after the file name).
inline constexpr const char* kNoRecordsMessage = "\rNo valid data records found.";

struct ConversionCounters {
    int velocityRecords = 0;         // 0x01, 0x70, 0x81 lines and velocimeter samples
    int diagnosticsRecords = 0;      // 0x80 lines
    int sensorRecords = 0;           // sensor lines (0x02, 0x11, profile sensor parts)
    int profileRecords = 0;          // profile records 0x20-0x2B converted
    int waveRecords = 0;             // wave data records 0x30, 0x36, 0x39
    int badDataCount = 0;            // damaged stretches skipped by the reader
    int checksumErrors = 0;          // records that failed their checksum (all kinds but 0x11)
    int velocityChecksumErrors = 0;  // of them: velocimeter velocity records 0x10
    int systemDataErrors = 0;        // velocimeter system records 0x11 that failed their checksum
    int dataGaps = 0;                // velocimeter ensemble counter gaps
    int burstCount = 0;              // burst headers seen (0x06, 0x12, 0x31, 0x2A sub-record)
    OleDate firstConverted;          // time of the first converted record
    OleDate lastConverted;           // time of the last converted record
    bool orientationDown = false;    // status bit 0 of the last velocity record
    bool headerOnly = false;         // only the header was selected: no data record was read
    // The state log found errors or suspicious events: the person converting is told to check
    // the .ssl file (kStateLogEventsMessage).
    bool stateLogEvents = false;
    // The file holds a configuration but no valid data record: the header and the state log
    // were written all the same, and the person converting is told (kNoRecordsMessage).
    bool noRecordFound = false;
    // Bytes at the end of the file that start a record it does not complete.
    std::uint64_t incompleteTailBytes = 0;
    std::string dataFilePath;          // the converted data file
    std::vector<std::string> outputs;  // final paths of the files the run produced
};

}  // namespace hydrel
