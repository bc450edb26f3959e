/*
 * Records commands in memory and, optionally, in a file, with one mutex guarding both. Add formats
 * the line, writes and flushes it to the file when one is open, and keeps the newest kKeptLines
 * lines and commands in two parallel deques that are trimmed together.
 */
#include "sim/command_log.h"

#include <cinttypes>

namespace hydrel::sim {

CommandLog::~CommandLog() {
    if (file_) std::fclose(file_);
}

bool CommandLog::OpenFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void CommandLog::Add(std::int64_t timeMs, int mode, const std::string& command,
                     const std::string& answer) {
    char time[32];
    // The milliseconds print as seconds with three decimals: 12345 becomes "12.345".
    std::snprintf(time, sizeof time, "%" PRId64 ".%03d", timeMs / 1000,
                  static_cast<int>(timeMs % 1000));
    std::string line =
        std::string(time) + '\t' + std::to_string(mode) + '\t' + command + '\t' + answer;
    // The line is built before the lock is taken, so the lock covers only the file write and the
    // deques.
    std::lock_guard lock(mutex_);
    if (file_) {
        std::fprintf(file_, "%s\n", line.c_str());
        std::fflush(file_);
    }
    lines_.push_back(std::move(line));
    commands_.push_back(command);
    // Both deques lose their oldest entry together, so Commands stays aligned with Lines.
    if (lines_.size() > kKeptLines) {
        lines_.pop_front();
        commands_.pop_front();
    }
}

std::vector<std::string> CommandLog::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

std::vector<std::string> CommandLog::Commands() const {
    std::lock_guard lock(mutex_);
    return {commands_.begin(), commands_.end()};
}

}  // namespace hydrel::sim
