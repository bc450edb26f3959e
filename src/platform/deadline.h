#pragma once
// A point in time by which a wait must end, or none at all.

#include <chrono>
#include <cstdint>

namespace hydrel::platform {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    static Deadline Never() { return Deadline(); }
    static Deadline After(std::chrono::milliseconds span) { return Deadline(Clock::now() + span); }
    static Deadline At(Clock::time_point when) { return Deadline(when); }

    bool IsNever() const { return never_; }
    bool Passed() const { return !never_ && Clock::now() >= when_; }
    Clock::time_point When() const { return when_; }

    // The earlier of the two; Never() is later than any point.
    Deadline EarlierOf(const Deadline& other) const {
        if (never_) return other;
        if (other.never_) return *this;
        return when_ <= other.when_ ? *this : other;
    }

    // Milliseconds left in the form poll() takes: -1 for no limit, and rounded up so that a
    // wait never ends before the deadline.
    int PollTimeoutMs() const;

private:
    Deadline() = default;
    explicit Deadline(Clock::time_point when) : never_(false), when_(when) {}

    bool never_ = true;
    Clock::time_point when_{};
};

}  // namespace hydrel::platform
