#include "config/string_table.h"

#include <algorithm>
#include <iterator>

namespace hydrel {
namespace {

struct Entry {
    int id;
    std::string_view text;
};

// Sorted by number.
constexpr Entry kEntries[] = {
    {kStrAcknowledgeNotReceived, "\rAcknowledge not received."},
    {kStrCommandFailed, "Command failed!"},
    {kStrChecksumError, "\rChecksum error. "},
    {kStrConfigurationMayBeInvalid,
     "\r\rThe configuration may be invalid.\rPlease check your configuration parameters."},
};

static_assert(std::is_sorted(std::begin(kEntries), std::end(kEntries),
                             [](const Entry& a, const Entry& b) { return a.id < b.id; }),
              "string-table entries must stay sorted by number");

}  // namespace

std::string_view StringTableText(int id) {
    const auto* entry = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                                         [](const Entry& e, int wanted) { return e.id < wanted; });
    if (entry == std::end(kEntries) || entry->id != id) return {};
    return entry->text;
}

}  // namespace hydrel
