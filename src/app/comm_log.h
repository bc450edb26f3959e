#pragma once
// The communication log: lines the link reports about its conversation with the instrument,
// appended to "Comm.Log" (or "CommNN.log" for a numbered settings set) in the user's data
// folder. The file is opened on first use, never through a symbolic link, and keeps what
// earlier sessions wrote.

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace hydrel::app {

class CommLog {
public:
    CommLog() = default;
    ~CommLog();
    CommLog(const CommLog&) = delete;
    CommLog& operator=(const CommLog&) = delete;

    // "Comm.Log", or "Comm%2.2d.log" for a settings index of 1 or more.
    static std::string FileName(int settingsIndex);

    // Opens `path` when not open yet (a single LF first when it has content); false when it
    // cannot be opened.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return file_ != nullptr; }
    void Append(std::string_view text);
    void Close();

private:
    std::FILE* file_ = nullptr;
};

// A line of the log with time stamp: carriage returns become blanks (unless the text begins
// with one), then `stamp` + " - " + text + CR LF.
std::string StampedLogLine(std::string_view text, std::string_view stamp);

}  // namespace hydrel::app
