#pragma once
// The live graph of the compass calibrations: the magnetometer's components as x-y points of
// a circular buffer (the newest points replace the oldest), on axes that the first point sets
// to plus and minus 1.2 times the field it shows, so that a whole rotation fits.

#include <QPointF>
#include <QTimer>
#include <vector>

#include "ui/chart.h"

namespace hydrel::ui {

class MagnetometerScatter {
public:
    // `pairs` series of `capacity` points each on `chart`, which becomes an x-y point chart.
    MagnetometerScatter(Chart& chart, int pairs, int capacity);

    // One point per series; `field` is the magnitude (counts) the first point scales to.
    void Add(const std::vector<QPointF>& points, double field);
    // Empties the graph; the next point sets the axes again.
    void Clear();
    int Points() const { return filled_; }

private:
    Chart& chart_;
    int capacity_;
    int next_ = 0;
    int filled_ = 0;
    QTimer redraw_;  // the screen follows a fast stream a few times a second
};

}  // namespace hydrel::ui
