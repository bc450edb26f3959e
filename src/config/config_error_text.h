#pragma once
// Text for the configuration error code the instrument keeps after refusing a configuration or
// a command; appended to the error message the user sees.

#include <string>

namespace hydrel {

// "\r[code] " and the code's text; "" when the low 16 bits of `code` are 0. A code the table
// does not know reads "Unkown error." followed by string-table entry `fallback_id` (0: none).
// The code is the instrument's signed 16-bit word: 0xFFFF shows as -1.
std::string ConfigErrorText(int code, int fallback_id);

}  // namespace hydrel
