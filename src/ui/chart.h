#pragma once
// One chart window: a line chart over a shared x axis or an x-y point chart, with up to ten
// series on a left and an optional right y axis, fixed ranges, a vertical marker line, mouse
// zoom, a customisation dialog and picture or data export. Values are written point by point
// into arrays sized once; Redraw hands them to the screen. The no-data value breaks a line and
// is never drawn.

#include <QChartView>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

#include "ui/palette.h"

QT_BEGIN_NAMESPACE
class QLineSeries;
class QScatterSeries;
class QValueAxis;
class QXYSeries;
QT_END_NAMESPACE

namespace hydrel::ui {

inline constexpr double kNoData = -99999.0;
inline constexpr int kMaxChartSeries = 10;

struct AxisRange {
    double min = 0.0;
    double max = 0.0;
    bool operator==(const AxisRange&) const = default;
};

class Chart : public QChartView {
    Q_OBJECT
public:
    enum class Kind { kLines, kXyPoints };
    enum class Axis { kX, kLeft, kRight };

    explicit Chart(QWidget* parent = nullptr, Kind kind = Kind::kLines);
    ~Chart() override;

    Kind ChartKind() const { return kind_; }
    void SetKind(Kind kind);

    // Texts.
    void SetTitle(const QString& title);
    QString Title() const;
    void SetAxisLabel(Axis axis, const QString& label);
    QString AxisLabel(Axis axis) const;
    void SetSeriesName(int series, const QString& name);
    QString SeriesName(int series) const;
    void SetTextFont(const QFont& font);

    // Sizes: series (1 to 10) and points per series; both clear the data to no-data.
    void SetSize(int series, int points);
    int SeriesCount() const { return static_cast<int>(data_.size()); }
    int PointCount() const { return points_; }
    void SetOnRightAxis(int series, bool right);
    bool OnRightAxis(int series) const;

    // Colours.
    void SetColours(const ChartPalette& palette);
    void SetSeriesColour(int series, const QColor& colour);
    QColor SeriesColour(int series) const;

    // Ranges (automatic scaling is never used). Reading gives the ranges in force, also after
    // the person changed them in the customisation dialog.
    void SetRange(Axis axis, double min, double max);
    AxisRange Range(Axis axis) const;

    // Data. Out-of-range series or points are ignored (read as no-data).
    void SetY(int series, int point, double y);
    void SetX(int series, int point, double x);
    double Y(int series, int point) const;
    double X(int series, int point) const;
    // Every x and y of every series becomes no-data.
    void ClearData();

    // The vertical marker line (the sweep position); none until set.
    void SetMarker(double x);
    double Marker() const { return marker_; }

    // Hands the values to the screen.
    void Redraw();
    // Points drawn of `series` after the last Redraw (no-data points left out).
    int DrawnPoints(int series) const;

    // What the context menus offer.
    void UndoZoom();
    // The customisation dialog; true after OK.
    bool Customize();
    // The export dialog (picture or data); true when a file was written.
    bool ExportWithDialog();
    bool ExportPicture(const QString& path);
    // Text file: one line per point, x then the y of each series, tab separated, "." decimals.
    bool ExportData(const QString& path) const;
    void SetHelpFile(const QString& name) { helpFile_ = name; }

    // The axis under a position in the chart's coordinates: the right axis when the chart has
    // series on it and the position lies in the right half of the plot area, else the left.
    Axis AxisAt(const QPoint& position) const;

signals:
    void contextMenuWanted(const QPoint& globalPosition, Chart::Axis axisUnderMouse);
    void clickedWithControl();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct SeriesData {
        std::vector<double> x;
        std::vector<double> y;
        QString name;
        QColor colour;
        bool right = false;
        std::vector<QXYSeries*> drawn;  // line segments between no-data points, or one scatter
    };

    void Rebuild();
    QXYSeries* NewDrawnSeries(SeriesData& values);
    void DrawSeries(SeriesData& values);
    QList<QList<QPointF>> Segments(const SeriesData& values) const;
    // Pixel columns of the plot area.
    int PlotColumns() const;
    void DrawMarker();
    bool HasRightSeries() const;
    QValueAxis* AxisObject(Axis axis) const;

    Kind kind_;
    int points_ = 0;
    std::vector<SeriesData> data_;
    QValueAxis* xAxis_;
    QValueAxis* leftAxis_;
    QValueAxis* rightAxis_;
    QLineSeries* markerSeries_;
    double marker_ = kNoData;
    QColor textColour_;
    QString helpFile_;
};

}  // namespace hydrel::ui
