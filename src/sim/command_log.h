#pragma once
// One line per command the instrument received: time in seconds since the simulator started,
// the mode it was in, the command with its arguments, and what it answered. Tests read it to
// check what the program did and did not send.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace hydrel::sim {

class CommandLog {
public:
    CommandLog() = default;
    ~CommandLog();
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

    // Also writes every line to `path` (created anew); false when it cannot be created.
    bool OpenFile(const std::string& path);

    void Add(std::int64_t timeMs, int mode, const std::string& command, const std::string& answer);

    // The newest lines kept in memory (at most kKeptLines), oldest first.
    std::vector<std::string> Lines() const;
    // Commands only (the third field of each kept line), oldest first.
    std::vector<std::string> Commands() const;

    static constexpr std::size_t kKeptLines = 4096;

private:
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::deque<std::string> lines_;
    std::deque<std::string> commands_;
};

}  // namespace hydrel::sim
