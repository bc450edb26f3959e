#pragma once
// The annotation record the disk recording puts between the received data: a text with the
// computer's time, framed like an instrument record (identifier 0x0F) so that the file reader
// passes it like any other record.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/system_time.h"

namespace hydrel::link {

inline constexpr std::uint8_t kAnnotationId = 0x0F;
// Sync, identifier, size word and the six clock bytes come before the text.
inline constexpr std::size_t kAnnotationTextOffset = 10;
// Longest text an annotation carries; longer texts are cut.
inline constexpr std::size_t kAnnotationMaxText = 4096;

// The record for `text` written at `clock`: size (text length + 16) / 2 words, the text
// followed by zero bytes, the record checksum in the last word.
std::vector<std::uint8_t> BuildAnnotation(std::string_view text, const ClockBytes& clock);

}  // namespace hydrel::link
