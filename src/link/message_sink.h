#pragma once
// Window messages from the link to the main window, which relays them to the document. The
// acquisition thread posts (never waits for the receiver); the communication log line is sent
// from the thread that runs the command sequence. The desktop program delivers them on its
// window thread; the command-line tool and the tests take them from a thread-safe queue.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace hydrel::link {

// Message numbers, fixed: the receivers are keyed by them.
inline constexpr std::uint32_t kWmLinkResume = 1026;  // reconnect and restart online collection
inline constexpr std::uint32_t kWmAuxData = 1034;     // a record of an auxiliary device
inline constexpr std::uint32_t kWmLinkError = 1054;   // a link error to show with the time
inline constexpr std::uint32_t kWmDataRecord = 1055;  // a record was taken
inline constexpr std::uint32_t kWmCommLog = 1056;     // a line for the communication log

// lParam of kWmLinkError.
inline constexpr std::int64_t kLinkErrorChecksum = 1;
inline constexpr std::int64_t kLinkErrorOverflow = 2;
// wParam of kWmDataRecord when a wave burst is complete.
inline constexpr std::uint64_t kWaveBurstComplete = 52;

struct WindowMessage {
    std::uint32_t id = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
    // The text a message carries (the log line of kWmCommLog); empty otherwise.
    std::string text;

    bool operator==(const WindowMessage&) const = default;
};

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Queues the message for the receiver and returns at once; callable from any thread.
    virtual void Post(WindowMessage message) = 0;
    // Delivers the message before returning where the receiver lives on the calling thread
    // (the command sequence's own thread); a queue implementation queues it.
    virtual void Send(WindowMessage message) = 0;
};

// A thread-safe queue of messages, in the order they were posted or sent.
class QueuedMessageSink final : public MessageSink {
public:
    void Post(WindowMessage message) override;
    void Send(WindowMessage message) override;

    // The oldest message, or none when the queue is empty.
    std::optional<WindowMessage> TryTake();
    // The oldest message, waiting up to `timeout` for one.
    std::optional<WindowMessage> Take(std::chrono::milliseconds timeout);
    // Every message queued so far, oldest first; the queue is empty afterwards.
    std::vector<WindowMessage> TakeAll();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<WindowMessage> queue_;
};

}  // namespace hydrel::link
