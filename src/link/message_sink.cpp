/*
 * Keeps window messages in a mutex-guarded deque so that the command-line tool or a test can take
 * what the link delivered, oldest first. Post and Send both append, and Take waits on a condition
 * variable that each append signals.
 */
#include "link/message_sink.h"

#include <utility>

namespace hydrel::link {

void QueuedMessageSink::Post(WindowMessage message) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
    }
    arrived_.notify_one();
}

void QueuedMessageSink::Send(WindowMessage message) { Post(std::move(message)); }

std::optional<WindowMessage> QueuedMessageSink::TryTake() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    WindowMessage message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

std::optional<WindowMessage> QueuedMessageSink::Take(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate is checked again after every wake, so a spurious wake-up is ignored and a
    // message queued before the wait began is taken at once.
    if (!arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) return std::nullopt;
    WindowMessage message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

std::vector<WindowMessage> QueuedMessageSink::TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<WindowMessage> all(std::make_move_iterator(queue_.begin()),
                                   std::make_move_iterator(queue_.end()));
    queue_.clear();
    return all;
}

std::size_t QueuedMessageSink::Size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace hydrel::link
