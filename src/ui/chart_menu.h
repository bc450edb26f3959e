#pragma once
// The context menu of every chart (menu 162): Clear, Undo Zoom, Freeze, Freeze All, Preserve,
// Scaling..., Customization..., Export..., enabled and checked as the chart says.

#include <QMenu>
#include <functional>
#include <memory>

#include "ui/command_state.h"

namespace hydrel::ui {

using ChartCommandState = std::function<CommandState(int commandId)>;

// The menu; each action carries its command id as data.
std::unique_ptr<QMenu> BuildChartMenu(const ChartCommandState& state);

// Shows the menu at `globalPosition`; the chosen command id, or 0.
int ExecChartMenu(const QPoint& globalPosition, const ChartCommandState& state);

}  // namespace hydrel::ui
