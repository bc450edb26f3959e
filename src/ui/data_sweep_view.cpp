/*
 * Implements the sweeping time chart shared by the chart views. SetupChart keeps the plan and
 * takes the layout from a snapshot. SetTimeSpan sizes the Sweep and the chart's point count from
 * that plan. AddPoint writes one value per series at the sweep's next index. Layout and Values
 * come from the subclass; CSingleSweepView forwards both to its chart kind. Menu commands come in
 * through HostChart. Commands that concern every chart, and time-span changes, leave as signals
 * for the owner to apply.
 */
#include "ui/data_sweep_view.h"

#include <algorithm>

#include "ui/chart_menu.h"
#include "ui/command_ids.h"
#include "ui/graph_dlg.h"

namespace hydrel::ui {

// HostChart gets two callbacks, so the chart's context menu asks this view for command states and
// runs commands through it.
CDataSweepView::CDataSweepView(const CommandStateSource& commands, QWidget* parent)
    : QWidget(parent), commands_(commands), chart_(new Chart(this)) {
    HostChart(
        *this, *chart_, [this](int id) { return ChartCommandState(id); },
        [this](int id, Chart::Axis axis) { RunChartCommand(id, axis); });
    chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("Time (s)"));
}

std::string CDataSweepView::CurrentTitle() const {
    // With cellSuffix set, the title names the selected cell, which SetSelectedCell keeps at 0 or
    // above.
    return layout_.cellSuffix ? TitleWithCell(layout_.title, cell_) : layout_.title;
}

void CDataSweepView::SetupChart(const OnlineSnapshot& snapshot, ColorScheme scheme,
                                bool resetRanges) {
    plan_ = snapshot;
    layout_ = Layout(snapshot);
    const int series = static_cast<int>(layout_.series.size());
    // SetSize is called only when the number of series changes. It takes the point count from the
    // sweep as currently configured.
    if (series != chart_->SeriesCount()) chart_->SetSize(series, static_cast<int>(sweep_.Points()));
    if (resetRanges) {
        chart_->SetRange(Chart::Axis::kLeft, layout_.left.min, layout_.left.max);
        // The right axis range is set only for a two-axis layout, which is marked by a non-empty
        // right label.
        if (!layout_.rightLabel.empty()) {
            chart_->SetRange(Chart::Axis::kRight, layout_.right.min, layout_.right.max);
        }
    }
    chart_->SetTitle(QString::fromStdString(CurrentTitle()));
    chart_->SetAxisLabel(Chart::Axis::kLeft, QString::fromStdString(layout_.leftLabel));
    chart_->SetAxisLabel(Chart::Axis::kRight, QString::fromStdString(layout_.rightLabel));
    chart_->SetColours(ChartPaletteFor(scheme));
    for (int s = 0; s < series; ++s) {
        chart_->SetSeriesName(s,
                              QString::fromStdString(layout_.series[static_cast<std::size_t>(s)]));
        // A two-axis chart draws its second series against the right axis.
        chart_->SetOnRightAxis(s, !layout_.rightLabel.empty() && s == 1);
    }
    chart_->SetMarker(0.0);
    chart_->Redraw();
}

// Clears first, so the sweep restarts at the left edge. The sweep is then configured from the plan
// kept by SetupChart; its points per second depend on the interval, the raw-magnetometer and 4 Hz
// flags, and the measurement mode.
void CDataSweepView::SetTimeSpan(unsigned seconds) {
    ClearChart();
    const InstrumentView& i = plan_.instrument;
    const PlanView& p = plan_.plan;
    sweep_.Configure(BoundedTimeSpan(seconds),
                     SweepPointsPerSecond(p.measurementInterval, p.rawMagnetometer, p.fourHz,
                                          i.measurementMode));
    chart_->SetRange(Chart::Axis::kX, 0.0, sweep_.TimeSpan());
    // The max with 1 gives a chart that has not been set up yet one series.
    chart_->SetSize(std::max(chart_->SeriesCount(), 1), static_cast<int>(sweep_.Points()));
    chart_->SetTitle(QString::fromStdString(CurrentTitle()));
    chart_->SetMarker(0.0);
    chart_->Redraw();
}

void CDataSweepView::AddPoint(const OnlineSnapshot& snapshot, bool activeView) {
    const std::optional<unsigned> next = sweep_.NextIndex();
    // NextIndex yields nothing when the sweep takes no point, such as while frozen. Then neither
    // the chart nor the sweep moves.
    if (!next) return;
    const int index = static_cast<int>(*next);
    const double x = sweep_.XOf(*next);
    // Every series gets the same x for this slot, so a later pass that overwrites the slot
    // replaces both x and y.
    for (int s = 0; s < chart_->SeriesCount(); ++s) chart_->SetX(s, index, x);
    chart_->SetMarker(x);
    const std::vector<double> values = Values(snapshot);
    for (int s = 0; s < chart_->SeriesCount(); ++s) {
        const auto v = static_cast<std::size_t>(s);
        // A series beyond the values the subclass returned gets kNoData, so the old pass's point
        // there is not left standing.
        chart_->SetY(s, index, v < values.size() ? values[v] : kNoData);
    }
    if (activeView) chart_->Redraw();
    // The sweep advances last, so this point lands at the index NextIndex gave.
    sweep_.Advanced();
}

void CDataSweepView::ClearChart() {
    chart_->ClearData();
    sweep_.Restart();
    chart_->SetMarker(0.0);
    if (isVisible()) chart_->Redraw();
}

void CDataSweepView::SetSelectedCell(int cell) {
    cell_ = std::max(cell, 0);
    chart_->SetTitle(QString::fromStdString(CurrentTitle()));
}

// Freeze and Freeze All take their enabled state from the document and their check marks from this
// sweep's flags. Preserve is always off, and every other command is enabled and unchecked.
CommandState CDataSweepView::ChartCommandState(int commandId) const {
    const CommandState document = commands_.State(commandId);
    switch (commandId) {
        case cmd::kChartFreeze:
            return {document.enabled, sweep_.frozen};
        case cmd::kChartFreezeAll:
            return {document.enabled, sweep_.allFrozen};
        case cmd::kChartPreserve:
            return {false, false};
        default:
            return {true, false};
    }
}

// Clear and Freeze All emit signals because they act on every chart. Freeze toggles only this
// chart's sweep.
void CDataSweepView::RunChartCommand(int commandId, Chart::Axis axis) {
    switch (commandId) {
        case cmd::kChartClear:
            emit clearAllRequested();
            break;
        case cmd::kChartUndoZoom:
            chart_->UndoZoom();
            break;
        case cmd::kChartFreeze:
            sweep_.frozen = !sweep_.frozen;
            break;
        case cmd::kChartFreezeAll:
            emit freezeAllToggled();
            break;
        case cmd::kChartScaling:
            Scale(axis);
            break;
        case cmd::kChartCustomization:
            Customize();
            break;
        case cmd::kChartExport:
            chart_->ExportWithDialog();
            break;
        default:
            break;
    }
}

// The dialog opens with the current time span and the range of the axis the menu was opened over.
// On Cancel nothing changes.
void CDataSweepView::Scale(Chart::Axis axis) {
    const AxisRange range = chart_->Range(axis);
    GraphScaling scaling;
    scaling.timeSpan = sweep_.TimeSpan();
    scaling.min = range.min;
    scaling.max = range.max;
    CGraphDlg dialog(scaling, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const GraphScaling values = dialog.Values();
    // In sensors-only mode the chart keeps its time span; otherwise it covers at least four
    // measurement intervals.
    const unsigned span = plan_.instrument.measurementMode != 0
                              ? ScalingTimeSpan(values.timeSpan, plan_.plan.measurementInterval)
                              : sweep_.TimeSpan();
    // The value range applies at once; the time span goes back through timeSpanRequested to the
    // view's owner.
    chart_->SetRange(axis, values.min, values.max);
    emit timeSpanRequested(span);
}

// After an accepted customization, the x axis maximum, truncated to whole seconds, becomes the
// requested span through ScalingTimeSpan. For example, 120.7 s is passed on as 120.
void CDataSweepView::Customize() {
    if (!chart_->Customize()) return;
    const double xMax = chart_->Range(Chart::Axis::kX).max;
    emit timeSpanRequested(
        ScalingTimeSpan(static_cast<long long>(xMax), plan_.plan.measurementInterval));
}

CSingleSweepView::CSingleSweepView(int kind, const CommandStateSource& commands, QWidget* parent)
    : CDataSweepView(commands, parent), kind_(kind) {}

ChartLayout CSingleSweepView::Layout(const OnlineSnapshot& snapshot) const {
    return LayoutOf(kind_, snapshot);
}

// The selected cell is passed along, so values that depend on the cell follow SetSelectedCell.
std::vector<double> CSingleSweepView::Values(const OnlineSnapshot& snapshot) const {
    return ValuesOf(kind_, snapshot, SelectedCell());
}

}  // namespace hydrel::ui
