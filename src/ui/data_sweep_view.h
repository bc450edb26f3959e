#pragma once
// A time chart that sweeps over the last time span: each record writes one point at the
// write index and moves the marker there; at the right edge the sweep starts again at the
// left and overwrites the oldest points. Freeze stops it; Clear empties it. What the chart
// shows (title, axes, series, values) is the subclass's.

#include <QWidget>
#include <string>
#include <vector>

#include "ui/chart.h"
#include "ui/chart_kinds.h"
#include "ui/command_state.h"
#include "ui/online_snapshot.h"
#include "ui/palette.h"
#include "ui/sweep.h"

namespace hydrel::ui {

class CDataSweepView : public QWidget {
    Q_OBJECT
public:
    CDataSweepView(const CommandStateSource& commands, QWidget* parent = nullptr);

    // Sets the chart up for its quantity and the plan in `snapshot`; `resetRanges` applies
    // the default ranges.
    void SetupChart(const OnlineSnapshot& snapshot, ColorScheme scheme, bool resetRanges);
    // Clears the chart and sizes the sweep for `seconds` (bounded to 1 s - 1 day).
    void SetTimeSpan(unsigned seconds);
    // One record: the next point of every series (nothing while frozen). The chart is redrawn
    // when it is the visible one.
    void AddPoint(const OnlineSnapshot& snapshot, bool activeView);
    void ClearChart();

    Chart& GetChart() { return *chart_; }
    Sweep& GetSweep() { return sweep_; }
    const Sweep& GetSweep() const { return sweep_; }
    int SelectedCell() const { return cell_; }
    void SetSelectedCell(int cell);
    // The command a context menu entry runs, as if chosen with the mouse over `axis`.
    void RunChartCommand(int commandId, Chart::Axis axis);
    CommandState ChartCommandState(int commandId) const;

signals:
    void clearAllRequested();
    void freezeAllToggled();
    void timeSpanRequested(unsigned seconds);

protected:
    virtual ChartLayout Layout(const OnlineSnapshot& snapshot) const = 0;
    virtual std::vector<double> Values(const OnlineSnapshot& snapshot) const = 0;

private:
    void Scale(Chart::Axis axis);
    void Customize();
    std::string CurrentTitle() const;

    const CommandStateSource& commands_;
    Chart* chart_;
    Sweep sweep_;
    ChartLayout layout_;
    OnlineSnapshot plan_;  // the plan and instrument the chart was set up for
    int cell_ = 0;
};

// A time chart of one quantity (`ChartKind`).
class CSingleSweepView : public CDataSweepView {
    Q_OBJECT
public:
    CSingleSweepView(int kind, const CommandStateSource& commands, QWidget* parent = nullptr);
    int Kind() const { return kind_; }

protected:
    ChartLayout Layout(const OnlineSnapshot& snapshot) const override;
    std::vector<double> Values(const OnlineSnapshot& snapshot) const override;

private:
    int kind_;
};

}  // namespace hydrel::ui
