/*
 * Implements OutputFile's two modes. Create opens a fresh temporary name exclusively and, for
 * OnSignal::kRemove, registers it with the temporary registry; OpenInPlace writes the target
 * directly. Write, Sync and Close act on the descriptor and record the errno of any failure in
 * error_ through Fail. Commit renames a pending temporary onto the target, Discard unlinks it and
 * Keep leaves it. Each of the three ends in Release, which unregisters the ticket and clears
 * pending_, so the destructor's later Discard removes nothing.
 */
#include "platform/output_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>

namespace hydrel::platform {
namespace {

constexpr mode_t kCreateMode = 0644;
// Tries of a random temporary name before the folder is taken to be unusable.
constexpr int kNameAttempts = 32;
constexpr std::size_t kTagLength = 6;
constexpr std::string_view kTagCharacters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string RandomTag() {
    // One generator per thread, seeded once, so concurrent Create calls need no lock.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kTagCharacters.size() - 1);
    std::string tag(kTagLength, 'x');
    for (char& c : tag) c = kTagCharacters[pick(generator)];
    return tag;
}

// Holds back the termination signals in this thread while a file is created and registered,
// so that a signal never finds a temporary file that is not yet known to the registry.
class TerminationSignalsHeld {
public:
    TerminationSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~TerminationSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    TerminationSignalsHeld(const TerminationSignalsHeld&) = delete;
    TerminationSignalsHeld& operator=(const TerminationSignalsHeld&) = delete;

private:
    // The mask from before construction, restored whole so that signals the caller already held
    // stay held.
    sigset_t previous_{};
};

}  // namespace

OutputFile::~OutputFile() { Discard(); }

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this == &other) return *this;
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    // fd_, pending_ and the ticket are taken from the source so its destructor cannot close,
    // unlink or unregister what this object now owns. inPlace_ and error_ own nothing and are
    // simply copied.
    inPlace_ = other.inPlace_;
    pending_ = std::exchange(other.pending_, false);
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    ticket_ = std::exchange(other.ticket_, kNoTemporaryTicket);
    error_ = other.error_;
    return *this;
}

bool OutputFile::Fail(int error) {
    error_ = error;
    return false;
}

std::string OutputFile::Reason() const { return std::strerror(error_ != 0 ? error_ : EIO); }

bool OutputFile::Create(const std::filesystem::path& target, std::string_view suffix,
                        OnSignal onSignal) {
    Discard();
    target_ = target;
    inPlace_ = false;
    error_ = 0;
    // Held from before the first open until the ticket is registered, across all retries.
    const TerminationSignalsHeld held;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::filesystem::path candidate = target;
        // The first try is the plain name, such as report.csv.part. Later tries insert a tag, such
        // as report.csv.aB3x9Q.part.
        if (attempt > 0) candidate += "." + RandomTag();
        candidate += suffix;
        // O_EXCL refuses any existing name, a link included, so nothing else is written through.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     kCreateMode);
        // Only a taken name is retried; any other error ends Create at once.
        if (fd_ < 0 && errno == EEXIST) continue;
        if (fd_ < 0) return Fail(errno);
        temporary_ = candidate;
        pending_ = true;
        if (onSignal == OnSignal::kRemove) {
            std::error_code ignored;
            // Registered as an absolute path, so a later change of working directory does not
            // redirect the removal.
            ticket_ = RegisterTemporary(std::filesystem::absolute(candidate, ignored).string());
        }
        return true;
    }
    return Fail(EEXIST);
}

bool OutputFile::OpenInPlace(const std::filesystem::path& target, bool append) {
    Discard();
    target_ = target;
    inPlace_ = true;
    error_ = 0;
    fd_ = ::open(target.c_str(),
                 O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC),
                 kCreateMode);
    // In-place files never set pending_, so Commit renames nothing and Discard removes nothing for
    // them.
    return fd_ >= 0 || Fail(errno);
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (fd_ < 0) return Fail(EBADF);
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(errno);
        if (n == 0) return Fail(ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::Sync() {
    if (fd_ < 0) return Fail(EBADF);
    return ::fsync(fd_) == 0 || Fail(errno);
}

bool OutputFile::Close() {
    if (fd_ < 0) return true;
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 || Fail(errno);
}

bool OutputFile::Commit() {
    bool ok = Close();
    // A close failure skips the rename. Either failure then goes through Discard, which removes
    // the temporary, and error_ keeps the first failure because Discard does not touch it.
    if (ok && pending_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) ok = Fail(errno);
    if (!ok) {
        Discard();
        return false;
    }
    Release();
    return true;
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    // Only a pending temporary is unlinked; the target itself is never removed here.
    if (pending_) ::unlink(temporary_.c_str());
    Release();
}

void OutputFile::Keep() {
    Close();
    Release();
}

void OutputFile::Release() {
    // Unregistered only now: a signal in between removes a file that is gone already.
    UnregisterTemporary(std::exchange(ticket_, kNoTemporaryTicket));
    pending_ = false;
}

}  // namespace hydrel::platform
