#pragma once
// The program's message texts, by their string-table number. The texts carry "\r" where a
// message box breaks the line.

#include <string_view>

namespace hydrel {

inline constexpr int kStrAcknowledgeNotReceived = 2133;
inline constexpr int kStrCommandFailed = 2134;
inline constexpr int kStrChecksumError = 2140;
inline constexpr int kStrConfigurationMayBeInvalid = 2305;

// The text of string-table entry `id`; empty for a number the table does not hold.
std::string_view StringTableText(int id);

}  // namespace hydrel
