#pragma once
// The serial CT sensor's sample lines: "  12.3456,  3.45678\r\n" and the like, temperature in
// degrees Celsius first, conductivity in S/m second, more comma-separated fields after them
// as the sensor is set up. Bytes come in pieces as the line delivers them; the parser keeps
// what is pending and hands out each complete line.
//
// A line may carry the sensor's prompt or echo before the temperature; the temperature is
// taken to start at most eight characters before the first comma. A CR ends a line; text
// without a comma before its CR is no sample (a prompt, an echo, a message) and is passed over.
// When noise fills the buffer without a line end, the pending bytes are dropped so that the
// next line is read again.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hydrel::link {

struct CtSample {
    double temperature = 0.0;   // degrees Celsius
    double conductivity = 0.0;  // S/m
    std::string line;           // the line as it came, from its start to its CR LF
};

// The sample in one line (from its start to before its CR): the text from eight characters
// before the first comma on, split at commas, temperature and conductivity as decimal numbers.
// None when there is no comma or either number cannot be read.
std::optional<CtSample> ParseCtLine(std::string_view line);

class CCtLineParser {
public:
    // Bytes the parser holds at most (the link's receive buffer size).
    explicit CCtLineParser(std::size_t capacity);

    // Takes received bytes and returns the samples of every line they complete, in order.
    std::vector<CtSample> Take(std::span<const std::uint8_t> bytes);
    // Bytes pending (a line not yet ended).
    std::size_t Pending() const { return buffer_.size(); }
    // Times pending bytes were dropped to resynchronise.
    std::size_t Resyncs() const { return resyncs_; }
    void Reset();

private:
    std::size_t capacity_;
    std::string buffer_;
    std::size_t resyncs_ = 0;
};

}  // namespace hydrel::link
