/*
 * Builds the chart context menu from a fixed table of eight commands and wires it to a chart
 * placed inside a host widget. BuildChartMenu makes a new menu on each call. ExecChartMenu shows
 * that menu modally and turns the chosen action back into its command id. HostChart connects the
 * chart's context-menu signal, so each right click builds, shows and runs one menu. The state
 * callback is asked once for each entry shown, every time the menu is built.
 */
#include "ui/chart_menu.h"

#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "ui/command_ids.h"

namespace hydrel::ui {

namespace {

struct Entry {
    int id;
    const char* text;
};
// The table sets the menu's order; `offered` only filters it, so the order of ids in `offered` has
// no effect, and an id that is missing here is ignored.
constexpr std::array<Entry, 8> kEntries = {{
    {cmd::kChartClear, "&Clear"},
    {cmd::kChartUndoZoom, "Undo &Zoom"},
    {cmd::kChartFreeze, "&Freeze"},
    {cmd::kChartFreezeAll, "Freeze &All"},
    {cmd::kChartPreserve, "&Preserve"},
    {cmd::kChartScaling, "&Scaling..."},
    {cmd::kChartCustomization, "C&ustomization..."},
    {cmd::kChartExport, "E&xport..."},
}};

}  // namespace

std::unique_ptr<QMenu> BuildChartMenu(const ChartCommandState& state,
                                      const ChartMenuEntries& offered) {
    auto menu = std::make_unique<QMenu>();
    for (const Entry& entry : kEntries) {
        // For example, offering {Clear, Export} gives a menu of two entries.
        if (!offered.empty() &&
            std::find(offered.begin(), offered.end(), entry.id) == offered.end())
            continue;
        QAction* action = menu->addAction(QString::fromUtf8(entry.text));
        action->setData(entry.id);
        const CommandState s = state(entry.id);
        action->setEnabled(s.enabled);
        // An entry is checkable only while it is checked, so an unchecked entry shows no check
        // mark at all.
        action->setCheckable(s.checked);
        action->setChecked(s.checked);
    }
    return menu;
}

int ExecChartMenu(const QPoint& globalPosition, const ChartCommandState& state,
                  const ChartMenuEntries& offered) {
    const std::unique_ptr<QMenu> menu = BuildChartMenu(state, offered);
    const QAction* chosen = menu->exec(globalPosition);
    // Dismissing the menu gives a null action, which maps to 0; no id in the table is 0.
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

void HostChart(QWidget& host, Chart& chart, ChartCommandState state, ChartCommandRunner run,
               ChartMenuEntries offered) {
    // The layout is parented to the host with zero margins, so the chart fills the host edge to
    // edge.
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&chart);
    // The lambda owns the moved callbacks and lives as long as `host`; the axis under the mouse is
    // passed to `run` unchanged.
    QObject::connect(&chart, &Chart::contextMenuWanted, &host,
                     [state = std::move(state), run = std::move(run), offered = std::move(offered)](
                         const QPoint& at, Chart::Axis axis) {
                         const int chosen = ExecChartMenu(at, state, offered);
                         if (chosen != 0) run(chosen, axis);
                     });
}

}  // namespace hydrel::ui
