/*
 * Implements the in-process cable. Both ends share one LoopbackLine guarded by a single mutex;
 * each end indexes its own LoopbackSide with side_ and the peer's with 1 - side_. Writes append to
 * the peer's received queue up to the line capacity, and reads drain the end's own queue. Every
 * change that can satisfy a waiter notifies the shared condition variable. Break state is stored
 * on the receiving side, while DTR, RTS and settings are stored on the sending side, and the Peer
 * accessors read across.
 */
#include "platform/loopback_stream.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace hydrel::platform {

// What each end has done to the line, and the bytes waiting for it.
struct LoopbackSide {
    // Set by OpenDevice. While this is false, bytes the other end writes are dropped.
    bool open = false;
    // Bytes the other end wrote, waiting for this end's ReadSome. Kept at or below
    // LoopbackLine::capacity by WriteSome.
    std::deque<std::uint8_t> received;
    LineSettings applied;
    bool dtr = false;
    bool rts = false;
    bool breakIn = false;      // the other end holds the break
    std::uint64_t breaks = 0;  // breaks the other end has begun
};

struct LoopbackLine {
    explicit LoopbackLine(std::size_t bytes) : capacity(bytes) {}

    std::mutex mutex;
    std::condition_variable changed;  // notified on every change of either side
    // Per-end queue limit, at least 1 because MakeLoopbackPair raises 0 to 1. This lets a writer
    // to an open, drained peer always make progress.
    const std::size_t capacity;
    std::array<LoopbackSide, 2> sides;
};

namespace {

// Waits on `changed` until `ready` holds. A deadline of never waits without limit and reports
// true. Otherwise the result is the predicate's value when the wait ends, so readiness at the
// moment of the time-out still counts as ready.
template <typename Ready>
bool WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
               const Deadline& deadline, Ready ready) {
    if (deadline.IsNever()) {
        changed.wait(lock, ready);
        return true;
    }
    return changed.wait_until(lock, deadline.When(), ready);
}

}  // namespace

LoopbackEnds MakeLoopbackPair(std::size_t capacity) {
    // Both ends hold the line, so it lives until the last end is destroyed and either end may
    // outlive the other.
    auto line = std::make_shared<LoopbackLine>(std::max<std::size_t>(capacity, 1));
    LoopbackEnds ends;
    // Uses new rather than make_unique because the constructor is private and only this friend may
    // call it.
    ends.host.reset(new LoopbackEnd(line, 0));
    ends.device.reset(new LoopbackEnd(line, 1));
    return ends;
}

LoopbackEnd::LoopbackEnd(std::shared_ptr<LoopbackLine> line, int side)
    : line_(std::move(line)), side_(side) {}

LoopbackEnd::~LoopbackEnd() { Close(); }

LineSettings LoopbackEnd::PeerLineSettings() const {
    std::lock_guard lock(line_->mutex);
    return line_->sides[1 - side_].applied;
}

bool LoopbackEnd::PeerOpen() const {
    std::lock_guard lock(line_->mutex);
    return line_->sides[1 - side_].open;
}

bool LoopbackEnd::PeerDtr() const {
    std::lock_guard lock(line_->mutex);
    return line_->sides[1 - side_].dtr;
}

bool LoopbackEnd::PeerRts() const {
    std::lock_guard lock(line_->mutex);
    return line_->sides[1 - side_].rts;
}

bool LoopbackEnd::BreakActive() const {
    std::lock_guard lock(line_->mutex);
    return line_->sides[side_].breakIn;
}

std::uint64_t LoopbackEnd::BreaksReceived() const {
    std::lock_guard lock(line_->mutex);
    return line_->sides[side_].breaks;
}

std::uint32_t LoopbackEnd::OpenDevice(const std::string&) {
    {
        std::lock_guard lock(line_->mutex);
        LoopbackSide& me = line_->sides[side_];
        me.open = true;
        me.received.clear();  // what came while closed was heard by nobody
    }
    line_->changed.notify_all();
    return 0;
}

bool LoopbackEnd::CloseDevice() {
    {
        std::lock_guard lock(line_->mutex);
        LoopbackSide& me = line_->sides[side_];
        me.open = false;
        me.received.clear();
        me.dtr = false;
        me.rts = false;
        // Closing lifts any break this end was holding on the peer and drops DTR and RTS, as an
        // unplugged cable would.
        line_->sides[1 - side_].breakIn = false;
    }
    line_->changed.notify_all();
    return true;
}

bool LoopbackEnd::DeviceOpen() const {
    std::lock_guard lock(line_->mutex);
    return line_->sides[side_].open;
}

bool LoopbackEnd::ApplyLineSettings(const LineSettings& settings) {
    std::lock_guard lock(line_->mutex);
    line_->sides[side_].applied = settings;
    return true;
}

long LoopbackEnd::ReadSome(void* buffer, std::size_t count) {
    std::size_t taken = 0;
    {
        std::lock_guard lock(line_->mutex);
        std::deque<std::uint8_t>& queue = line_->sides[side_].received;
        // Never blocks: returns 0 when the queue is empty. For example, with 10 bytes queued and
        // count 4, it takes the first 4 and leaves 6.
        taken = std::min(count, queue.size());
        std::copy_n(queue.begin(), taken, static_cast<std::uint8_t*>(buffer));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    if (taken > 0) line_->changed.notify_all();  // room for a waiting writer
    return static_cast<long>(taken);
}

long LoopbackEnd::WriteSome(const void* buffer, std::size_t count) {
    std::size_t put = 0;
    {
        std::lock_guard lock(line_->mutex);
        LoopbackSide& peer = line_->sides[1 - side_];
        // Bytes sent to a closed end leave all the same; nobody hears them.
        if (!peer.open) return static_cast<long>(count);
        // Room is capacity minus what the peer holds, floored at zero. For example, capacity 8
        // with 6 queued accepts 2 of a 5-byte write and returns 2, leaving the caller to wait and
        // retry the rest.
        put = std::min(count, line_->capacity - std::min(line_->capacity, peer.received.size()));
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        peer.received.insert(peer.received.end(), bytes, bytes + put);
    }
    if (put > 0) line_->changed.notify_all();
    return static_cast<long>(put);
}

TimedStream::WaitResult LoopbackEnd::WaitReadable(const Deadline& deadline,
                                                  const WakeTicket& ticket) {
    std::unique_lock lock(line_->mutex);
    const LoopbackSide& me = line_->sides[side_];
    // Counting breaks, rather than testing breakIn, lets a break that begins during the wait end
    // it, even if it is cleared before the waiter wakes.
    const std::uint64_t breaksBefore = me.breaks;
    const bool ready = WaitUntil(line_->changed, lock, deadline, [&] {
        return ticket.Fired() || !me.received.empty() || me.breaks != breaksBefore;
    });
    // A fired ticket takes precedence over data or deadline, so the caller can tell a deliberate
    // wake apart.
    if (ticket.Fired()) return WaitResult::kWoken;
    return ready ? WaitResult::kReady : WaitResult::kTimedOut;
}

TimedStream::WaitResult LoopbackEnd::WaitWritable(const Deadline& deadline,
                                                  const WakeTicket& ticket) {
    std::unique_lock lock(line_->mutex);
    const LoopbackSide& peer = line_->sides[1 - side_];
    const bool ready = WaitUntil(line_->changed, lock, deadline, [&] {
        // A closed peer counts as writable because WriteSome then accepts and drops every byte at
        // once.
        return ticket.Fired() || !peer.open || peer.received.size() < line_->capacity;
    });
    if (ticket.Fired()) return WaitResult::kWoken;
    return ready ? WaitResult::kReady : WaitResult::kTimedOut;
}

bool LoopbackEnd::QueuedInput(std::size_t* count) {
    std::lock_guard lock(line_->mutex);
    *count = line_->sides[side_].received.size();
    return true;
}

bool LoopbackEnd::PendingOutput(std::size_t* count) {
    *count = 0;  // written bytes are in the other end's queue at once
    return true;
}

bool LoopbackEnd::DiscardInput() {
    {
        std::lock_guard lock(line_->mutex);
        line_->sides[side_].received.clear();
    }
    line_->changed.notify_all();
    return true;
}

bool LoopbackEnd::SetBreakState(bool on) {
    {
        std::lock_guard lock(line_->mutex);
        LoopbackSide& peer = line_->sides[1 - side_];
        // Only the off-to-on edge counts, so repeating SetBreakState(true) does not inflate
        // BreaksReceived.
        if (on && !peer.breakIn) ++peer.breaks;
        peer.breakIn = on;
    }
    line_->changed.notify_all();
    return true;
}

bool LoopbackEnd::SetModemLine(ModemLine line, bool on) {
    std::lock_guard lock(line_->mutex);
    LoopbackSide& me = line_->sides[side_];
    (line == ModemLine::kDtr ? me.dtr : me.rts) = on;
    return true;
}

void LoopbackEnd::SignalWake() {
    // Taking the lock orders the wake after any predicate check in progress, so that no
    // waiter misses it.
    { std::lock_guard lock(line_->mutex); }
    line_->changed.notify_all();
}

}  // namespace hydrel::platform
