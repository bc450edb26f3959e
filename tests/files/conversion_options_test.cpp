/*
 * Tests the per-instrument option rules. OptionRulesFor gives each option box's enabled and shown
 * state. PresetOptionValues fills the box values from kept options and service switches.
 * SelectionFromOptions turns those values into the output selection word. kTypes fixes, for each
 * type, the exceptions the dialog applies and the word its presets produce.
 */
#include "files/conversion_options.h"

#include <gtest/gtest.h>

#include "files/conversion_request.h"

namespace hydrel {
namespace {

using B = OptionBox;
namespace sel = output_selection;

// One row of kTypes: every box not listed in disabled must be enabled and every box not listed in
// hidden must be shown, so each list names only the exceptions.
struct TypeCase {
    InstrumentType type;
    std::vector<B> disabled;
    std::vector<B> hidden;
    std::uint32_t selection;  // of the preset boxes
};

// What each type leaves of the boxes when the options dialog opens, and the selection word
// its presets make.
const TypeCase kTypes[] = {
    {InstrumentType::Hydrel,
     {B::Profile, B::ProfileCsv, B::Amplitude, B::Range, B::Sensors, B::Wave,
      B::IncludeVelocityTime, B::ProfileInterpolation, B::Nmea, B::WaveSpectrum, B::Ihmt},
     {B::WaveSpectrum, B::Ihmt},
     // Amplitude and Sensors are disabled but keep their preset.
     sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors |
         sel::kDiagnostics},
    {InstrumentType::Cirrova,
     {B::Diagnostics, B::Range, B::Ihmt},
     {B::Ihmt},
     sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors |
         sel::kWave},
    {InstrumentType::Wavo,
     {B::Diagnostics, B::Range},
     {B::Ihmt, B::WaveSpectrum},
     sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors |
         sel::kWave},
    {InstrumentType::Flowa,
     {B::Profile, B::ProfileCsv, B::Nmea, B::Amplitude, B::Diagnostics, B::Wave,
      B::IncludeVelocityTime, B::ProfileInterpolation, B::WaveSpectrum, B::Ihmt},
     {B::WaveSpectrum, B::Ihmt},
     sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors |
         sel::kRange},
    {InstrumentType::Longra,
     {B::Range, B::Wave, B::Nmea, B::IncludeVelocityTime, B::ProfileInterpolation, B::WaveSpectrum,
      B::Ihmt},
     {B::WaveSpectrum, B::Ihmt},
     sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors},
    {InstrumentType::Swivo,
     {B::Profile, B::ProfileCsv, B::Nmea, B::Amplitude, B::Diagnostics, B::Range, B::Wave,
      B::ProfileInterpolation, B::IgnoreTimeDiscrepancies, B::IncludeVelocityTime, B::WaveSpectrum},
     {B::WaveSpectrum, B::Ihmt},
     sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors},
    {InstrumentType::Microla,
     {B::Profile, B::ProfileCsv, B::Nmea, B::Amplitude, B::Diagnostics, B::Range, B::Wave,
      B::ProfileInterpolation, B::IgnoreTimeDiscrepancies, B::FromTime, B::ToTime},
     {B::ToTime},
     sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors},
};

TEST(ConversionOptions, EachTypeDisablesHidesAndSelectsItsBoxes) {
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const OptionBoxRules rules = OptionRulesFor(c.type, false);
        for (std::size_t i = 0; i < kOptionBoxCount; ++i) {
            // Casts every index below kOptionBoxCount to a box, so the loop relies on boxes
            // numbered from 0 without gaps.
            const auto box = static_cast<B>(i);
            const bool disabled =
                std::find(c.disabled.begin(), c.disabled.end(), box) != c.disabled.end();
            const bool hidden = std::find(c.hidden.begin(), c.hidden.end(), box) != c.hidden.end();
            // Enabled and shown are checked separately because they can differ, e.g. the Swivo's
            // Ihmt box is enabled but hidden, and the Hydrel's Amplitude box is disabled but
            // shown.
            EXPECT_EQ(rules[box].enabled, !disabled) << "box " << i;
            EXPECT_EQ(rules[box].shown, !hidden) << "box " << i;
        }
        KeptConversionOptions kept;
        kept.includeVelocityTime = true;  // cleared by every type but the Wavo
        const ConversionOptionValues values = PresetOptionValues(c.type, kept, {});
        // The presets must convert to the row's selection word; kSystemState is part of every row.
        EXPECT_EQ(SelectionFromOptions(values, c.type, {}), c.selection);
        EXPECT_EQ(values[B::IncludeVelocityTime], c.type == InstrumentType::Wavo);
    }
}

TEST(ConversionOptions, ProfileInterpolationAndServiceSwitches) {
    const KeptConversionOptions kept;
    // For the Cirrova, profile interpolation is preset on unless the second switch is set; for the
    // Hydrel it is preset off.
    EXPECT_TRUE(PresetOptionValues(InstrumentType::Cirrova, kept, {})[B::ProfileInterpolation]);
    EXPECT_FALSE(
        PresetOptionValues(InstrumentType::Cirrova, kept, {false, true})[B::ProfileInterpolation]);
    EXPECT_FALSE(PresetOptionValues(InstrumentType::Hydrel, kept, {})[B::ProfileInterpolation]);
    // Under wp the Wavo shows its wave-processing boxes and the wave outputs carry the bit.
    EXPECT_TRUE(OptionRulesFor(InstrumentType::Wavo, true)[B::WaveSpectrum].shown);
    const ConversionSwitches wp{true, false};
    const ConversionOptionValues wavo = PresetOptionValues(InstrumentType::Wavo, kept, wp);
    EXPECT_NE(SelectionFromOptions(wavo, InstrumentType::Wavo, wp) & sel::kWaveOption, 0u);
    // The defaults differ by single bits: the first switch adds 0x0080 (0x437F becomes 0x43FF) and
    // the second adds 0x8000 (0x437F becomes 0xC37F).
    EXPECT_EQ(DefaultConversionSelection({}), 0x437Fu);
    EXPECT_EQ(DefaultConversionSelection(wp), 0x43FFu);
    EXPECT_EQ(DefaultConversionSelection({false, true}), 0xC37Fu);
}

TEST(ConversionOptions, LabVelocimeterFileMarkIsNoOutput) {
    const OptionBoxRules rules = OptionRulesFor(InstrumentType::Microla, false);
    // The Microla rules mark all data and lab velocimeter labels, and they keep the WaveSpectrum
    // box both enabled and shown.
    EXPECT_TRUE(rules.allData);
    EXPECT_TRUE(rules.labVelocimeterLabels);
    EXPECT_TRUE(rules[B::WaveSpectrum].enabled && rules[B::WaveSpectrum].shown);
    ConversionOptionValues values;
    values[B::WaveSpectrum] = true;
    // For the Microla a checked WaveSpectrum box adds no output bit, leaving only kSystemState,
    // while the same box adds kWaveSpectrum for the Wavo.
    EXPECT_EQ(SelectionFromOptions(values, InstrumentType::Microla, {}), sel::kSystemState);
    EXPECT_EQ(SelectionFromOptions(values, InstrumentType::Wavo, {}),
              sel::kSystemState | sel::kWaveSpectrum);
}

}  // namespace
}  // namespace hydrel
