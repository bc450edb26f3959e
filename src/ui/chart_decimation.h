#pragma once
// A line of many more points than the plot has pixel columns looks the same when each column
// keeps only its lowest and its highest point: drawing the rest costs time and shows nothing.
// An hour of records at four a second is 14400 points a series on a plot some 1000 pixels wide.

#include <QList>
#include <QPointF>

namespace hydrel::ui {

// The points of `line` (x rising) reduced to at most two per column of `columns` equal columns
// between `xMin` and `xMax`: the lowest and the highest of each column, in their order. A line
// of at most two points per column comes back as it is.
QList<QPointF> ReduceToColumns(const QList<QPointF>& line, double xMin, double xMax, int columns);

}  // namespace hydrel::ui
