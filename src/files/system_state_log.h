#pragma once
// The system state log (.ssl) of a conversion: the error and status words of every velocity and
// sensor record are watched, and each change worth the user's attention becomes one line:
// instrument failures, orientation changes, tilt out of range, unusual wake-up causes and a low
// battery. At the end of the run it says whether errors or suspicious events were found.
//
// The log writes no file itself: every call appends finished text (CR LF line ends, C numeric
// formats) to the caller's buffer, which the conversion writes out in large blocks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/instrument_type.h"
#include "data/system_time.h"

namespace hydrel {

// The codes of one record as the log reads them.
struct StateLogEntry {
    CSystemTime time;           // record clock, milliseconds included where the record has them
    std::uint16_t error = 0;    // error word (16 bits; byte records give the byte)
    std::uint8_t status = 0;    // status byte
    std::uint16_t battery = 0;  // battery voltage in tenths of a volt
};

// The message shown after an interactive conversion when the log found something.
inline constexpr std::string_view kStateLogEventsMessage =
    "Errors or suspicious events found.\rPlease check the system state (.ssl) file.";

class CSystemStateLog {
public:
    explicit CSystemStateLog(InstrumentType type = InstrumentType::Hydrel) : type_(type) {}

    // The Microla keeps no state log.
    static bool Supported(InstrumentType type) { return type != InstrumentType::Microla; }

    // The codes of a record the log watches; nullopt for other identifiers and for records too
    // short for their layout. 0x2A and 0x2B carry the milliseconds in their sub-second word.
    static std::optional<StateLogEntry> DecodeRecord(const std::uint8_t* record,
                                                     std::size_t length);

    // Starts a log: appends the header line, whose first column is as wide as the text form of
    // `now` (the locale decides the date's width), and resets the state.
    void Open(const CSystemTime& now, std::string& out);
    // The same at the computer's current time.
    void Open(std::string& out);

    // Logs one record (raw bytes, identifier at offset 1). Records the log does not watch,
    // records without a real time and records after `spanEnd` (when valid) log nothing.
    void LogRecord(const std::uint8_t* record, std::size_t length, OleDate spanEnd,
                   std::string& out);
    // The same for codes already taken from a record.
    void Log(const StateLogEntry& entry, OleDate spanEnd, std::string& out);

    // Ends the log: appends the "Last measurement" line when a record was logged. Returns true
    // when errors or suspicious events were found; an interactive conversion then shows
    // kStateLogEventsMessage.
    bool Close(std::string& out);

    bool EventsFound() const { return events_found_; }
    bool FirstSeen() const { return first_seen_; }

private:
    void Reset();
    void WriteLine(const std::string& prefix, std::string_view level, std::string_view text,
                   std::string& out) const;

    InstrumentType type_;
    bool events_found_ = false;
    bool first_seen_ = false;
    bool rtc_alarm_seen_ = false;
    std::uint8_t previous_wakeup_ = 0;
    std::uint16_t previous_error_ = 0;
    std::uint8_t previous_status_ = 0;
    std::uint8_t first_status_ = 0;
    StateLogEntry last_{};
};

}  // namespace hydrel
