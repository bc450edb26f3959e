#pragma once
// The instrument families that share the configuration records. Only the Hydrel is served by
// this program; the others are recognised so that their records are carried intact and the
// connection can refuse or warn about them.

#include <cstdint>
#include <string_view>

namespace hydrel {

// Stored as a 32-bit value in the configuration set and in deployment files, so a value
// outside the list can arrive from a file; code that switches on it needs a default branch.
enum class InstrumentType : std::int32_t {
    Hydrel = 0,
    Swivo = 1,
    Cirrova = 2,
    Wavo = 3,
    Flowa = 4,  // also the ZKT model of the Aldan edition
    Longra = 5,
    Microla = 6,
};

// The two velocimeters; they lay out the analog input word differently from the profilers.
inline bool IsVelocimeter(InstrumentType type) {
    return type == InstrumentType::Swivo || type == InstrumentType::Microla;
}

// The family name shown to people; "unknown" for a value outside the list.
inline std::string_view InstrumentTypeName(InstrumentType type) {
    switch (type) {
        case InstrumentType::Hydrel:
            return "Hydrel";
        case InstrumentType::Swivo:
            return "Swivo";
        case InstrumentType::Cirrova:
            return "Cirrova";
        case InstrumentType::Wavo:
            return "Wavo";
        case InstrumentType::Flowa:
            return "Flowa";
        case InstrumentType::Longra:
            return "Longra";
        case InstrumentType::Microla:
            return "Microla";
    }
    return "unknown";
}

}  // namespace hydrel
