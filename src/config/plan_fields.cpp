/*
 * Holds the table of plan settings that can be edited by name, with the small parsers and
 * formatters behind it. Each table entry carries a name, the page label, the range text, a help
 * text and its page. It also holds a display formatter, a JSON formatter, a lock check and an
 * apply handler. The lock check returns why the field is read-only, or an empty string when it is
 * editable. The apply handler parses text, stores it into the plan and returns an error phrase, or
 * an empty string on success, and may append notices. Templates cover 16-bit words, flags, choice
 * lists and bounded doubles; hand-written handlers cover the fields with their own units, formats
 * or side effects.
 */
#include "config/plan_fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "config/battery_packs.h"
#include "config/plan_messages.h"
#include "config/plan_number_format.h"
#include "data/calendar.h"

namespace hydrel {

std::string JsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Casting to unsigned char first keeps bytes above 0x7F, which are negative where
                // char is signed, from being escaped as control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    // The longest escape is a backslash, 'u' and four hex digits plus the
                    // terminating NUL, which is 7 bytes.
                    char escaped[8];
                    // Only bytes below 0x20 reach this call, so the four hex digits are always 00
                    // followed by the byte.
                    std::snprintf(escaped, sizeof escaped, "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

namespace {

using namespace plan;

// The largest unsigned 16-bit word; the upper bound of most whole-number fields below.
constexpr long long kWordMax = 65535;
constexpr double kCmPerMetre = 100.0;
constexpr double kMetresPerCm = 0.01;
// Blanking entry range of the page, in metres.
constexpr double kBlankingLowest = -32768.0;
constexpr double kBlankingHighest = 32767.0;
// The fixed sound speed and the salinity go into 16-bit words (c * 16384 / 1500, S * 10).
constexpr double kSoundSpeedHighest = 5999.0;   // m/s
// Times 10 this is exactly 65535, the top of the word.
constexpr double kSalinityHighest = 6553.5;     // ppt
constexpr double kCapacityHighest = 1000000.0;  // Wh
constexpr double kDurationHighest = 32768.0;    // days
constexpr long long kDeviceIdHighest = 99;
// Upper bound for the beams field on the hardware page.
constexpr long long kMaxBeams = 4;
// The diagnostics interval field: four digits of minutes, two of seconds.
constexpr long long kMinutesHighest = 9999;
constexpr long long kSecondsFieldHighest = 99;
// Used both to split stored seconds into minutes and seconds for display and to join them again
// when parsing.
constexpr long long kSecondsPerMinute = 60;

// The position of a choice in its array is the number stored in the plan field. When parsing, both
// the slug and the shown label are accepted, case-insensitively.
struct Choice {
    std::string_view shown;  // as the page shows it
    std::string_view slug;   // as it is typed
};

// Order matters in all these arrays: the index is what the plan stores, so reordering entries
// changes how stored values read back.
constexpr std::array<Choice, 3> kCoordinateChoices{
    {{"ENU", "enu"}, {"XYZ", "xyz"}, {"Beam", "beam"}}};
constexpr std::array<Choice, 2> kSoundSpeedChoices{{{"Measured", "measured"}, {"Fixed", "fixed"}}};
constexpr std::array<Choice, 2> kInput1Choices{{{"NONE", "none"}, {"ANALOG", "analog"}}};
constexpr std::array<Choice, 3> kInput2Choices{
    {{"NONE", "none"}, {"ANALOG", "analog"}, {"SERIAL CT", "serial-ct"}}};
constexpr std::array<Choice, 4> kPowerChoices{
    {{"HIGH", "high"}, {"HIGH -", "high-"}, {"LOW +", "low+"}, {"LOW", "low"}}};
constexpr std::array<Choice, 2> kImmPowerChoices{{{"HIGH", "high"}, {"LOW", "low"}}};
constexpr std::array<Choice, 2> kImmFormatChoices{{{"BINARY", "binary"}, {"ASCII", "ascii"}}};
constexpr std::array<Choice, 2> kProfileChoices{
    {{"Single", "single"}, {"Continuous", "continuous"}}};
// Position of "serial-ct" in kInput2Choices. That choice is kept as the separate serial CT flag,
// while kInput2 holds 1.
constexpr int kSerialCtChoice = 2;

// --- Parsing ---------------------------------------------------------------------------------

std::string Lower(std::string_view text) {
    // std::tolower gets each byte as unsigned char, because a negative char value is not a valid
    // argument for it.
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// from_chars accepts an optional leading '-', but no '+' and no whitespace. The whole text must be
// consumed, so "12a" stops at 'a' and yields nullopt. Values outside long long give
// result_out_of_range and also nullopt.
std::optional<long long> ParseWhole(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // An empty text is refused here before any range check, so an empty entry is always an error.
    if (text.empty() || result.ec != std::errc{} || result.ptr != end) return std::nullopt;
    return value;
}

// from_chars for double also accepts "inf" and "nan", and the isfinite test refuses them. A comma
// decimal such as "1,5" stops at the comma and fails, while an exponent such as "1e3" parses to
// 1000.
std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc{} || result.ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Both bounds go through FormatInteger, so the message shows them in the same form as displayed
// values.
std::string WholeRangeError(long long lowest, long long highest) {
    return "must be a whole number from " + FormatInteger(lowest) + " to " + FormatInteger(highest);
}

// The decimal-point note is there because ParseNumber only takes '.'.
std::string NumberRangeError(double lowest, double highest) {
    return "must be a number from " + FormatGeneral(lowest) + " to " + FormatGeneral(highest) +
           " (with '.' as decimal point)";
}

// Compares the lowered text with each slug and with each lowered label and returns the first
// matching index. For input-2, "SERIAL CT" and "serial-ct" both give 2.
template <std::size_t N>
std::optional<int> ParseChoice(std::string_view text, const std::array<Choice, N>& choices) {
    const std::string wanted = Lower(text);
    for (std::size_t i = 0; i < N; ++i) {
        if (wanted == choices[i].slug || wanted == Lower(choices[i].shown)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

// Joins the slugs with ", " and puts " or " before the last one, so three choices read "must be
// one of enu, xyz or beam".
template <std::size_t N>
std::string ChoiceError(const std::array<Choice, N>& choices) {
    std::string out = "must be one of ";
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) out += i + 1 == N ? " or " : ", ";
        out += choices[i].slug;
    }
    return out;
}

// Case-insensitive; any text outside the eight accepted words yields nullopt, which the callers
// turn into kFlagError.
std::optional<bool> ParseFlag(std::string_view text) {
    const std::string wanted = Lower(text);
    if (wanted == "on" || wanted == "1" || wanted == "yes" || wanted == "true") return true;
    if (wanted == "off" || wanted == "0" || wanted == "no" || wanted == "false") return false;
    return std::nullopt;
}

constexpr const char* kFlagError = "must be on or off";

// Numbers that are no number (a damaged plan) have no JSON form.
std::string JsonNumber(double value) {
    return std::isfinite(value) ? FormatGeneral(value) : std::string("null");
}

// --- Field kinds ---------------------------------------------------------------------------

template <U16Field F>
std::string FormatWord(const CConfig& plan) {
    return FormatInteger(plan.Get(F));
}

// Lowest and Highest are inclusive. The check runs on the parsed long long before Set, so an
// out-of-range or unparsable entry leaves the plan unchanged.
template <U16Field F, long long Lowest, long long Highest>
std::string ApplyWord(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    const auto value = ParseWhole(text);
    if (!value || *value < Lowest || *value > Highest) return WholeRangeError(Lowest, Highest);
    plan.Set(F, *value);
    return "";
}

// The field is an auto parameter, so the same templates serve flags stored in different field
// types.
template <auto F>
std::string FormatFlag(const CConfig& plan) {
    return plan.IsOn(F) ? "on" : "off";
}

template <auto F>
std::string JsonFlag(const CConfig& plan) {
    return plan.IsOn(F) ? "true" : "false";
}

// Only an unparsable word is an error; setting a flag to its current value is accepted and changes
// nothing.
template <auto F>
std::string ApplyFlag(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    const auto on = ParseFlag(text);
    if (!on) return kFlagError;
    plan.SetOn(F, *on);
    return "";
}

// A stored index outside the choice list, as in a damaged plan, is shown as the raw number instead
// of failing.
template <I32Field F, const auto& Choices>
std::string FormatChoice(const CConfig& plan) {
    const int index = plan.Get(F);
    if (index < 0 || index >= static_cast<int>(Choices.size())) return FormatInteger(index);
    return std::string(Choices[static_cast<std::size_t>(index)].shown);
}

// The slug is quoted as a JSON string, while an out-of-range index comes out as a bare number.
template <I32Field F, const auto& Choices>
std::string JsonChoice(const CConfig& plan) {
    const int index = plan.Get(F);
    if (index < 0 || index >= static_cast<int>(Choices.size())) return FormatInteger(index);
    return JsonQuoted(Choices[static_cast<std::size_t>(index)].slug);
}

// Stores the parsed index itself, which is why the choice arrays must keep their order.
template <I32Field F, const auto& Choices>
std::string ApplyChoice(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    const auto index = ParseChoice(text, Choices);
    if (!index) return ChoiceError(Choices);
    plan.Set(F, *index);
    return "";
}

template <F64Field F>
std::string FormatDouble(const CConfig& plan) {
    return FormatGeneral(plan.Get(F));
}

template <F64Field F>
std::string JsonDouble(const CConfig& plan) {
    return JsonNumber(plan.Get(F));
}

// Bounds of a double field, as numbers a template can carry.
struct Bounds {
    double lowest;
    double highest;
};

// NaN and infinity never reach the comparison, because ParseNumber already refuses them.
template <F64Field F, Bounds B>
std::string ApplyDouble(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    const auto value = ParseNumber(text);
    if (!value || *value < B.lowest || *value > B.highest) {
        return NumberRangeError(B.lowest, B.highest);
    }
    plan.Set(F, *value);
    return "";
}

// For text fields, so the JSON form is the display text quoted and escaped by JsonQuoted.
template <auto Format>
std::string JsonFromText(const CConfig& plan) {
    return JsonQuoted(Format(plan));
}

// --- When a page shows a field read-only -----------------------------------------------------

std::string Editable(const CConfig&) { return ""; }

// Lock checks return an empty string when the field may be edited. Otherwise they return a phrase
// that the edit code puts after the field name, as in "measurement-interval is fixed in 4 Hz mode
// (four-hz=on)".
std::string LockedInFourHz(const CConfig& plan) {
    return plan.IsOn(kFourHzMode) ? "is fixed in 4 Hz mode (four-hz=on)" : "";
}

std::string LockedUnlessDiagnostics(const CConfig& plan) {
    return plan.IsOn(kDiagnostics) ? "" : "is used only with diagnostics=on";
}

std::string LockedInHardwareMode(const CConfig& plan) {
    return plan.IsOn(kHardwareMode) ? "follows the timing counts in hardware mode" : "";
}

std::string LockedUnlessHardwareMode(const CConfig& plan) {
    return plan.IsOn(kHardwareMode) ? "" : "is edited only in hardware mode (hardware-mode=on)";
}

std::string LockedUnlessImm(const CConfig& plan) {
    return plan.IsOn(kImmEnabled) ? "" : "is used only with imm=on";
}

// Hardware mode is checked first, so its message wins when auto-load is also on.
std::string LoadLock(const CConfig& plan) {
    if (plan.IsOn(kHardwareMode)) return LockedInHardwareMode(plan);
    return plan.IsOn(kAutomaticLoad) ? "follows the average interval while auto-load=on" : "";
}

// Matches the store rule that sets the compass rate to 1 while raw magnetometer output is on.
std::string CompassLock(const CConfig& plan) {
    return plan.IsOn(kRawMagnetometer) ? "is 1 s while raw-magnetometer=on" : "";
}

// SalinityLock below uses the opposite test, so exactly one of sound-speed and salinity is
// editable at any time.
std::string SoundSpeedLock(const CConfig& plan) {
    return plan.IsOn(kFixedSoundSpeed) ? "" : "is used only with sound-speed-mode=fixed";
}

std::string SalinityLock(const CConfig& plan) {
    return plan.IsOn(kFixedSoundSpeed) ? "is used only with sound-speed-mode=measured" : "";
}

// The serial CT flag is tested separately, although ApplyInput2 also sets input 2 to 1 for it.
std::string OutputPowerLock(const CConfig& plan) {
    const bool anyInput = plan.Get(kInput1) != 0 || plan.Get(kInput2) != 0 || plan.IsOn(kSerialCt);
    return anyInput ? "" : "needs input-1 or input-2 in use";
}

// Capacity is editable only for the pack that IsUserDefinedPack reports for this instrument type.
std::string CapacityLock(const CConfig& plan) {
    return IsUserDefinedPack(plan.Type(), plan.Get(kBatteryPack))
               ? ""
               : "is the pack's own; choose battery-pack=other to enter it";
}

// --- Fields with their own form or handler -------------------------------------------------

std::string FormatBlanking(const CConfig& plan) {
    // Blanking is stored in centimetres and shown in metres, so a stored 50 reads "0.5".
    return FormatGeneral(plan.Get(kBlanking) * kMetresPerCm);
}
std::string JsonBlanking(const CConfig& plan) {
    return JsonNumber(plan.Get(kBlanking) * kMetresPerCm);
}
// Parses metres within the page's entry range and stores centimetres, so "0.5" is stored as 50.
std::string ApplyBlanking(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    const auto metres = ParseNumber(text);
    if (!metres || *metres < kBlankingLowest || *metres > kBlankingHighest) {
        return NumberRangeError(kBlankingLowest, kBlankingHighest);
    }
    plan.Set(kBlanking, *metres * kCmPerMetre);
    return "";
}

// Switching 4 Hz off leaves the intervals and diagnostics as they are; only switching it on
// overwrites them.
std::string ApplyFourHz(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    const auto on = ParseFlag(text);
    if (!on) return kFlagError;
    plan.SetOn(kFourHzMode, *on);
    // The flag is stored before the intervals, and the intervals are written directly, not through
    // their own handlers.
    if (*on) {
        // The 4 Hz mode samples continuously: one-second intervals, no diagnostics.
        plan.Set(kMeasurementInterval, 1);
        plan.Set(kAverageInterval, 1);
        plan.Set(kDiagnostics, 0);
    }
    return "";
}

// The modem is switched off, with a notice, only when raw output goes from off to on while the
// modem is on. Setting the flag again when it is already on gives no second notice.
std::string ApplyRawMagnetometer(CConfig& plan, std::string_view text,
                                 std::vector<std::string>& notices) {
    const auto on = ParseFlag(text);
    if (!on) return kFlagError;
    if (*on && !plan.IsOn(kRawMagnetometer) && plan.IsOn(kImmEnabled)) {
        notices.emplace_back(plan_text::kRawMagnetometerDisablesImm);
        plan.Set(kImmEnabled, 0);
    }
    plan.SetOn(kRawMagnetometer, *on);
    return "";
}

// Mirrors ApplyRawMagnetometer: switching the modem on clears raw magnetometer output and adds a
// notice.
std::string ApplyImm(CConfig& plan, std::string_view text, std::vector<std::string>& notices) {
    const auto on = ParseFlag(text);
    if (!on) return kFlagError;
    if (*on && !plan.IsOn(kImmEnabled) && plan.IsOn(kRawMagnetometer)) {
        notices.emplace_back(plan_text::kImmDisablesRawMagnetometer);
        plan.Set(kRawMagnetometer, 0);
    }
    plan.SetOn(kImmEnabled, *on);
    return "";
}

// The serial CT flag is checked first because kInput2 holds 1 in that case, which would otherwise
// display as ANALOG.
std::string FormatInput2(const CConfig& plan) {
    if (plan.IsOn(kSerialCt)) return std::string(kInput2Choices[kSerialCtChoice].shown);
    return FormatChoice<kInput2, kInput2Choices>(plan);
}
std::string JsonInput2(const CConfig& plan) {
    if (plan.IsOn(kSerialCt)) return JsonQuoted(kInput2Choices[kSerialCtChoice].slug);
    return JsonChoice<kInput2, kInput2Choices>(plan);
}
// "serial-ct" stores input 2 as 1 and turns on the serial CT flag, output power and a notice.
// "analog" also stores 1, but clears serial CT and output power. Any choice on this field
// therefore overwrites the output power flag.
std::string ApplyInput2(CConfig& plan, std::string_view text, std::vector<std::string>& notices) {
    const auto index = ParseChoice(text, kInput2Choices);
    if (!index) return ChoiceError(kInput2Choices);
    const bool serialCt = *index == kSerialCtChoice;
    // The serial CT sensor hangs on the second input and is powered from the instrument.
    plan.Set(kInput2, serialCt ? 1 : *index);
    plan.SetOn(kSerialCt, serialCt);
    plan.SetOn(kOutputPower, serialCt);
    if (serialCt) notices.emplace_back(plan_text::kSerialCtSelected);
    return "";
}

// The notices are passed through unchanged.
std::string ApplyInput1(CConfig& plan, std::string_view text, std::vector<std::string>& n) {
    return ApplyChoice<kInput1, kInput1Choices>(plan, text, n);
}

// Stored as whole seconds and shown as minutes:seconds, so 3725 reads "62:05".
std::string FormatDiagnosticsInterval(const CConfig& plan) {
    const long long seconds = plan.Get(kDiagnosticsInterval);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / kSecondsPerMinute,
                  seconds % kSecondsPerMinute);
    return text;
}
std::string JsonDiagnosticsInterval(const CConfig& plan) {
    return FormatInteger(plan.Get(kDiagnosticsInterval));
}
// Without a colon, substr(0, npos) takes the whole text as minutes, so "10" gives 600 s. "10:30"
// gives 630 s. The seconds part may reach 99, so "1:99" stores 159 s, the same as "2:39". The
// largest entry, 9999:99, is 600039 s and fits the int32 cast. "5:" fails because ParseWhole
// refuses the empty seconds part.
std::string ApplyDiagnosticsInterval(CConfig& plan, std::string_view text,
                                     std::vector<std::string>&) {
    const std::string error = "must be minutes:seconds (up to 9999:99) or whole minutes";
    const std::size_t colon = text.find(':');
    const auto minutes = ParseWhole(text.substr(0, colon));
    std::optional<long long> seconds = 0LL;
    // Seconds default to 0 and are parsed only when a colon is present.
    if (colon != std::string_view::npos) seconds = ParseWhole(text.substr(colon + 1));
    if (!minutes || !seconds || *minutes < 0 || *minutes > kMinutesHighest || *seconds < 0 ||
        *seconds > kSecondsFieldHighest) {
        return error;
    }
    plan.Set(kDiagnosticsInterval,
             static_cast<std::int32_t>(*minutes * kSecondsPerMinute + *seconds));
    return "";
}

// A name starting with "Other" becomes "other". Any other name is lowered, loses its spaces and
// has '*' turned into 'x', so "2*Alkaline" becomes "2xalkaline".
std::string PackSlug(std::string_view name) {
    if (name.starts_with("Other")) return "other";
    std::string slug;
    for (const char c : Lower(name)) {
        if (c == '*') {
            slug += 'x';
        } else if (c != ' ') {
            slug += c;
        }
    }
    return slug;
}

// The pack list depends on the instrument type, so the same stored index can name different packs.
std::string FormatPack(const CConfig& plan) {
    const auto packs = BatteryPacks(plan.Type());
    const int index = plan.Get(kBatteryPack);
    if (index < 0 || index >= static_cast<int>(packs.size())) return FormatInteger(index);
    return packs[static_cast<std::size_t>(index)].name;
}
std::string JsonPack(const CConfig& plan) {
    const auto packs = BatteryPacks(plan.Type());
    const int index = plan.Get(kBatteryPack);
    if (index < 0 || index >= static_cast<int>(packs.size())) return FormatInteger(index);
    return JsonQuoted(PackSlug(packs[static_cast<std::size_t>(index)].name));
}
// Accepts the slug or the full name, case-insensitively, and takes the first match. A listed pack
// also copies its capacity into the plan, while the user-defined pack keeps the capacity as
// entered. Unknown text gets an error listing every slug.
std::string ApplyPack(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    const auto packs = BatteryPacks(plan.Type());
    const std::string wanted = Lower(text);
    for (std::size_t i = 0; i < packs.size(); ++i) {
        if (wanted == PackSlug(packs[i].name) || wanted == Lower(packs[i].name)) {
            plan.Set(kBatteryPack, static_cast<std::int32_t>(i));
            if (!IsUserDefinedPack(plan.Type(), static_cast<int>(i))) {
                plan.Set(kBatteryCapacity, packs[i].capacity);
            }
            return "";
        }
    }
    std::string error = "must be one of ";
    for (std::size_t i = 0; i < packs.size(); ++i) {
        error += (i > 0 ? ", " : "") + PackSlug(packs[i].name);
    }
    return error;
}

// With spaces allowed, bytes 0x20 to 0x7E pass; without, 0x21 to 0x7E. DEL, control bytes and
// non-ASCII bytes fail. An empty text passes, because all_of over nothing is true.
bool IsPrintableAscii(std::string_view text, bool spaces) {
    return std::all_of(text.begin(), text.end(), [spaces](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x7F && (spaces ? u >= 0x20 : u > 0x20);
    });
}

std::string FormatName(const CConfig& plan) { return plan.Get(kDeploymentName); }
std::string ApplyName(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    // Accepts at most the field's capacity minus one characters, and no spaces or non-ASCII bytes.
    // An empty name is accepted.
    if (text.size() > kDeploymentName.capacity - 1 || !IsPrintableAscii(text, false)) {
        return "must be at most 6 characters without spaces (ASCII)";
    }
    plan.Set(kDeploymentName, text);
    return "";
}

std::string FormatComments(const CConfig& plan) { return plan.Get(kComments); }
std::string ApplyComments(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    // Same check as the name, but spaces are allowed.
    if (text.size() > kComments.capacity - 1 || !IsPrintableAscii(text, true)) {
        return "must be at most 80 characters (ASCII)";
    }
    plan.Set(kComments, text);
    return "";
}

// A stored value that OleDateToFields cannot turn into calendar fields is shown as "invalid"
// instead of a date.
std::string FormatStart(const CConfig& plan) {
    const auto fields = calendar::OleDateToFields(plan.Get(kDeploymentStart));
    if (!fields) return "invalid";
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", fields->wYear, fields->wMonth,
                  fields->wDay, fields->wHour, fields->wMinute, fields->wSecond);
    return text;
}

// Reads YYYY-MM-DD, one separator and HH:MM with sscanf; the widths are maxima, so a one-digit
// month or hour is accepted. %c does not skip whitespace, so it reads the separator itself, which
// must be a space or 'T'. %n is not counted in the return value, so n < 6 means one of the six
// fields failed.
std::optional<double> ParseStart(std::string_view text) {
    // YYYY-MM-DD HH:MM[:SS], a 'T' allowed between date and time.
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    // A string_view need not end in NUL, and sscanf needs a C string.
    std::string copy(text);
    int used = 0;
    const int n = std::sscanf(copy.c_str(), "%4u-%2u-%2u%c%2u:%2u%n", &year, &month, &day,
                              &separator, &hour, &minute, &used);
    if (n < 6 || (separator != ' ' && separator != 'T')) return std::nullopt;
    // used is the offset just past the minutes. Anything left must be exactly ':' followed by two
    // characters that parse as a whole number, which become the seconds.
    std::string_view rest = text.substr(static_cast<std::size_t>(used));
    if (!rest.empty()) {
        const auto parsed = rest.size() == 3 && rest[0] == ':' ? ParseWhole(rest.substr(1))
                                                               : std::optional<long long>{};
        if (!parsed) return std::nullopt;
        second = static_cast<unsigned>(*parsed);
    }
    CalendarFields fields;
    fields.wYear = static_cast<std::uint16_t>(year);
    fields.wMonth = static_cast<std::uint16_t>(month);
    fields.wDay = static_cast<std::uint16_t>(day);
    fields.wHour = static_cast<std::uint16_t>(hour);
    fields.wMinute = static_cast<std::uint16_t>(minute);
    fields.wSecond = static_cast<std::uint16_t>(second);
    // Field values that the calendar check rejects give nullopt, so the plan is left unchanged.
    if (!calendar::IsRealDate(fields)) return std::nullopt;
    return calendar::FieldsToOleDate(fields);
}

// "now" in any case takes the current time as local time through CSystemTime. Any other text must
// parse through ParseStart.
std::string ApplyStart(CConfig& plan, std::string_view text, std::vector<std::string>&) {
    if (Lower(text) == "now") {
        const std::int64_t now = std::time(nullptr);
        CSystemTime local;
        local.SetFromTimeT(&now);
        plan.Set(kDeploymentStart, local.GetDate());
        return "";
    }
    const auto date = ParseStart(text);
    if (!date) return "must be a date and time YYYY-MM-DD HH:MM[:SS], or now";
    plan.Set(kDeploymentStart, *date);
    return "";
}

// --- The table ---------------------------------------------------------------------------------

constexpr PlanField kFields[] = {
    {"measurement-interval", "Measurement interval (s):", "1-65535", "seconds between measurements",
     PlanPage::Standard, FormatWord<kMeasurementInterval>, FormatWord<kMeasurementInterval>,
     LockedInFourHz, ApplyWord<kMeasurementInterval, 1, kWordMax>},
    {"four-hz", "4 Hz", "on|off",
     "high-rate sampling; sets both intervals to 1 s and switches diagnostics off",
     PlanPage::Standard, FormatFlag<kFourHzMode>, JsonFlag<kFourHzMode>, Editable, ApplyFourHz},
    {"average-interval", "Average interval (s):", "1-65535",
     "seconds averaged per measurement, at most the measurement interval", PlanPage::Standard,
     FormatWord<kAverageInterval>, FormatWord<kAverageInterval>, LockedInFourHz,
     ApplyWord<kAverageInterval, 1, kWordMax>},
    {"measurement-load", "Measurement load (%):", "0-100",
     "share of the full ping rate; entered with auto-load=off, shown back in whole pings",
     PlanPage::Standard, FormatWord<kMeasurementLoad>, FormatWord<kMeasurementLoad>, LoadLock,
     ApplyWord<kMeasurementLoad, 0, 100>},
    {"auto-load", "Auto", "on|off", "the measurement load follows the average interval",
     PlanPage::Standard, FormatFlag<kAutomaticLoad>, JsonFlag<kAutomaticLoad>, LockedInHardwareMode,
     ApplyFlag<kAutomaticLoad>},
    {"blanking", "Blanking dist. (m):", "0.50-5.0 valid",
     "metres from the head before the first measured water", PlanPage::Standard, FormatBlanking,
     JsonBlanking, LockedInHardwareMode, ApplyBlanking},
    {"compass-update-rate", "Compass upd. rate (s):", "1-65535",
     "seconds between compass readings, at most the measurement interval", PlanPage::Standard,
     FormatWord<kCompassUpdateRate>, FormatWord<kCompassUpdateRate>, CompassLock,
     ApplyWord<kCompassUpdateRate, 1, kWordMax>},
    {"coordinate-system", "Coordinate system:", "enu|xyz|beam", "frame of the velocities",
     PlanPage::Standard, FormatChoice<kCoordinateSystem, kCoordinateChoices>,
     JsonChoice<kCoordinateSystem, kCoordinateChoices>, Editable,
     ApplyChoice<kCoordinateSystem, kCoordinateChoices>},
    {"power-level", "Power level:", "high|high-|low+|low", "transmit power", PlanPage::Standard,
     FormatChoice<kPowerLevel, kPowerChoices>, JsonChoice<kPowerLevel, kPowerChoices>, Editable,
     ApplyChoice<kPowerLevel, kPowerChoices>},
    {"file-wrapping", "File wrapping", "on|off",
     "overwrite the oldest data when the recorder is full", PlanPage::Standard,
     FormatFlag<kWrapMode>, JsonFlag<kWrapMode>, Editable, ApplyFlag<kWrapMode>},
    {"raw-magnetometer", "Raw mag. data", "on|off",
     "record raw magnetometer data; compass every 1 s; not with the inductive modem",
     PlanPage::Standard, FormatFlag<kRawMagnetometer>, JsonFlag<kRawMagnetometer>, Editable,
     ApplyRawMagnetometer},
    {"sound-speed-mode", "Sound speed:", "measured|fixed",
     "measured from temperature and salinity, or a fixed value", PlanPage::Standard,
     FormatChoice<kFixedSoundSpeed, kSoundSpeedChoices>,
     JsonChoice<kFixedSoundSpeed, kSoundSpeedChoices>, Editable,
     ApplyChoice<kFixedSoundSpeed, kSoundSpeedChoices>},
    {"salinity", "Salinity (ppt):", "0-6553.5", "salinity for the measured sound speed",
     PlanPage::Standard, FormatDouble<kSalinity>, JsonDouble<kSalinity>, SalinityLock,
     ApplyDouble<kSalinity, Bounds{0.0, kSalinityHighest}>},
    {"sound-speed", "Fixed (m/s):", "1-5999", "the fixed sound speed", PlanPage::Standard,
     FormatDouble<kSoundSpeed>, JsonDouble<kSoundSpeed>, SoundSpeedLock,
     ApplyDouble<kSoundSpeed, Bounds{1.0, kSoundSpeedHighest}>},
    {"diagnostics", "Diagnostics enable", "on|off", "record diagnostic samples", PlanPage::Standard,
     FormatFlag<kDiagnostics>, JsonFlag<kDiagnostics>, LockedInFourHz, ApplyFlag<kDiagnostics>},
    {"diagnostics-interval", "Interval (min):", "MMMM:SS",
     "time between diagnostics, minutes:seconds (JSON: seconds)", PlanPage::Standard,
     FormatDiagnosticsInterval, JsonDiagnosticsInterval, LockedUnlessDiagnostics,
     ApplyDiagnosticsInterval},
    {"diagnostics-samples", "Number of samples:", "1-65535", "samples per diagnostics run",
     PlanPage::Standard, FormatWord<kDiagnosticsSamples>, FormatWord<kDiagnosticsSamples>,
     LockedUnlessDiagnostics, ApplyWord<kDiagnosticsSamples, 1, kWordMax>},
    {"input-1", "Input 1:", "none|analog", "external input 1", PlanPage::Standard,
     FormatChoice<kInput1, kInput1Choices>, JsonChoice<kInput1, kInput1Choices>, Editable,
     ApplyInput1},
    {"input-2", "Input 2:", "none|analog|serial-ct",
     "external input 2; serial-ct switches the output power on", PlanPage::Standard, FormatInput2,
     JsonInput2, Editable, ApplyInput2},
    {"output-power", "Output power", "on|off", "power the external inputs", PlanPage::Standard,
     FormatFlag<kOutputPower>, JsonFlag<kOutputPower>, OutputPowerLock, ApplyFlag<kOutputPower>},
    {"hardware-mode", "Use Hardware Settings", "on|off",
     "edit the timing counts directly (service use)", PlanPage::Standard, FormatFlag<kHardwareMode>,
     JsonFlag<kHardwareMode>, Editable, ApplyFlag<kHardwareMode>},
    {"battery-pack",
     "Battery pack:", "alkaline|2xalkaline|lithium-ion|2xlithium-ion|lithium|2xlithium|other",
     "the pack sets the capacity; other lets you enter it", PlanPage::Standard, FormatPack,
     JsonPack, Editable, ApplyPack},
    {"battery-capacity", "Battery capacity (Wh):", "0-1000000", "capacity of a battery-pack=other",
     PlanPage::Standard, FormatDouble<kBatteryCapacity>, JsonDouble<kBatteryCapacity>, CapacityLock,
     ApplyDouble<kBatteryCapacity, Bounds{0.0, kCapacityHighest}>},
    {"assumed-duration", "Assumed duration (days):", "0-32768",
     "length of the deployment for the budget", PlanPage::Standard, FormatDouble<kAssumedDuration>,
     JsonDouble<kAssumedDuration>, Editable,
     ApplyDouble<kAssumedDuration, Bounds{0.0, kDurationHighest}>},

    {"imm", "Enable IMM", "on|off", "send the data up the mooring cable; not with raw-magnetometer",
     PlanPage::InductiveModem, FormatFlag<kImmEnabled>, JsonFlag<kImmEnabled>, Editable, ApplyImm},
    {"imm-device-id", "Device ID:", "0-99", "inductive modem device id", PlanPage::InductiveModem,
     FormatWord<kImmDeviceId>, FormatWord<kImmDeviceId>, LockedUnlessImm,
     ApplyWord<kImmDeviceId, 0, kDeviceIdHighest>},
    {"imm-power", "Transmit power level:", "high|low", "modem transmit power",
     PlanPage::InductiveModem, FormatChoice<kImmLowPower, kImmPowerChoices>,
     JsonChoice<kImmLowPower, kImmPowerChoices>, LockedUnlessImm,
     ApplyChoice<kImmLowPower, kImmPowerChoices>},
    {"imm-data-format", "Data format:", "binary|ascii", "modem data format",
     PlanPage::InductiveModem, FormatChoice<kImmAscii, kImmFormatChoices>,
     JsonChoice<kImmAscii, kImmFormatChoices>, LockedUnlessImm,
     ApplyChoice<kImmAscii, kImmFormatChoices>},

    {"name", "Name:", "6 characters", "deployment name, no spaces", PlanPage::Deployment,
     FormatName, JsonFromText<FormatName>, Editable, ApplyName},
    {"comments", "Comments:", "80 characters", "comment kept with the data", PlanPage::Deployment,
     FormatComments, JsonFromText<FormatComments>, Editable, ApplyComments},
    {"start-time", "Start At:", "YYYY-MM-DD HH:MM[:SS]|now", "planned start, local time",
     PlanPage::Deployment, FormatStart, JsonFromText<FormatStart>, Editable, ApplyStart},

    {"t1", "Transmit length (T1):", "0-65535", "counts", PlanPage::Hardware, FormatWord<kT1>,
     FormatWord<kT1>, LockedUnlessHardwareMode, ApplyWord<kT1, 0, kWordMax>},
    {"t2", "Blanking dist. (T2):", "0-65535", "counts", PlanPage::Hardware, FormatWord<kT2>,
     FormatWord<kT2>, LockedUnlessHardwareMode, ApplyWord<kT2, 0, kWordMax>},
    {"t3", "Receive length (T3):", "0-65535", "counts", PlanPage::Hardware, FormatWord<kT3>,
     FormatWord<kT3>, LockedUnlessHardwareMode, ApplyWord<kT3, 0, kWordMax>},
    {"t4", "Ping interval (T4):", "0-65535", "counts", PlanPage::Hardware, FormatWord<kT4>,
     FormatWord<kT4>, LockedUnlessHardwareMode, ApplyWord<kT4, 0, kWordMax>},
    {"t5", "Burst interval (T5):", "0-65535", "counts; 128 is the 4 Hz burst", PlanPage::Hardware,
     FormatWord<kT5>, FormatWord<kT5>, LockedUnlessHardwareMode, ApplyWord<kT5, 0, kWordMax>},
    {"profile", "Profile:", "single|continuous", "average interval equals measurement interval",
     PlanPage::Hardware, FormatChoice<kProfileContinuous, kProfileChoices>,
     JsonChoice<kProfileContinuous, kProfileChoices>, LockedUnlessHardwareMode,
     ApplyChoice<kProfileContinuous, kProfileChoices>},
    {"beams", "Number of beams:", "1-4", "beams used", PlanPage::Hardware, FormatWord<kBeams>,
     FormatWord<kBeams>, LockedUnlessHardwareMode, ApplyWord<kBeams, 1, kMaxBeams>},
    {"pings", "Number of Pings:", "1-65535", "pings per sample", PlanPage::Hardware,
     FormatWord<kPings>, FormatWord<kPings>, LockedUnlessHardwareMode,
     ApplyWord<kPings, 1, kWordMax>},
    {"diagnostics-cell", "Cell number:", "0-65535", "diagnostics cell", PlanPage::Hardware,
     FormatWord<kDiagnosticsCell>, FormatWord<kDiagnosticsCell>, LockedUnlessHardwareMode,
     ApplyWord<kDiagnosticsCell, 0, kWordMax>},
    {"diagnostics-pings", "Number of Pings (diagnostics):", "0-65535",
     "pings per diagnostic sample", PlanPage::Hardware, FormatWord<kDiagnosticsPings>,
     FormatWord<kDiagnosticsPings>, LockedUnlessHardwareMode,
     ApplyWord<kDiagnosticsPings, 0, kWordMax>},
};

}  // namespace

// A span over the static table, valid for the whole run.
std::span<const PlanField> PlanFields() { return kFields; }

// Linear, case-sensitive search on the exact name. An unknown name gives nullptr, which EditPlan
// reports as an unknown setting.
const PlanField* FindPlanField(std::string_view name) {
    for (const PlanField& field : kFields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

// Covers every PlanPage value; the empty string is returned only for a value outside the enum.
std::string_view PlanPageTitle(PlanPage page) {
    switch (page) {
        case PlanPage::Standard:
            return "Standard";
        case PlanPage::InductiveModem:
            return "Inductive Modem";
        case PlanPage::Deployment:
            return "Deployment";
        case PlanPage::Hardware:
            return "Hardware";
    }
    return "";
}

// An index outside the power choices gives "?" instead of reading past the array.
std::string_view PowerLevelText(int level) {
    if (level < 0 || level >= static_cast<int>(kPowerChoices.size())) return "?";
    return kPowerChoices[static_cast<std::size_t>(level)].shown;
}

}  // namespace hydrel
