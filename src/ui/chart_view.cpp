/*
 * Shows two profile charts side by side, each plotting one analog input's scaled value against
 * negated velocity pressure. AddPoint appends one point per side to points_ and trims the oldest
 * block once a side is over kProfileMaxPoints. DrawSide rewrites the whole held list into its
 * chart. AddPoint, the menu's state callback and RunChartCommand all share frozen_: a frozen side
 * still receives points, but each one has the no-data x. OnContextMenu sends Scaling to Scale
 * together with the clicked axis, and every other choice to RunChartCommand.
 */
#include "ui/chart_view.h"

#include <QHBoxLayout>
#include <algorithm>

#include "ui/chart_menu.h"
#include "ui/command_ids.h"
#include "ui/graph_dlg.h"

namespace hydrel::ui {

namespace {
// This is an input's full scale in counts, used by ResetXRanges. For example, scale 0.0001 and
// offset 0 give an x range of 0 to 6.5536.
constexpr double kAnalogSpan = 65536.0;
constexpr AxisRange kDepthRange{-50.0, 0.0};  // dbar, drawn downward
}  // namespace

CChartView::CChartView(const CommandStateSource& commands, QWidget* parent)
    : QWidget(parent), commands_(commands) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int side = 0; side < 2; ++side) {
        auto* chart = new Chart(this, Chart::Kind::kXyPoints);
        // A side can hold at most kProfileMaxPoints + 1 points, because AddPoint trims only after
        // the list goes past kProfileMaxPoints and then appends one more.
        chart->SetSize(1, kProfileMaxPoints + 1);
        charts_[static_cast<std::size_t>(side)] = chart;
        layout->addWidget(chart);
        connect(
            chart, &Chart::contextMenuWanted, this,
            [this, side](const QPoint& at, Chart::Axis axis) { OnContextMenu(side, at, axis); });
    }
}

void CChartView::SetupCharts(const OnlineSnapshot& snapshot, ColorScheme scheme, bool resetRanges) {
    // The x ranges are reset before the loop, so each side has its range before it is drawn.
    if (resetRanges) ResetXRanges(snapshot);
    for (std::size_t side = 0; side < 2; ++side) {
        Chart& chart = *charts_[side];
        chart.SetColours(ChartPaletteFor(scheme));
        chart.SetTitle(QString::fromStdString(snapshot.analog.labels[side]));
        chart.SetAxisLabel(Chart::Axis::kX, QString::fromStdString(snapshot.analog.units[side]));
        chart.SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("Pressure (dBar)"));
        // Only the depth axis is reset here; the x axis comes from ResetXRanges.
        if (resetRanges) chart.SetRange(Chart::Axis::kLeft, kDepthRange.min, kDepthRange.max);
        DrawSide(static_cast<int>(side));
    }
}

void CChartView::ResetXRanges(const OnlineSnapshot& snapshot) {
    for (std::size_t side = 0; side < 2; ++side) {
        charts_[side]->SetRange(
            Chart::Axis::kX, 0.0,
            snapshot.analog.profileScale[side] * kAnalogSpan + snapshot.analog.profileOffset[side]);
    }
}

void CChartView::AddPoint(const OnlineSnapshot& snapshot, bool activeView) {
    // With only one side frozen, that side still gets a point, but its x is kNoData.
    if (frozen_[0] && frozen_[1]) return;
    const std::array<double, 2> counts{double(snapshot.analogIn1), double(snapshot.analogIn2)};
    for (std::size_t side = 0; side < 2; ++side) {
        std::vector<QPointF>& points = points_[side];
        // The trim runs before the append: at 4999 held points the oldest 100 are dropped, leaving
        // 4899, and the new point makes 4900.
        if (static_cast<int>(points.size()) > kProfileMaxPoints) {
            points.erase(points.begin(), points.begin() + kProfileDropPoints);
        }
        const double x = frozen_[side] ? kNoData
                                       : counts[side] * snapshot.analog.profileScale[side] +
                                             snapshot.analog.profileOffset[side];
        // y is the negated pressure, so deeper readings plot lower, inside the default -50..0
        // range.
        points.emplace_back(x, -snapshot.velocityPressure);
        // When the tab is not active, points are only stored; Redraw or SetupCharts draws them
        // later.
        if (activeView) DrawSide(static_cast<int>(side));
    }
}

void CChartView::DrawSide(int side) {
    Chart& chart = *charts_[static_cast<std::size_t>(side)];
    const std::vector<QPointF>& points = points_[static_cast<std::size_t>(side)];
    // Each draw clears the chart and rewrites every held point, up to 4999 of them.
    chart.ClearData();
    for (std::size_t i = 0; i < points.size(); ++i) {
        chart.SetX(0, static_cast<int>(i), points[i].x());
        chart.SetY(0, static_cast<int>(i), points[i].y());
    }
    chart.Redraw();
}

void CChartView::ClearCharts() {
    for (std::size_t side = 0; side < 2; ++side) {
        points_[side].clear();
        DrawSide(static_cast<int>(side));
    }
}

void CChartView::Redraw() {
    for (int side = 0; side < 2; ++side) DrawSide(side);
}

void CChartView::OnContextMenu(int side, const QPoint& globalPosition, Chart::Axis axis) {
    // Freeze shows checked when either side is frozen, and Freeze All when both are. Both take
    // their enabling from commands_. Preserve is disabled, and every other entry is enabled.
    const int chosen = ExecChartMenu(globalPosition, [this](int id) -> CommandState {
        switch (id) {
            case cmd::kChartFreeze:
            case cmd::kChartFreezeAll:
                return {commands_.State(id).enabled, id == cmd::kChartFreeze
                                                         ? (frozen_[0] || frozen_[1])
                                                         : (frozen_[0] && frozen_[1])};
            case cmd::kChartPreserve:
                return {false, false};
            default:
                return {true, false};
        }
    });
    // From the menu, Scaling uses the axis under the mouse; RunChartCommand's own Scaling case
    // uses the left axis.
    if (chosen == cmd::kChartScaling) {
        Scale(side, axis);
    } else if (chosen != 0) {
        RunChartCommand(chosen, side);
    }
}

void CChartView::RunChartCommand(int commandId, int side) {
    const auto s = static_cast<std::size_t>(side);
    switch (commandId) {
        case cmd::kChartClear:
            points_[s].clear();
            DrawSide(side);
            break;
        case cmd::kChartUndoZoom:
            charts_[s]->UndoZoom();
            break;
        case cmd::kChartFreeze:
            // Freeze toggles only this side; Freeze All sets both sides and never clears them.
            frozen_[s] = !frozen_[s];
            break;
        case cmd::kChartFreezeAll:
            frozen_ = {true, true};
            break;
        case cmd::kChartScaling:
            Scale(side, Chart::Axis::kLeft);
            break;
        case cmd::kChartCustomization:
            charts_[s]->Customize();
            break;
        case cmd::kChartExport:
            charts_[s]->ExportWithDialog();
            break;
        default:
            break;
    }
}

void CChartView::Scale(int side, Chart::Axis axis) {
    Chart& chart = *charts_[static_cast<std::size_t>(side)];
    const AxisRange range = chart.Range(axis);
    GraphScaling values;
    values.showTimeSpan = false;
    values.offerAuto = true;
    values.min = range.min;
    values.max = range.max;
    CGraphDlg dialog(values, this);
    if (dialog.exec() != QDialog::Accepted) return;
    values = dialog.Values();
    // A manual range is applied exactly as entered.
    if (!values.autoRange) {
        chart.SetRange(axis, values.min, values.max);
        return;
    }
    // Auto: the range of the points held.
    const std::vector<QPointF>& points = points_[static_cast<std::size_t>(side)];
    double low = 0.0, high = 0.0;
    bool any = false;
    for (const QPointF& p : points) {
        const double v = axis == Chart::Axis::kX ? p.x() : p.y();
        // Frozen points' kNoData x values are skipped. If nothing is left to scan, the range stays
        // as it was.
        if (v == kNoData) continue;
        // The first value kept sets both bounds; for example, x values 3, 1, 4 give a low of 1 and
        // a high of 4.
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    if (any) chart.SetRange(axis, low, high);
}

}  // namespace hydrel::ui
