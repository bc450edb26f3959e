/*
 * Fills the chart's point series as circular buffers. Add writes one point per series at slot
 * next_, advances next_ modulo capacity_, and counts filled_ up to capacity_. The first point
 * after construction or Clear sets both axes, and a single-shot timer batches the redraws.
 */
#include "ui/magnetometer_scatter.h"

#include <cmath>

namespace hydrel::ui {

namespace {

constexpr double kAxisMargin = 1.2;
constexpr int kRedrawMs = 150;

}  // namespace

MagnetometerScatter::MagnetometerScatter(Chart& chart, int pairs, int capacity)
    : chart_(chart), capacity_(capacity) {
    chart_.SetKind(Chart::Kind::kXyPoints);
    chart_.SetSize(pairs, capacity);
    redraw_.setSingleShot(true);
    redraw_.setInterval(kRedrawMs);
    QObject::connect(&redraw_, &QTimer::timeout, &chart_, [this] { chart_.Redraw(); });
}

void MagnetometerScatter::Add(const std::vector<QPointF>& points, double field) {
    if (filled_ == 0) {
        // With a field of 500, both axes run from -600 to 600; a zero field leaves the axes as
        // they were.
        const double reach = std::round(kAxisMargin * field);
        if (reach > 0.0) {
            for (const Chart::Axis axis : {Chart::Axis::kX, Chart::Axis::kLeft})
                chart_.SetRange(axis, -reach, reach);
        }
    }
    for (std::size_t series = 0; series < points.size(); ++series) {
        const int s = static_cast<int>(series);
        chart_.SetX(s, next_, points[series].x());
        chart_.SetY(s, next_, points[series].y());
    }
    // With capacity 600, slot 599 wraps to 0, so the next point overwrites the oldest.
    next_ = (next_ + 1) % capacity_;
    if (filled_ < capacity_) ++filled_;
    // Restarting only when idle means a steady stream redraws at most once per 150 ms.
    if (!redraw_.isActive()) redraw_.start();
}

void MagnetometerScatter::Clear() {
    chart_.ClearData();
    chart_.Redraw();
    next_ = 0;
    filled_ = 0;
}

}  // namespace hydrel::ui
