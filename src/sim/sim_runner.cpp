#include "sim/sim_runner.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace hydrel::sim {
namespace {

// Bits per byte on the line: start bit, eight data bits, one stop bit.
constexpr std::int64_t kBitsPerByte = 10;
// Longest time the loop waits for bytes before it runs the instrument's timers again.
constexpr int kIdleWaitMs = 10;
// While answers are queued the loop only glances at the line.
constexpr int kBusyWaitMs = 1;
// Paced output goes out in slices of this many nanoseconds of line time.
constexpr std::int64_t kPaceSliceNs = 20000000;
constexpr std::int64_t kNsPerSecond = 1000000000;
// A busy line makes up at most this much line time lost while the loop was not running.
constexpr std::int64_t kCatchUpNs = 100000000;
constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kUnpacedChunk = 65536;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Line time of `bytes` bytes at `rate` Bd.
std::int64_t LineNs(std::size_t bytes, std::uint32_t rate) {
    return static_cast<std::int64_t>(bytes) * kBitsPerByte * kNsPerSecond /
           std::max<std::uint32_t>(1, rate);
}

}  // namespace

SimRunner::SimRunner(Instrument& instrument, SimTransport& transport, RunnerOptions options)
    : instrument_(instrument), transport_(transport), options_(options) {
    breaksSeen_ = transport_.BreaksReceived();
}

SimRunner::~SimRunner() { Stop(); }

void SimRunner::Start() {
    if (running_.exchange(true)) return;
    thread_ = std::thread([this] {
        while (running_) RunOnce(kIdleWaitMs);
    });
}

void SimRunner::Stop() {
    if (!running_.exchange(false)) return;
    transport_.Wake();
    if (thread_.joinable()) thread_.join();
}

std::uint8_t SimRunner::Garble(std::uint8_t byte) {
    // Framing at the wrong rate smears bits: never the acknowledge, refusal or sync bytes,
    // never a printable command letter.
    std::uint8_t g = static_cast<std::uint8_t>((byte ^ 0x5A) | 0x80);
    if (g == 0xA5) g = 0xA4;
    return g;
}

bool SimRunner::RatesDiffer() const {
    if (!options_.garbleOnBaudMismatch) return false;
    const auto program = transport_.ProgramBaud();
    return program && *program != instrument_.BaudRate();
}

std::size_t SimRunner::LinePace::Budget(std::uint32_t rate, std::size_t maximum) {
    const std::int64_t now = NowNs();
    // A line that was kept busy may make up for the time this thread was not scheduled; one
    // that fell idle starts afresh.
    const std::int64_t earliest = more_ ? now - kCatchUpNs : now;
    if (freeAtNs_ < earliest) freeAtNs_ = earliest;
    const std::int64_t ahead = freeAtNs_ - now;
    if (ahead >= kPaceSliceNs) return 0;
    const std::int64_t byteNs = std::max<std::int64_t>(1, LineNs(1, rate));
    const std::int64_t bytes = std::max<std::int64_t>(1, (kPaceSliceNs - ahead) / byteNs);
    return static_cast<std::size_t>(
        std::min<std::int64_t>(bytes, static_cast<std::int64_t>(maximum)));
}

void SimRunner::LinePace::Carried(std::size_t bytes, std::uint32_t rate, bool more) {
    freeAtNs_ += LineNs(bytes, rate);
    more_ = more;
}

void SimRunner::RunOnce(int waitMs) {
    bool busy = false;
    std::size_t readable = kReadChunk;
    {
        std::lock_guard lock(mutex_);
        busy = instrument_.HasOutput();
        if (options_.pace) readable = input_.Budget(instrument_.BaudRate(), kReadChunk);
    }
    std::uint8_t buffer[kReadChunk];
    std::size_t n = 0;
    if (readable > 0) {
        n = transport_.Read(buffer, readable, busy ? kBusyWaitMs : waitMs);
    } else {
        // The line is still carrying the bytes taken last: what follows them waits in the
        // program's output queue, as it would behind a real serial line.
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusyWaitMs));
    }

    std::vector<std::uint8_t> out;
    bool garble = false;
    std::uint32_t rate = 0;
    {
        std::lock_guard lock(mutex_);
        const std::uint64_t breaks = transport_.BreaksReceived();
        // A read that took all the line could carry leaves more behind it.
        if (options_.pace && readable > 0) input_.Carried(n, instrument_.BaudRate(), n == readable);
        if (n > 0) {
            if (RatesDiffer()) std::transform(buffer, buffer + n, buffer, Garble);
            instrument_.Receive(buffer, n);
        }
        // A break can be sent at any rate and is understood at any rate.
        for (; breaksSeen_ < breaks; ++breaksSeen_) instrument_.LineBreak();
        instrument_.Poll();
        // The answer goes out at the rate in force now, even one that switches the rate after.
        garble = RatesDiffer();
        rate = std::max<std::uint32_t>(1, instrument_.BaudRate());
        const std::size_t budget =
            options_.pace ? output_.Budget(rate, kUnpacedChunk) : kUnpacedChunk;
        if (budget > 0) {
            out = instrument_.TakeOutput(budget);
            if (options_.pace) output_.Carried(out.size(), rate, instrument_.HasOutput());
        }
    }
    if (out.empty()) return;
    if (garble) std::transform(out.begin(), out.end(), out.begin(), Garble);
    transport_.Write(out.data(), out.size());
}

}  // namespace hydrel::sim
