#pragma once
// The options of one conversion action as the options dialog offers them: which of its boxes a
// file type leaves enabled, shows or clears, the selection word the boxes make, and the
// selection used when the options are not asked (files of different types).

#include <array>
#include <cstdint>
#include <string>

#include "config/instrument_type.h"

namespace hydrel {

// The boxes of the options dialog, in the order of its layout.
enum class OptionBox {
    Header,
    Velocity,
    Amplitude,
    Sensors,
    Profile,
    ProfileCsv,
    Diagnostics,
    Range,
    Wave,
    Ihmt,  // labelled "NDV" for the laboratory velocimeter; its state goes nowhere
    Nmea,
    IncludeVelocityTime,
    ProfileInterpolation,
    WaveSpectrum,  // "Include file mark" for the laboratory velocimeter
    AnalogScaling,
    IgnoreTimeDiscrepancies,
    FromTime,
    ToTime,
};
inline constexpr std::size_t kOptionBoxCount = static_cast<std::size_t>(OptionBox::ToTime) + 1;

struct OptionBoxRule {
    bool enabled = true;
    bool shown = true;
    bool cleared = false;  // turned off when the dialog opens, whatever it was preset to
};

// What a file type does to every box when the dialog opens. `waveProcessing` is the service
// switch wp, which shows the Wavo's wave-spectrum and IHMT boxes.
struct OptionBoxRules {
    std::array<OptionBoxRule, kOptionBoxCount> boxes{};
    // The laboratory velocimeter converts all its data: the span is replaced by this text.
    bool allData = false;
    // The laboratory velocimeter relabels two boxes.
    bool labVelocimeterLabels = false;

    const OptionBoxRule& operator[](OptionBox box) const {
        return boxes[static_cast<std::size_t>(box)];
    }
    OptionBoxRule& operator[](OptionBox box) { return boxes[static_cast<std::size_t>(box)]; }
};

OptionBoxRules OptionRulesFor(InstrumentType type, bool waveProcessing);

// Service switches of the program's command line that the conversion heeds.
struct ConversionSwitches {
    bool waveProcessing = false;  // wp: the wave-processing bit rides on the wave outputs
    bool serviceX = false;        // x: bit 0x8000, and no profile interpolation preset
};

// The selection when no options dialog is shown.
std::uint32_t DefaultConversionSelection(const ConversionSwitches& switches);

// The values of the options dialog's boxes (an entry per OptionBox; FromTime and ToTime
// unused) as the dialog opens for `type`: the presets, then the type's rules.
struct ConversionOptionValues {
    std::array<bool, kOptionBoxCount> checked{};
    bool operator[](OptionBox box) const { return checked[static_cast<std::size_t>(box)]; }
    bool& operator[](OptionBox box) { return checked[static_cast<std::size_t>(box)]; }
};

// The options kept while the conversion dialog is open, with their values at opening.
struct KeptConversionOptions {
    bool includeVelocityTime = false;
    bool profileInterpolation = true;
    bool ignoreTimeDiscrepancies = false;
    bool analogScaling = false;
    std::string delimiter = ";";
};

ConversionOptionValues PresetOptionValues(InstrumentType type, const KeptConversionOptions& kept,
                                          const ConversionSwitches& switches);

// The selection word the boxes make: the system state log always, each output box's bit, the
// wave-processing bit with the wave outputs under wp, and 0x8000 under x. The laboratory
// velocimeter's relabelled wave-spectrum box is the file mark, no output.
std::uint32_t SelectionFromOptions(const ConversionOptionValues& values, InstrumentType type,
                                   const ConversionSwitches& switches);

}  // namespace hydrel
