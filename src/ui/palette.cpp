/*
 * Builds the tabular view's and the charts' palettes for a colour scheme from fixed tables of
 * colour values, each turned into a QColor by ColorFromBgr. The scheme's enum value picks one row
 * of kTable or kChart, and BeamColoursFor picks one of two six-colour beam sets. The table palette
 * takes the six beam colours as they are. The chart palette takes them as series 0-5 and the four
 * kExtraSeries as series 6-9. ColorSchemeFromNumber turns a stored number into a scheme that
 * indexes inside the four-row tables.
 */
#include "ui/palette.h"

#include <span>

namespace hydrel::ui {

namespace {

// The beam set of the blue, gray and black schemes.
constexpr std::array<std::uint32_t, kBeamColours> kBrightBeams = {0xFFFFFF, 0x00FFFF, 0x00FF00,
                                                                  0xFFFF00, 0x0000FF, 0xFF00FF};
// On the white scheme the bright colours would vanish; darker ones stand in for them.
constexpr std::array<std::uint32_t, kBeamColours> kWhiteSchemeBeams = {
    0x800000, 0x0000FF, 0x008000, 0xFF00FF, 0xFFFF00, 0x00FFFF};
// Series 7-10 of the charts are the same in every scheme.
constexpr std::array<std::uint32_t, 4> kExtraSeries = {0x000080, 0x008000, 0x800000, 0x800080};

struct TableColours {
    std::uint32_t text, background, frame, title;
};
// Rows are in the enum's order, because TablePaletteFor and ChartPaletteFor index by the scheme's
// integer value. Reordering either the rows or the enumerators would swap schemes.
constexpr std::array<TableColours, kColorSchemes> kTable = {{
    {0xF3F3F3, 0x4D301A, 0x626262, 0x503E2C},  // Blue
    {0xF3F3F3, 0x575757, 0xCCCCCC, 0x3C3C3C},  // Gray
    {0x000000, 0xF3F3F3, 0x1E1E1E, 0xDDDDDD},  // White
    {0xF3F3F3, 0x1E1E1E, 0xCCCCCC, 0x3C3C3C},  // Black
}};

struct ChartColours {
    std::uint32_t background, text, plotFirst, plotSecond;
};
constexpr std::array<ChartColours, kColorSchemes> kChart = {{
    {0x4D301A, 0xF3F3F3, 0xC7C3BD, 0x503E2C},  // Blue
    {0x575757, 0xF3F3F3, 0x000000, 0x3C3C3C},  // Gray
    {0xF3F3F3, 0x000000, 0x808080, 0xFFFFFF},  // White
    {0x1E1E1E, 0xF3F3F3, 0x000000, 0x3C3C3C},  // Black
}};

// Only kWhite gets the darker set.
const std::array<std::uint32_t, kBeamColours>& BeamColoursFor(ColorScheme scheme) {
    return scheme == ColorScheme::kWhite ? kWhiteSchemeBeams : kBrightBeams;
}

// Writes `values` into `colours` from index `first` on.
template <std::size_t N>
void PutColours(std::array<QColor, N>& colours, std::size_t first,
                std::span<const std::uint32_t> values) {
    // Stops at the array's end, so values past N are dropped instead of written out of bounds.
    // Writing the four extra series from index 6 into the ten chart series fills 6 to 9 exactly.
    for (std::size_t i = 0; i < values.size() && first + i < N; ++i) {
        colours[first + i] = ColorFromBgr(values[i]);
    }
}

}  // namespace

ColorScheme ColorSchemeFromNumber(int number) {
    // A number such as -1 or 4 gives the white default, so a scheme made here can safely index the
    // four-row tables.
    if (number < 0 || number >= kColorSchemes) return kDefaultColorScheme;
    return static_cast<ColorScheme>(number);
}

// The low byte is red, the next green, the third blue; the top byte is dropped, so every colour
// comes out opaque. For example, 0x123456 gives red 0x56, green 0x34 and blue 0x12.
QColor ColorFromBgr(std::uint32_t value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

TablePalette TablePaletteFor(ColorScheme scheme) {
    const TableColours& c = kTable[static_cast<std::size_t>(scheme)];
    // The braces leave the beam array default-constructed; PutColours fills it next.
    TablePalette palette{ColorFromBgr(c.text),
                         ColorFromBgr(c.background),
                         ColorFromBgr(c.frame),
                         ColorFromBgr(c.title),
                         {}};
    PutColours(palette.beams, 0, BeamColoursFor(scheme));
    return palette;
}

ChartPalette ChartPaletteFor(ColorScheme scheme) {
    const ChartColours& c = kChart[static_cast<std::size_t>(scheme)];
    ChartPalette palette{ColorFromBgr(c.background),
                         ColorFromBgr(c.text),
                         ColorFromBgr(c.plotFirst),
                         ColorFromBgr(c.plotSecond),
                         {}};
    PutColours(palette.series, 0, BeamColoursFor(scheme));
    // After the six beam colours, the scheme-independent extra series go into 6-9.
    PutColours(palette.series, kBeamColours, kExtraSeries);
    return palette;
}

QColor SweepMarkerColour() { return ColorFromBgr(0x00FFFF); }

}  // namespace hydrel::ui
