#include "link/ct_sensor_lines.h"

#include <charconv>

namespace hydrel::link {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kSeparator = ',';
// The temperature field is at most this wide ("ttt.tttt"); what lies before it is prompt or
// echo.
constexpr std::size_t kTemperatureWidth = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal number at the start of `field`, after leading blanks, as atof reads it.
std::optional<double> LeadingNumber(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && IsBlank(field[at])) ++at;
    if (at < field.size() && field[at] == '+') ++at;
    double value = 0.0;
    const char* begin = field.data() + at;
    const auto [end, ec] =
        std::from_chars(begin, field.data() + field.size(), value, std::chars_format::general);
    if (ec != std::errc() || end == begin) return std::nullopt;
    return value;
}

}  // namespace

std::optional<CtSample> ParseCtLine(std::string_view line) {
    const std::size_t comma = line.find(kSeparator);
    if (comma == std::string_view::npos) return std::nullopt;
    const std::size_t start = comma > kTemperatureWidth ? comma - kTemperatureWidth : 0;
    const std::string_view temperatureField = line.substr(start, comma - start);
    std::string_view rest = line.substr(comma + 1);
    const std::size_t next = rest.find(kSeparator);
    const std::string_view conductivityField = rest.substr(0, next);
    const auto temperature = LeadingNumber(temperatureField);
    const auto conductivity = LeadingNumber(conductivityField);
    if (!temperature || !conductivity) return std::nullopt;
    CtSample sample;
    sample.temperature = *temperature;
    sample.conductivity = *conductivity;
    return sample;
}

CCtLineParser::CCtLineParser(std::size_t capacity) : capacity_(capacity > 0 ? capacity : 1) {
    buffer_.reserve(capacity_);
}

void CCtLineParser::Reset() { buffer_.clear(); }

std::vector<CtSample> CCtLineParser::Take(std::span<const std::uint8_t> bytes) {
    std::vector<CtSample> samples;
    if (buffer_.size() + bytes.size() > capacity_) {
        // Pending bytes hold no line end (every complete line was taken before): they are
        // noise, or a line too long to be a sample. Start again with the new bytes, of which
        // only what fits can be kept.
        buffer_.clear();
        ++resyncs_;
        if (bytes.size() > capacity_) bytes = bytes.last(capacity_);
    }
    buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    std::size_t from = 0;
    for (;;) {
        // The LF of a CR LF pair split across two pieces belongs to the line before.
        while (from < buffer_.size() && buffer_[from] == kLineFeed) ++from;
        const std::size_t cr = buffer_.find(kCarriageReturn, from);
        if (cr == std::string::npos) break;
        std::size_t end = cr + 1;
        if (end < buffer_.size() && buffer_[end] == kLineFeed) ++end;
        const std::string_view line(buffer_.data() + from, cr - from);
        if (auto sample = ParseCtLine(line)) {
            const std::size_t comma = line.find(kSeparator);
            const std::size_t start = comma > kTemperatureWidth ? comma - kTemperatureWidth : 0;
            sample->line.assign(buffer_, from + start, end - from - start);
            samples.push_back(std::move(*sample));
        }
        from = end;
    }
    buffer_.erase(0, from);
    return samples;
}

}  // namespace hydrel::link
