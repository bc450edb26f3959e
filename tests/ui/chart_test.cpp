/*
 * Tests the Chart widget on its own. Each test sizes a chart into series and points, fills it
 * through SetX and SetY, redraws it and reads back what it holds: drawn point counts, axis ranges,
 * texts, colours, exported files and the marker. kNoData marks a point with no value, both on the
 * way in and on the way out. The second group feeds ReduceToColumns generated waves and checks
 * which points a long line keeps when it is cut down to a number of columns.
 */
#include "ui/chart.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "ui/chart_decimation.h"

namespace hydrel::ui {
namespace {

TEST(Chart, NoDataPointsAreNotDrawnAndBreakTheLine) {
    Chart chart;
    chart.SetSize(2, 6);
    EXPECT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.PointCount(), 6);
    chart.Redraw();
    // A cleared chart draws nothing.
    EXPECT_EQ(chart.DrawnPoints(0), 0);
    EXPECT_EQ(chart.DrawnPoints(1), 0);

    // Only series 0 is filled, with 1.0 except at index 2. Six points minus that one gives 5
    // drawn, and series 1, never written, still draws 0.
    for (int i = 0; i < 6; ++i) {
        chart.SetX(0, i, i);
        chart.SetY(0, i, i == 2 ? kNoData : 1.0);
    }
    chart.Redraw();
    EXPECT_EQ(chart.DrawnPoints(0), 5);
    EXPECT_EQ(chart.DrawnPoints(1), 0);

    // ClearData puts every Y back to kNoData, so a point written as 1.0 before reads as no-data
    // afterwards.
    chart.ClearData();
    chart.Redraw();
    EXPECT_EQ(chart.DrawnPoints(0), 0);
    EXPECT_EQ(chart.Y(0, 3), kNoData);
}

TEST(Chart, RangesAreReadBackAsSet) {
    Chart chart;
    chart.SetRange(Chart::Axis::kX, 0.0, 120.0);
    chart.SetRange(Chart::Axis::kLeft, -1.0, 1.0);
    chart.SetRange(Chart::Axis::kRight, 0.0, 360.0);
    EXPECT_EQ(chart.Range(Chart::Axis::kX), (AxisRange{0.0, 120.0}));
    EXPECT_EQ(chart.Range(Chart::Axis::kLeft), (AxisRange{-1.0, 1.0}));
    EXPECT_EQ(chart.Range(Chart::Axis::kRight), (AxisRange{0.0, 360.0}));
    // An empty range would hide everything; it is widened instead.
    chart.SetRange(Chart::Axis::kLeft, 5.0, 5.0);
    EXPECT_LT(chart.Range(Chart::Axis::kLeft).min, chart.Range(Chart::Axis::kLeft).max);
}

TEST(Chart, TextsSeriesAndColours) {
    Chart chart;
    chart.SetSize(3, 10);
    chart.SetTitle("Magnetometer");
    chart.SetAxisLabel(Chart::Axis::kX, "Time (s)");
    chart.SetAxisLabel(Chart::Axis::kLeft, "counts");
    chart.SetSeriesName(2, "CompHz");
    chart.SetColours(ChartPaletteFor(ColorScheme::kBlue));
    chart.SetOnRightAxis(1, true);
    EXPECT_EQ(chart.Title(), "Magnetometer");
    EXPECT_EQ(chart.AxisLabel(Chart::Axis::kX), "Time (s)");
    EXPECT_EQ(chart.SeriesName(2), "CompHz");
    EXPECT_TRUE(chart.OnRightAxis(1));
    EXPECT_FALSE(chart.OnRightAxis(0));
    EXPECT_EQ(chart.SeriesColour(1), QColor(0xFF, 0xFF, 0x00));  // 0x00FFFF is yellow
    // Out-of-range writes are ignored and read as no-data.
    chart.SetY(5, 0, 1.0);
    chart.SetY(0, 99, 1.0);
    EXPECT_EQ(chart.Y(5, 0), kNoData);
    EXPECT_EQ(chart.Y(0, 99), kNoData);
}

TEST(Chart, SizesAreBounded) {
    Chart chart;
    // 40 series are cut to kMaxChartSeries, and a count of 0 points still leaves 1.
    chart.SetSize(40, 0);
    EXPECT_EQ(chart.SeriesCount(), kMaxChartSeries);
    EXPECT_EQ(chart.PointCount(), 1);
}

TEST(Chart, ExportsDataWithDecimalPointsAndAPicture) {
    QTemporaryDir folder;
    Chart chart;
    chart.resize(400, 300);
    // Two points are set, and only the first is written. The export has one line per point: the x
    // value, then each series' y, separated by tabs with four decimals. The second line shows how
    // points never set are written.
    chart.SetSize(2, 2);
    chart.SetX(0, 0, 0.5);
    chart.SetY(0, 0, 1.25);
    chart.SetY(1, 0, -2.5);
    const QString data = folder.filePath("chart.txt");
    ASSERT_TRUE(chart.ExportData(data));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("0.5000\t1.2500\t-2.5000\n"
                                         "-99999.0000\t-99999.0000\t-99999.0000\n"));

    const QString picture = folder.filePath("chart.png");
    ASSERT_TRUE(chart.ExportPicture(picture));
    // The picture takes the widget's size as given by resize above, 400 by 300.
    EXPECT_EQ(QImage(picture).size(), QSize(400, 300));
    // A folder that does not exist is reported, not ignored.
    EXPECT_FALSE(chart.ExportData(folder.filePath("missing/chart.txt")));
}

TEST(Chart, MarkerFollowsTheSweep) {
    Chart chart;
    EXPECT_EQ(chart.Marker(), kNoData);
    chart.SetMarker(12.0);
    EXPECT_EQ(chart.Marker(), 12.0);
}

}  // namespace
}  // namespace hydrel::ui

namespace hydrel::ui {
namespace {

// Builds a line of `points` points with x spread evenly over [0, xSpan) and y a slow sine. Index
// points/3 gets 5.0 added, so it is the single highest point; for 14400 points that is index 4800
// at x = 1200.
QList<QPointF> Wave(int points, double xSpan) {
    QList<QPointF> line;
    for (int i = 0; i < points; ++i) {
        const double x = xSpan * i / points;
        line.append({x, std::sin(i * 0.05) + (i == points / 3 ? 5.0 : 0.0)});
    }
    return line;
}

TEST(ReduceToColumns, ShortLinesStayAndLongOnesKeepTheirExtremesInOrder) {
    struct Case {
        int points;
        int columns;
        bool reduced;
    };
    // Lines of 10 and 200 points over 100 columns come back unchanged. 14400 over 1000 and 5000
    // over 7 must be reduced to at most two points a column, that is 2000 and 14 points.
    for (const Case& c : {Case{10, 100, false}, Case{200, 100, false}, Case{14400, 1000, true},
                          Case{5000, 7, true}}) {
        const QList<QPointF> line = Wave(c.points, 3600.0);
        const QList<QPointF> drawn = ReduceToColumns(line, 0.0, 3600.0, c.columns);
        if (!c.reduced) {
            EXPECT_EQ(drawn, line) << c.points;
            continue;
        }
        EXPECT_LE(drawn.size(), 2 * c.columns) << c.points;
        // The spike and the lowest point stay; x keeps rising.
        const auto byY = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
        // The spike must survive as the very same point, x included. The lowest point is compared
        // only by its y value.
        EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end(), byY),
                  *std::max_element(line.begin(), line.end(), byY));
        EXPECT_EQ(std::min_element(drawn.begin(), drawn.end(), byY)->y(),
                  std::min_element(line.begin(), line.end(), byY)->y());
        EXPECT_TRUE(
            std::is_sorted(drawn.begin(), drawn.end(),
                           [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }))
            << c.points;
    }
}

}  // namespace
}  // namespace hydrel::ui
