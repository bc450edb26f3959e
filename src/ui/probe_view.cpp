/*
 * One chart view in a role fixed at construction. The range check role shows amplitude over range
 * for each beam. The sine/cosine role shows a scatter that gathers over records. The amplitude
 * role shows one block's sine, cosine and amplitude by sample index. ShowRangeCheck and ShowBlock
 * put points into traces_ (one list per chart series), and Draw copies all traces into the chart,
 * sized to the longest trace. The frozen and preserve flags, toggled from the chart menu, stop
 * updates or keep earlier range-check traces. Menu states and commands come through HostChart's
 * callbacks, and a control-click exports range-check data.
 */
#include "ui/probe_view.h"

#include <QFileDialog>
#include <algorithm>
#include <cmath>

#include "ui/chart_menu.h"
#include "ui/command_ids.h"
#include "ui/graph_dlg.h"

namespace hydrel::ui {

namespace {

// Sine and cosine axes run from -32768 to 32768 counts.
constexpr double kCountsSpan = 32768.0;
constexpr AxisRange kAmplitudeRange{0.0, 256.0};
// Sine/cosine points gather over records; beyond this many the oldest record's go.
constexpr std::size_t kMaxScatterPoints = 8 * kBlockSamples;

// With keep false, the new points replace the series; with keep true, they are appended.
void AppendSeries(std::vector<QPointF>& series, std::vector<QPointF> points, bool keep) {
    if (!keep) series.clear();
    series.insert(series.end(), points.begin(), points.end());
}

}  // namespace

CProbeView::CProbeView(Role role, const CommandStateSource& commands, QWidget* parent)
    : QWidget(parent),
      role_(role),
      commands_(commands),
      chart_(new Chart(this,
                       role == Role::kSineCosine ? Chart::Kind::kXyPoints : Chart::Kind::kLines)) {
    HostChart(
        *this, *chart_, [this](int id) { return ChartCommandState(id); },
        [this](int id, Chart::Axis axis) { RunChartCommand(id, axis); });
    connect(chart_, &Chart::clickedWithControl, this, &CProbeView::ExportOnControlClick);
    SetupChart(kDefaultColorScheme);
}

void CProbeView::SetupChart(ColorScheme scheme) {
    chart_->SetColours(ChartPaletteFor(scheme));
    switch (role_) {
        case Role::kRangeCheck:
            traces_.assign(kMaxBeams, {});
            chart_->SetSize(kMaxBeams, 1);
            chart_->SetTitle(QStringLiteral("Range check"));
            chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("Range (m)"));
            chart_->SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("Amplitude (counts)"));
            for (int b = 0; b < kMaxBeams; ++b) {
                chart_->SetSeriesName(b, QStringLiteral("Beam %1").arg(b + 1));
            }
            chart_->SetRange(Chart::Axis::kLeft, kAmplitudeRange.min, kAmplitudeRange.max);
            break;
        case Role::kSineCosine:
            traces_.assign(1, {});
            chart_->SetSize(1, 1);
            chart_->SetTitle(QStringLiteral("Sine/Cosine"));
            chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("Sine (counts)"));
            chart_->SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("Cosine (counts)"));
            chart_->SetRange(Chart::Axis::kX, -kCountsSpan, kCountsSpan);
            chart_->SetRange(Chart::Axis::kLeft, -kCountsSpan, kCountsSpan);
            break;
        case Role::kAmplitude:
            traces_.assign(3, {});
            chart_->SetSize(3, 1);
            chart_->SetTitle(QStringLiteral("Amplitude"));
            chart_->SetAxisLabel(Chart::Axis::kX, QStringLiteral("Sample"));
            chart_->SetAxisLabel(Chart::Axis::kLeft, QStringLiteral("Sine/Cosine (counts)"));
            chart_->SetAxisLabel(Chart::Axis::kRight, QStringLiteral("Amplitude (counts)"));
            chart_->SetSeriesName(0, QStringLiteral("Sine"));
            chart_->SetSeriesName(1, QStringLiteral("Cosine"));
            chart_->SetSeriesName(2, QStringLiteral("Amplitude"));
            // The amplitude gets its own right axis of 0 to 256 counts, while sine and cosine
            // share the left one.
            chart_->SetOnRightAxis(2, true);
            chart_->SetRange(Chart::Axis::kX, 0.0, kBlockSamples);
            chart_->SetRange(Chart::Axis::kLeft, -kCountsSpan, kCountsSpan);
            chart_->SetRange(Chart::Axis::kRight, kAmplitudeRange.min, kAmplitudeRange.max);
            break;
    }
    // The traces were just emptied, so Draw resizes the chart to match.
    Draw();
}

void CProbeView::ShowRangeCheck(const RangeCheckTrace& trace) {
    // The range must be non-empty, because front() is read below.
    if (frozen || role_ != Role::kRangeCheck || trace.range.empty()) return;
    // Using the shorter of the two vectors keeps every index below valid.
    const std::size_t samples = std::min(trace.range.size(), trace.amplitude.size());
    for (int b = 0; b < kMaxBeams; ++b) {
        std::vector<QPointF> points;
        // Beams beyond trace.beams get no points, so without preserve their series are cleared.
        if (b < trace.beams) {
            for (std::size_t k = 0; k < samples; ++k) {
                points.emplace_back(trace.range[k],
                                    trace.amplitude[k][static_cast<std::size_t>(b)]);
            }
        }
        // A preserved trace is kept and the new one drawn after a break.
        if (preserve && !traces_[static_cast<std::size_t>(b)].empty()) {
            // The kNoData point separates the old trace from the new one. A beam holding 100
            // points plus a new 100-sample trace ends up with 201 points.
            points.insert(points.begin(), QPointF(kNoData, kNoData));
        }
        AppendSeries(traces_[static_cast<std::size_t>(b)], std::move(points), preserve);
    }
    // The range axis follows a new start or sample count, rounded up to 0.1 m.
    if (trace.range.front() != rangeStart_ || samples != rangeSamples_) {
        rangeStart_ = trace.range.front();
        rangeSamples_ = samples;
        const double step =
            samples > 1 ? (trace.range[samples - 1] - rangeStart_) / (samples - 1) : 0.1;
        const double end = std::ceil((rangeStart_ + step * samples) * 10.0) / 10.0;
        chart_->SetRange(Chart::Axis::kX, rangeStart_, end);
    }
    Draw();
}

void CProbeView::ShowBlock(const std::vector<BlockSample>& samples) {
    if (frozen || role_ == Role::kRangeCheck) return;
    if (role_ == Role::kSineCosine) {
        std::vector<QPointF> points;
        for (const BlockSample& s : samples) points.emplace_back(s.sine, s.cosine);
        AppendSeries(traces_[0], std::move(points), true);
        // Only the newest kMaxScatterPoints are kept; the oldest are erased from the front.
        if (traces_[0].size() > kMaxScatterPoints) {
            traces_[0].erase(traces_[0].begin(),
                             traces_[0].end() - static_cast<std::ptrdiff_t>(kMaxScatterPoints));
        }
    } else {
        // Each block replaces all three traces; x is the sample's index.
        for (auto& t : traces_) t.clear();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double x = static_cast<double>(i);
            traces_[0].emplace_back(x, samples[i].sine);
            traces_[1].emplace_back(x, samples[i].cosine);
            traces_[2].emplace_back(x, samples[i].amplitude);
        }
    }
    Draw();
}

void CProbeView::ClearChart() {
    for (auto& t : traces_) t.clear();
    Draw();
}

void CProbeView::Draw() {
    // Starting at 1 keeps at least one point in the chart even when every trace is empty.
    std::size_t points = 1;
    for (const auto& t : traces_) points = std::max(points, t.size());
    if (static_cast<int>(points) != chart_->PointCount()) {
        chart_->SetSize(chart_->SeriesCount(), static_cast<int>(points));
    }
    // Clearing first ensures shorter traces leave none of the previous points behind.
    chart_->ClearData();
    for (std::size_t s = 0; s < traces_.size(); ++s) {
        for (std::size_t i = 0; i < traces_[s].size(); ++i) {
            chart_->SetX(static_cast<int>(s), static_cast<int>(i), traces_[s][i].x());
            chart_->SetY(static_cast<int>(s), static_cast<int>(i), traces_[s][i].y());
        }
    }
    chart_->Redraw();
}

CommandState CProbeView::ChartCommandState(int commandId) const {
    switch (commandId) {
        // Freeze and Preserve need a running collection or check.
        case cmd::kChartFreeze:
            // Freeze and Preserve are enabled from the command source's freeze state; their check
            // marks come from this view's own flags.
            return {commands_.State(cmd::kChartFreeze).enabled, frozen};
        case cmd::kChartPreserve:
            return {commands_.State(cmd::kChartFreeze).enabled, preserve};
        case cmd::kChartFreezeAll:
            // Freeze All is disabled and unchecked in this view.
            return {false, false};
        default:
            return {true, false};
    }
}

void CProbeView::RunChartCommand(int commandId, Chart::Axis axis) {
    switch (commandId) {
        case cmd::kChartClear:
            ClearChart();
            break;
        case cmd::kChartUndoZoom:
            chart_->UndoZoom();
            break;
        case cmd::kChartFreeze:
            frozen = !frozen;
            break;
        case cmd::kChartPreserve:
            preserve = !preserve;
            break;
        case cmd::kChartScaling:
            Scale(axis);
            break;
        case cmd::kChartCustomization:
            chart_->Customize();
            break;
        case cmd::kChartExport:
            chart_->ExportWithDialog();
            break;
        default:
            break;
    }
}

void CProbeView::Scale(Chart::Axis axis) {
    // Scaling changes the y range; on the sine/cosine chart the x range as well.
    const Chart::Axis yAxis = axis == Chart::Axis::kX ? Chart::Axis::kLeft : axis;
    const AxisRange range = chart_->Range(yAxis);
    GraphScaling values;
    // These charts have no time axis, so the dialog hides the time span.
    values.showTimeSpan = false;
    values.min = range.min;
    values.max = range.max;
    CGraphDlg dialog(values, this);
    // Cancelling the dialog leaves the ranges as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    values = dialog.Values();
    chart_->SetRange(yAxis, values.min, values.max);
    // The sine/cosine chart gets the same limits on both axes.
    if (role_ == Role::kSineCosine) chart_->SetRange(Chart::Axis::kX, values.min, values.max);
}

void CProbeView::ExportOnControlClick() {
    // Only range-check data is exported. An empty path means the file dialog was cancelled.
    if (role_ != Role::kRangeCheck) return;
    const QString path = QFileDialog::getSaveFileName(
        this, QString(), QString(), QStringLiteral("Text Files (*.txt);;All Files (*)"));
    if (!path.isEmpty()) chart_->ExportData(path);
}

}  // namespace hydrel::ui
