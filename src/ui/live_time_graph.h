#pragma once
// The live graph of the pressure and temperature calibrations: one value over the time since
// the graph was started, in a window of fixed width that moves on by a step when a point
// passes its right end. The graph has room for a fixed number of points; when it is full the
// oldest 250 are dropped.

#include <QDateTime>

#include "ui/chart.h"

namespace hydrel::ui {

class LiveTimeGraph {
public:
    static constexpr int kCapacity = 2000;
    static constexpr int kDropped = 250;

    LiveTimeGraph(Chart& chart, double windowSeconds, double stepSeconds);

    // Empties the graph; its window starts now.
    void Restart();
    // A value at the present time.
    void Add(double value);
    // A value `seconds` after the start.
    void AddAt(double seconds, double value);
    int Points() const { return count_; }
    // The value axis: the range of the window's values as the caller keeps it.
    void SetValueRange(double min, double max);
    AxisRange ValueRange() const { return chart_.Range(Chart::Axis::kLeft); }

private:
    Chart& chart_;
    double window_;
    double step_;
    QDateTime start_;
    double right_ = 0.0;
    int count_ = 0;
};

}  // namespace hydrel::ui
