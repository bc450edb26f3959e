/*
 * Holds the product name and version text as inline constants for each file that includes this
 * header.
 */
#pragma once

namespace hydrel::cli {

inline constexpr const char* kProductName = "Hydrel";
inline constexpr const char* kVersionText = "2.00.02";

}  // namespace hydrel::cli
