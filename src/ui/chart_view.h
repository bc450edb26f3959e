#pragma once
// The "Profile" tab: two charts side by side that draw each analog input against depth, for
// profiling casts. Each record adds one point to each chart; the oldest points make room when
// the charts are full.

#include <QPointF>
#include <QWidget>
#include <array>
#include <vector>

#include "ui/chart.h"
#include "ui/command_state.h"
#include "ui/online_snapshot.h"
#include "ui/palette.h"

namespace hydrel::ui {

inline constexpr int kProfileMaxPoints = 4998;  // more than this: the oldest 100 make room
inline constexpr int kProfileDropPoints = 100;

class CChartView : public QWidget {
    Q_OBJECT
public:
    CChartView(const CommandStateSource& commands, QWidget* parent = nullptr);

    // Titles, labels and colours; `resetRanges` applies the default ranges of both axes.
    void SetupCharts(const OnlineSnapshot& snapshot, ColorScheme scheme, bool resetRanges);
    // Each chart's x axis from 0 to its input's full scale (scale x 65536 + offset).
    void ResetXRanges(const OnlineSnapshot& snapshot);
    void AddPoint(const OnlineSnapshot& snapshot, bool activeView);
    void ClearCharts();
    void Redraw();

    Chart& Side(int side) { return *charts_[static_cast<std::size_t>(side)]; }
    int PointCount(int side) const {
        return static_cast<int>(points_[static_cast<std::size_t>(side)].size());
    }
    bool Frozen(int side) const { return frozen_[static_cast<std::size_t>(side)]; }
    void RunChartCommand(int commandId, int side);

signals:
    void clearAllRequested();

private:
    void OnContextMenu(int side, const QPoint& globalPosition, Chart::Axis axis);
    void Scale(int side, Chart::Axis axis);
    void DrawSide(int side);

    const CommandStateSource& commands_;
    std::array<Chart*, 2> charts_;
    std::array<std::vector<QPointF>, 2> points_;
    std::array<bool, 2> frozen_{};
};

}  // namespace hydrel::ui
