#pragma once
// The quick-look page of a deployment: speed and direction over time, a progressive vector
// diagram, a current rose (direction by speed class), pressure, temperature, heading, pitch and
// roll, and battery, drawn into a PNG file without a display. Gaps are shaded and break the
// lines, steps back of the clock are marked, and both are named at the top of the page with
// the records that failed their checksum.

#include <string>

#include "plot/deployment_series.h"

namespace hydrel::plot {

inline constexpr int kPageWidth = 1600;
inline constexpr int kPageHeight = 1800;

// The problems line of the page: gaps, checksum failures and steps back of the clock, or that
// there are none.
std::string ProblemsText(const DeploymentSeries& series);

// Draws the page of `series` (read from `sourceName`) into `pngPath`. False with the reason.
bool WriteQuickLookPng(const DeploymentSeries& series, const std::string& sourceName,
                       const std::string& pngPath, std::string* reason);

}  // namespace hydrel::plot
