#pragma once
// The texts of the online tabular view: every box with its title, column labels, row labels
// and formatted values, computed from a snapshot. The view only draws them.

#include <string>
#include <vector>

#include "ui/online_snapshot.h"

namespace hydrel::ui {

struct TabularRow {
    std::string label;
    std::vector<std::string> values;
};

struct TabularBox {
    std::string title;
    // Labels over the value columns (the beam columns of the current box); empty otherwise.
    std::vector<std::string> columnLabels;
    std::vector<TabularRow> rows;
    // The rows are laid out in this many label-value column pairs side by side.
    int pairColumns = 1;
};

// Beam column labels of the current box for the coordinate system, one per beam.
std::vector<std::string> BeamColumnLabels(CoordinateSystem system, int beams);

// The boxes in drawing order. `xSwitch` adds the logger's hardware revision.
std::vector<TabularBox> TabularBoxes(const OnlineSnapshot& snapshot, bool xSwitch);

}  // namespace hydrel::ui
