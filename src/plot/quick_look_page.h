#pragma once
// The quick-look page of a deployment: speed and direction over time, a progressive vector
// diagram, a current rose (direction by speed class), pressure, temperature, heading, pitch and
// roll, and battery, drawn into a PNG file without a display. Gaps are shaded and break the
// lines, steps back of the clock are marked, and both are named at the top of the page with
// the records that failed their checksum.

#include <cstdint>
#include <string>
#include <vector>

#include "plot/deployment_series.h"

namespace hydrel::plot {

inline constexpr int kPageWidth = 1600;
inline constexpr int kPageHeight = 1800;

// The problems line of the page: gaps, checksum failures and steps back of the clock, or that
// there are none.
std::string ProblemsText(const DeploymentSeries& series);

// A drawn page in memory: rows of 32-bit pixels, 0xffRRGGBB in native byte order (what a
// window toolkit takes as an RGB32 image without copying).
struct QuickLookImage {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    std::vector<std::uint8_t> pixels;
};

// Draws the page of `series` (read from `sourceName`) into memory, for a window that shows it.
QuickLookImage RenderQuickLookPage(const DeploymentSeries& series, const std::string& sourceName);

// Draws the page of `series` (read from `sourceName`) into `pngPath`. False with the reason.
bool WriteQuickLookPng(const DeploymentSeries& series, const std::string& sourceName,
                       const std::string& pngPath, std::string* reason);

}  // namespace hydrel::plot
