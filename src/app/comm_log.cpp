/*
 * CommLog holds one C stream on a file opened for appending, which Open creates when it is absent.
 * Append writes and flushes each text, and Close and the destructor release the stream.
 * StampedLogLine builds the lines that are written to it.
 */
#include "app/comm_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace hydrel::app {
namespace {

constexpr mode_t kCreateMode = 0644;

}  // namespace

CommLog::~CommLog() { Close(); }

std::string CommLog::FileName(int settingsIndex) {
    // Index 3 gives "Comm03.log" and 12 gives "Comm12.log".
    if (settingsIndex < 1) return "Comm.Log";
    char name[32];
    std::snprintf(name, sizeof name, "Comm%2.2d.log", settingsIndex);
    return name;
}

bool CommLog::Open(const std::filesystem::path& path) {
    // A second Open with another path keeps the first file.
    if (file_) return true;
    // Never through a link: the log is appended to whatever the name points at.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, kCreateMode);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "ab");
    if (!file_) {
        ::close(fd);
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) std::fputc('\n', file_);
    return true;
}

void CommLog::Append(std::string_view text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

void CommLog::Close() {
    // Resetting file_ makes a second Close, or the destructor after Close, do nothing.
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::string StampedLogLine(std::string_view text, std::string_view stamp) {
    std::string body(text);
    if (!body.empty() && body.front() != '\r') std::replace(body.begin(), body.end(), '\r', ' ');
    return std::string(stamp) + " - " + body + "\r\n";
}

}  // namespace hydrel::app
