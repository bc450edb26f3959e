/*
 * Implements the in-memory store and the typed read and write helpers. The store is a map of
 * section names to maps of key and value. Both maps use transparent comparators, so lookups with
 * string_view need no temporary string. The helpers work through any SettingsStore's Read and
 * Write. Reads trim spaces and tabs, then parse the whole remaining text; anything missing or
 * unreadable gives the fallback, and numbers are clamped into the range. Writes store decimal
 * text.
 */
#include "app/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "config/plan_number_format.h"

namespace hydrel::app {

std::optional<std::string> MemorySettingsStore::Read(std::string_view section,
                                                     std::string_view key) const {
    // std::less<> lets find take the string_view directly.
    const auto s = sections_.find(section);
    if (s == sections_.end()) return std::nullopt;
    const auto v = s->second.find(key);
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

void MemorySettingsStore::Write(std::string_view section, std::string_view key,
                                std::string_view value) {
    // operator[] creates the section and the key as needed; writing an existing key replaces its
    // value.
    sections_[std::string(section)][std::string(key)] = std::string(value);
}

void MemorySettingsStore::DeleteSection(std::string_view section) {
    const auto s = sections_.find(section);
    // Sub-key sections such as "Settings\\CTSensor" are separate entries in sections_, so erasing
    // one section leaves them in place.
    if (s != sections_.end()) sections_.erase(s);
}

bool MemorySettingsStore::HasSection(std::string_view section) const {
    return sections_.find(section) != sections_.end();
}

namespace {

// Only spaces and tabs are trimmed; a value of blanks alone becomes empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

int ReadInt(const SettingsStore& store, std::string_view section, std::string_view key,
            int fallback, int lowest, int highest) {
    const std::optional<std::string> stored = store.Read(section, key);
    if (!stored) return fallback;
    const std::string_view text = Trimmed(*stored);
    long long value = 0;
    // from_chars reads base-10 digits with an optional '-'. It accepts no '+' and no further
    // blanks, and does not depend on the locale.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The text is not empty here, because empty text gives invalid_argument, not out_of_range. A
    // leading '-' means the number was too small, so lowest; otherwise highest.
    if (ec == std::errc::result_out_of_range) return text.front() == '-' ? lowest : highest;
    // Trailing characters make the whole value unreadable: "12abc" gives fallback, not 12.
    if (ec != std::errc() || end != text.data() + text.size()) return fallback;
    // Example: "  70000 " with range [0, 1000] gives 1000. std::clamp requires lowest ≤ highest.
    return static_cast<int>(std::clamp<long long>(value, lowest, highest));
}

double ReadDouble(const SettingsStore& store, std::string_view section, std::string_view key,
                  double fallback, double lowest, double highest) {
    const std::optional<std::string> stored = store.Read(section, key);
    if (!stored) return fallback;
    const std::string_view text = Trimmed(*stored);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars can parse "nan" and "inf"; such values give fallback instead of being clamped.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return fallback;
    return std::clamp(value, lowest, highest);
}

std::string ReadText(const SettingsStore& store, std::string_view section, std::string_view key,
                     std::string_view fallback, std::size_t maximumLength) {
    const std::optional<std::string> stored = store.Read(section, key);
    // Only a missing value takes fallback; a stored empty value stays empty. A fallback longer
    // than maximumLength is cut as well.
    std::string text = stored ? *stored : std::string(fallback);
    // The cut counts bytes, not characters.
    if (text.size() > maximumLength) text.resize(maximumLength);
    return text;
}

void WriteInt(SettingsStore& store, std::string_view section, std::string_view key, long value) {
    // std::to_string gives plain decimal digits with an optional '-', the form ReadInt reads back.
    store.Write(section, key, std::to_string(value));
}

void WriteDouble(SettingsStore& store, std::string_view section, std::string_view key,
                 double value) {
    // Any digits beyond two decimals are lost on the way to the store.
    store.Write(section, key, FormatFixed(value, 2));
}

}  // namespace hydrel::app
