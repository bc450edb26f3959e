/*
 * Thins a line to the lowest and highest point of each pixel column, keeping their order.
 */
#include "ui/chart_decimation.h"

#include <algorithm>
#include <cmath>

namespace hydrel::ui {

QList<QPointF> ReduceToColumns(const QList<QPointF>& line, double xMin, double xMax, int columns) {
    // The line comes back unchanged when there are no columns, when the x range is empty or
    // reversed, or when it has at most two points per column.
    if (columns < 1 || !(xMax > xMin) || line.size() <= 2 * static_cast<qsizetype>(columns)) {
        return line;
    }
    const double columnWidth = (xMax - xMin) / columns;
    // Points left of xMin share bucket -1 and points right of xMax share bucket columns, so
    // off-plot points are thinned too, not dropped.
    const auto columnOf = [&](double x) {
        return std::clamp(static_cast<long long>(std::floor((x - xMin) / columnWidth)), -1LL,
                          static_cast<long long>(columns));
    };
    QList<QPointF> reduced;
    reduced.reserve(2 * columns + 4);
    qsizetype first = 0;
    while (first < line.size()) {
        const long long column = columnOf(line[first].x());
        qsizetype low = first;
        qsizetype high = first;
        qsizetype next = first + 1;
        // A run ends at the first point of another column, which relies on x rising; unsorted x
        // would split one column into several runs.
        for (; next < line.size() && columnOf(line[next].x()) == column; ++next) {
            if (line[next].y() < line[low].y()) low = next;
            if (line[next].y() > line[high].y()) high = next;
        }
        // Example: y values 3, 1, 5 in one column give low at index 1 and high at index 2, so 1
        // and then 5 are kept. A flat run keeps a single point.
        reduced.append(line[std::min(low, high)]);
        if (low != high) reduced.append(line[std::max(low, high)]);
        first = next;
    }
    return reduced;
}

}  // namespace hydrel::ui
