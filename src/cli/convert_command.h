#pragma once
// hydrel-cli commands over recorded data files: convert, info, repair, truncate and merge.

#include <span>
#include <string>

#include "cli/command.h"
#include "data/system_time.h"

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

}  // namespace hydrel::cli
