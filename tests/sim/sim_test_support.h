#pragma once
// A bench for conversations with the simulated instrument: a manual clock, a command log and
// helpers that send bytes and collect the answer, byte by byte, without any link code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/byte_order.h"
#include "sim/instrument.h"

namespace hydrel::sim::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes B(std::string_view text) { return {text.begin(), text.end()}; }

inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes Ack() { return {0x06, 0x06}; }
inline Bytes Nak() { return {0x15, 0x15}; }

inline Bytes Word(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}
inline Bytes Long(std::uint32_t v) {
    return Cat(Word(static_cast<std::uint16_t>(v)), Word(static_cast<std::uint16_t>(v >> 16)));
}

inline bool Contains(const Bytes& haystack, std::string_view needle) {
    return std::string(haystack.begin(), haystack.end()).find(needle) != std::string::npos;
}

inline bool EndsWithAck(const Bytes& b) {
    return b.size() >= 2 && b[b.size() - 2] == 0x06 && b.back() == 0x06;
}

// Options with a fixed clock and no idle sleep, so conversations are the same on every run.
inline InstrumentOptions FixedOptions() {
    InstrumentOptions o;
    o.clockStart = CSystemTime(2024, 5, 6, 7, 8, 9);
    o.sleepAfterMs = 0;
    return o;
}

struct Bench {
    explicit Bench(InstrumentOptions options = FixedOptions(), FaultPlan faults = {})
        : instrument(clock, std::move(options), std::move(faults)) {
        instrument.SetCommandLog(&log);
    }

    // Sends bytes and returns everything the instrument answers at once.
    Bytes Send(const Bytes& bytes) {
        instrument.Receive(bytes.data(), bytes.size());
        return instrument.TakeOutput();
    }
    Bytes Send(std::string_view text) { return Send(B(text)); }
    // Lets time pass and returns what the instrument sent meanwhile.
    Bytes Advance(std::int64_t ms) {
        clock.Advance(ms);
        instrument.Poll();
        return instrument.TakeOutput();
    }
    std::uint16_t Mode() {
        const Bytes answer = Send("II");
        return answer.size() == 4 ? ReadU16(answer.data()) : 0xFFFF;
    }

    ManualClock clock;
    CommandLog log;
    Instrument instrument;
};

}  // namespace hydrel::sim::test
