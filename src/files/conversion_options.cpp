/*
 * Sets, per instrument type, how each options-dialog box starts (enabled, shown, cleared) and
 * turns the final box values into a selection bit word. OptionRulesFor builds the rules through
 * RuleEditor's chained calls. PresetOptionValues sets the presets first and then unchecks every
 * box the rules clear, so the rules win over kept values. SelectionFromOptions maps the boxes to
 * bits through kOutputBits, and DefaultConversionSelection gives the word used when no dialog is
 * shown.
 */
#include "files/conversion_options.h"

#include <initializer_list>

#include "files/conversion_request.h"

namespace hydrel {
namespace {

namespace sel = output_selection;
using B = OptionBox;

// The output boxes and the selection bit each stands for.
struct OutputBit {
    OptionBox box;
    std::uint32_t bit;
};
// Only these eleven boxes add output bits; boxes such as IncludeVelocityTime, Ihmt and
// AnalogScaling have no entry.
constexpr OutputBit kOutputBits[] = {
    {B::Header, sel::kHeader},
    {B::Velocity, sel::kVelocity},
    {B::Amplitude, sel::kAmplitude},
    {B::Sensors, sel::kSensors},
    {B::Diagnostics, sel::kDiagnostics},
    {B::Range, sel::kRange},
    {B::Wave, sel::kWave},
    {B::WaveSpectrum, sel::kWaveSpectrum},
    {B::Profile, sel::kProfile},
    {B::ProfileCsv, sel::kProfileCsv},
    {B::Nmea, sel::kNmea},
};

// Each call sets a flag in one direction only and returns the editor for chaining. Repeating a
// box, as several cases do, has no further effect, and the order of calls among these methods does
// not change the outcome.
class RuleEditor {
public:
    explicit RuleEditor(OptionBoxRules& rules) : rules_(rules) {}
    RuleEditor& Disable(std::initializer_list<OptionBox> boxes) {
        for (OptionBox box : boxes) rules_[box].enabled = false;
        return *this;
    }
    RuleEditor& Hide(std::initializer_list<OptionBox> boxes) {
        for (OptionBox box : boxes) rules_[box].shown = false;
        return *this;
    }
    RuleEditor& Clear(std::initializer_list<OptionBox> boxes) {
        for (OptionBox box : boxes) rules_[box].cleared = true;
        return *this;
    }
    // Range, ignore time discrepancies and include velocity time cleared as well.
    RuleEditor& Tail() {
        return Clear({B::Range, B::IgnoreTimeDiscrepancies, B::IncludeVelocityTime});
    }

private:
    OptionBoxRules& rules_;
};

// Shared by Swivo and Microla, which disable and clear the profile, wave, diagnostics and timing
// options.
void SingleVelocimeterRules(RuleEditor& edit) {
    edit.Disable({B::Profile, B::ProfileCsv, B::Nmea, B::Amplitude, B::Diagnostics, B::Range,
                  B::Wave, B::ProfileInterpolation, B::IgnoreTimeDiscrepancies,
                  B::IncludeVelocityTime})
        .Clear({B::Profile, B::ProfileCsv, B::Diagnostics, B::Range, B::Wave, B::Nmea,
                B::WaveSpectrum, B::IncludeVelocityTime, B::ProfileInterpolation,
                B::IgnoreTimeDiscrepancies});
}

}  // namespace

OptionBoxRules OptionRulesFor(InstrumentType type, bool waveProcessing) {
    // Every box starts enabled, shown and not cleared; a type with no case below keeps these
    // defaults.
    OptionBoxRules rules;
    RuleEditor edit(rules);
    switch (type) {
        case InstrumentType::Hydrel:
            edit.Disable({B::Profile, B::ProfileCsv, B::Amplitude, B::Range, B::Sensors, B::Wave,
                          B::IncludeVelocityTime, B::ProfileInterpolation, B::Nmea})
                .Disable({B::WaveSpectrum, B::Ihmt})
                .Hide({B::WaveSpectrum, B::Ihmt})
                .Clear({B::ProfileInterpolation, B::WaveSpectrum, B::Nmea, B::Wave})
                .Tail();
            break;
        case InstrumentType::Cirrova:
            edit.Disable({B::Diagnostics, B::Range, B::Ihmt})
                .Hide({B::Ihmt})
                .Clear({B::Diagnostics})
                .Tail();
            break;
        case InstrumentType::Wavo:
            edit.Disable({B::Diagnostics, B::Range}).Clear({B::Diagnostics, B::Range});
            // Under wp, the Wavo keeps its IHMT and wave-spectrum boxes shown.
            if (!waveProcessing) edit.Hide({B::Ihmt, B::WaveSpectrum});
            break;
        case InstrumentType::Flowa:
            edit.Disable({B::Profile, B::ProfileCsv, B::Nmea, B::Amplitude, B::Diagnostics, B::Wave,
                          B::IncludeVelocityTime, B::ProfileInterpolation})
                .Disable({B::WaveSpectrum, B::Ihmt})
                .Hide({B::WaveSpectrum, B::Ihmt})
                .Clear({B::Profile, B::ProfileCsv, B::Diagnostics, B::Wave, B::WaveSpectrum,
                        B::Nmea, B::ProfileInterpolation, B::IgnoreTimeDiscrepancies,
                        B::IncludeVelocityTime});
            break;
        case InstrumentType::Longra:
            edit.Disable(
                    {B::Range, B::Wave, B::Nmea, B::IncludeVelocityTime, B::ProfileInterpolation})
                .Disable({B::WaveSpectrum, B::Ihmt})
                .Hide({B::WaveSpectrum, B::Ihmt})
                .Clear({B::Diagnostics})
                .Tail()
                .Clear({B::ProfileInterpolation, B::WaveSpectrum, B::Nmea, B::Wave});
            break;
        case InstrumentType::Swivo:
            SingleVelocimeterRules(edit);
            edit.Disable({B::WaveSpectrum}).Hide({B::WaveSpectrum, B::Ihmt});
            break;
        case InstrumentType::Microla:
            // As the other velocimeter, but the whole file is converted and the wave-spectrum
            // box becomes the file mark.
            SingleVelocimeterRules(edit);
            // This must follow SingleVelocimeterRules, which disabled the box; the box stays
            // cleared all the same.
            rules[B::IncludeVelocityTime].enabled = true;
            edit.Disable({B::FromTime, B::ToTime}).Hide({B::ToTime});
            rules.allData = true;
            rules.labVelocimeterLabels = true;
            break;
    }
    return rules;
}

std::uint32_t DefaultConversionSelection(const ConversionSwitches& switches) {
    std::uint32_t selection = sel::kDefault;
    if (switches.waveProcessing) selection |= sel::kWaveOption;
    if (switches.serviceX) selection |= sel::kServiceX;
    return selection;
}

ConversionOptionValues PresetOptionValues(InstrumentType type, const KeptConversionOptions& kept,
                                          const ConversionSwitches& switches) {
    ConversionOptionValues values;
    for (OptionBox box :
         {B::Header, B::Velocity, B::Amplitude, B::Sensors, B::Diagnostics, B::Range, B::Wave}) {
        values[box] = true;
    }
    values[B::IncludeVelocityTime] = kept.includeVelocityTime;
    values[B::AnalogScaling] = kept.analogScaling;
    values[B::IgnoreTimeDiscrepancies] = kept.ignoreTimeDiscrepancies;
    // Interpolation is preset on only for Cirrova and Wavo without x, and neither type's rules
    // clear it.
    values[B::ProfileInterpolation] =
        (type == InstrumentType::Cirrova || type == InstrumentType::Wavo) && !switches.serviceX;
    const OptionBoxRules rules = OptionRulesFor(type, switches.waveProcessing);
    // Clearing runs after the presets, so for example a kept IncludeVelocityTime of true still
    // opens unchecked for Hydrel through Tail.
    for (std::size_t i = 0; i < kOptionBoxCount; ++i) {
        if (rules.boxes[i].cleared) values.checked[i] = false;
    }
    return values;
}

std::uint32_t SelectionFromOptions(const ConversionOptionValues& values, InstrumentType type,
                                   const ConversionSwitches& switches) {
    // The system state bit is set whatever the boxes hold.
    std::uint32_t selection = sel::kSystemState;
    for (const OutputBit& output : kOutputBits) {
        // The Microla's wave-spectrum box is its file mark, so it adds no bit.
        if (output.box == B::WaveSpectrum && type == InstrumentType::Microla) continue;
        if (values[output.box]) selection |= output.bit;
    }
    // The wave-processing bit needs both the Wave box checked and the wp switch.
    if (values[B::Wave] && switches.waveProcessing) selection |= sel::kWaveOption;
    if (switches.serviceX) selection |= sel::kServiceX;
    return selection;
}

}  // namespace hydrel
