#pragma once
// The colours of the four colour schemes: the tabular view's palette (0x00BBGGRR values) and
// the charts' palette (0xAABBGGRR values), as the instrument program has always stored them.

#include <QColor>
#include <array>
#include <cstdint>

namespace hydrel::ui {

enum class ColorScheme { kBlue = 0, kGray = 1, kWhite = 2, kBlack = 3 };
inline constexpr int kColorSchemes = 4;
inline constexpr ColorScheme kDefaultColorScheme = ColorScheme::kWhite;

// The scheme for a stored `ColorScheme` number; numbers outside 0-3 give the default.
ColorScheme ColorSchemeFromNumber(int number);

// A colour stored as 0x00BBGGRR or 0xAABBGGRR (red in the low byte).
QColor ColorFromBgr(std::uint32_t value);

inline constexpr int kBeamColours = 6;

struct TablePalette {
    QColor text;
    QColor background;
    QColor boxFrame;
    QColor titleBackground;
    std::array<QColor, kBeamColours> beams;  // column labels of beams 1-4 and two more
};

inline constexpr int kChartSeriesColours = 10;

struct ChartPalette {
    QColor background;
    QColor textAndAxes;
    QColor plotFirst;
    QColor plotSecond;
    std::array<QColor, kChartSeriesColours> series;
};

TablePalette TablePaletteFor(ColorScheme scheme);
ChartPalette ChartPaletteFor(ColorScheme scheme);

// The sweep marker is the same yellow in every scheme.
QColor SweepMarkerColour();

}  // namespace hydrel::ui
