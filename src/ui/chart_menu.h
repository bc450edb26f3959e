#pragma once
// The context menu of every chart (menu 162): Clear, Undo Zoom, Freeze, Freeze All, Preserve,
// Scaling..., Customization..., Export..., enabled and checked as the chart says.

#include <QMenu>
#include <functional>
#include <memory>
#include <vector>

#include "ui/chart.h"
#include "ui/command_state.h"

namespace hydrel::ui {

using ChartCommandState = std::function<CommandState(int commandId)>;

// The entries a chart's menu offers, by command id, in the menu's order; empty: all of them
// (the calibration graphs have no Freeze or Preserve).
using ChartMenuEntries = std::vector<int>;

// The menu; each action carries its command id as data.
std::unique_ptr<QMenu> BuildChartMenu(const ChartCommandState& state,
                                      const ChartMenuEntries& offered = {});

// Shows the menu at `globalPosition`; the chosen command id, or 0.
int ExecChartMenu(const QPoint& globalPosition, const ChartCommandState& state,
                  const ChartMenuEntries& offered = {});

// Runs a chosen chart command with the axis that was under the mouse.
using ChartCommandRunner = std::function<void(int commandId, Chart::Axis axis)>;

// Puts `chart` alone into `host`, edge to edge, with the context menu on it: `state` says how
// each entry shows, `run` runs the chosen one.
void HostChart(QWidget& host, Chart& chart, ChartCommandState state, ChartCommandRunner run,
               ChartMenuEntries offered = {});

}  // namespace hydrel::ui
