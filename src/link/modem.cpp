#include "link/modem.h"

#include <cctype>

namespace hydrel::link {

std::string CleanModemConfig(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // One pass from left to right, as a replace-all does ("AATT" keeps "AT").
    std::string cleaned;
    cleaned.reserve(upper.size());
    for (std::size_t i = 0; i < upper.size(); ++i) {
        if (upper.compare(i, 2, "AT") == 0) {
            ++i;
            continue;
        }
        cleaned += upper[i];
    }
    return cleaned;
}

}  // namespace hydrel::link
