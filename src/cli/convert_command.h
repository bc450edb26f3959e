#pragma once
// hydrel-cli commands over recorded data files: convert, info, repair, truncate and merge.

#include <map>
#include <span>
#include <string>

#include "cli/command.h"
#include "data/system_time.h"
#include "files/ts_file.h"

namespace hydrel::cli {

int ConvertCommand(std::span<const std::string> args, Streams& io);
int InfoCommand(std::span<const std::string> args, Streams& io);
int RepairCommand(std::span<const std::string> args, Streams& io);
int TruncateCommand(std::span<const std::string> args, Streams& io);
int MergeCommand(std::span<const std::string> args, Streams& io);

// The program's texts break lines with "\r"; printed, each becomes a line of its own.
std::string FileTextLines(const std::string& text);
// "YYYY-MM-DD HH:MM:SS", or `none` for an invalid date.
std::string FileTimeText(OleDate date, const char* none);

// The records the reader accepts in an open file, by identifier.
using RecordCounts = std::map<int, long>;
RecordCounts CountRecords(CTsFile& file);
// Neither a configuration record nor a valid record: whatever the file is, it is no data file
// of an instrument, and the defaults that stand in for a missing configuration would only
// dress it up as one.
bool HoldsNothing(CTsFile& file, const RecordCounts& counts);
// What is said of such a file, after its name.
inline constexpr const char* kNotADataFile =
    ": not a data file: no configuration and no valid record";

}  // namespace hydrel::cli
