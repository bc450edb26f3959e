/*
 * Draws one chart widget on Qt Charts from per-series x and y arrays held in SeriesData. The
 * setters only write into those arrays, and Redraw turns each series into segments, reduces line
 * segments to the plot's pixel columns and pushes them into QXYSeries objects. Any change of size,
 * name, colour, axis side or kind runs Rebuild, which deletes and recreates those drawn series and
 * then redraws. A change of values alone shows only after Redraw. The marker is a separate line
 * series that spans the left axis range and is drawn again whenever a y range is set.
 */
#include "ui/chart.h"

#include <QChart>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPen>
#include <QPixmap>
#include <QSaveFile>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <limits>

#include "ui/chart_decimation.h"

namespace hydrel::ui {

namespace {

// Values are compared exactly with kNoData, so only that exact value marks a gap.
bool IsData(double value) { return value != kNoData; }

// Pixel columns of a plot that has not been laid out yet.
constexpr int kUnlaidColumns = 2000;

// QDoubleSpinBox clamps a starting value outside ±1e9, so a wider axis range shows clamped in the
// dialog.
QDoubleSpinBox* RangeBox(double value) {
    auto* box = new QDoubleSpinBox;
    box->setRange(-1e9, 1e9);
    box->setDecimals(3);
    box->setValue(value);
    return box;
}

}  // namespace

// The view takes the QChart, and the chart takes the axes and the marker series once they are
// added, so none of them is deleted here.
Chart::Chart(QWidget* parent, Kind kind)
    : QChartView(new QChart, parent),
      kind_(kind),
      xAxis_(new QValueAxis),
      leftAxis_(new QValueAxis),
      rightAxis_(new QValueAxis),
      markerSeries_(new QLineSeries) {
    chart()->addAxis(xAxis_, Qt::AlignBottom);
    chart()->addAxis(leftAxis_, Qt::AlignLeft);
    chart()->addAxis(rightAxis_, Qt::AlignRight);
    // The right axis stays hidden until some series is put on it; Rebuild shows it through
    // HasRightSeries.
    rightAxis_->setVisible(false);
    chart()->addSeries(markerSeries_);
    markerSeries_->attachAxis(xAxis_);
    markerSeries_->attachAxis(leftAxis_);
    markerSeries_->setPen(QPen(SweepMarkerColour(), 1));
    // The marker line gets no legend entry.
    for (QLegendMarker* m : chart()->legend()->markers(markerSeries_)) m->setVisible(false);
    chart()->legend()->setAlignment(Qt::AlignTop);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    setRenderHint(QPainter::Antialiasing, false);
    setRubberBand(QChartView::RectangleRubberBand);
    // These default ranges are set before any series exists, so DrawMarker only clears the
    // still-empty marker series.
    SetRange(Axis::kX, 0.0, 60.0);
    SetRange(Axis::kLeft, -5.0, 5.0);
    SetRange(Axis::kRight, -5.0, 5.0);
    // This gives one series of one no-data point and runs Rebuild, so the chart has a drawn series
    // from construction on.
    SetSize(1, 1);
    // A line is drawn at the resolution of its x range: a zoom draws it again.
    connect(xAxis_, &QValueAxis::rangeChanged, this, [this] {
        if (kind_ == Kind::kLines) Redraw();
    });
}

Chart::~Chart() = default;

// Lines and points use different QXYSeries types, so a change of kind recreates every drawn
// series; setting the same kind again does nothing.
void Chart::SetKind(Kind kind) {
    if (kind_ == kind) return;
    kind_ = kind;
    Rebuild();
}

void Chart::SetTitle(const QString& title) { chart()->setTitle(title); }
QString Chart::Title() const { return chart()->title(); }

void Chart::SetAxisLabel(Axis axis, const QString& label) { AxisObject(axis)->setTitleText(label); }
QString Chart::AxisLabel(Axis axis) const { return AxisObject(axis)->titleText(); }

// The name reaches the legend only through Rebuild, which NewDrawnSeries runs with it; an index
// out of range is ignored.
void Chart::SetSeriesName(int series, const QString& name) {
    if (series < 0 || series >= SeriesCount()) return;
    data_[static_cast<std::size_t>(series)].name = name;
    Rebuild();
}

QString Chart::SeriesName(int series) const {
    if (series < 0 || series >= SeriesCount()) return {};
    return data_[static_cast<std::size_t>(series)].name;
}

void Chart::SetTextFont(const QFont& font) {
    chart()->setTitleFont(font);
    chart()->legend()->setFont(font);
    for (QValueAxis* axis : {xAxis_, leftAxis_, rightAxis_}) {
        axis->setTitleFont(font);
        axis->setLabelsFont(font);
    }
}

// Series are clamped to 1..10 and points to at least 1, so SetSize(0, 0) gives one series of one
// point.
void Chart::SetSize(int series, int points) {
    series = std::clamp(series, 1, kMaxChartSeries);
    points_ = std::max(points, 1);
    const auto count = static_cast<std::size_t>(points_);
    data_.resize(static_cast<std::size_t>(series));
    // Kept series keep their name, colour and axis side, and only their values are reset; series
    // added by the resize start with an invalid QColor.
    for (SeriesData& d : data_) {
        d.x.assign(count, kNoData);
        d.y.assign(count, kNoData);
    }
    Rebuild();
}

void Chart::SetOnRightAxis(int series, bool right) {
    if (series < 0 || series >= SeriesCount()) return;
    data_[static_cast<std::size_t>(series)].right = right;
    Rebuild();
}

bool Chart::OnRightAxis(int series) const {
    return series >= 0 && series < SeriesCount() && data_[static_cast<std::size_t>(series)].right;
}

// The plot gradient runs from the top to the bottom of the plot area, because its coordinates are
// relative to the object's bounds.
void Chart::SetColours(const ChartPalette& palette) {
    chart()->setBackgroundBrush(palette.background);
    chart()->setBackgroundRoundness(0);
    QLinearGradient plot(0.0, 0.0, 0.0, 1.0);
    plot.setCoordinateMode(QGradient::ObjectBoundingMode);
    plot.setColorAt(0.0, palette.plotFirst);
    plot.setColorAt(1.0, palette.plotSecond);
    chart()->setPlotAreaBackgroundBrush(plot);
    chart()->setPlotAreaBackgroundVisible(true);
    chart()->setTitleBrush(palette.textAndAxes);
    chart()->legend()->setLabelColor(palette.textAndAxes);
    textColour_ = palette.textAndAxes;
    for (QValueAxis* axis : {xAxis_, leftAxis_, rightAxis_}) {
        axis->setLabelsColor(palette.textAndAxes);
        axis->setTitleBrush(palette.textAndAxes);
        axis->setLinePenColor(palette.textAndAxes);
        QColor grid = palette.textAndAxes;
        // Grid lines use the text colour at alpha 60 out of 255.
        grid.setAlpha(60);
        axis->setGridLineColor(grid);
    }
    // Series colours are taken by index from palette.series, and a series added later by SetSize
    // has none until this runs again.
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i].colour = palette.series[i];
    Rebuild();
}

void Chart::SetSeriesColour(int series, const QColor& colour) {
    if (series < 0 || series >= SeriesCount()) return;
    data_[static_cast<std::size_t>(series)].colour = colour;
    Rebuild();
}

QColor Chart::SeriesColour(int series) const {
    if (series < 0 || series >= SeriesCount()) return {};
    return data_[static_cast<std::size_t>(series)].colour;
}

// An empty or reversed range becomes one unit wide from min, so SetRange(kX, 10, 2) gives 10 to
// 11.
void Chart::SetRange(Axis axis, double min, double max) {
    if (!(min < max)) max = min + 1.0;  // an empty range would hide every point
    AxisObject(axis)->setRange(min, max);
    // Either y axis redraws the marker, which takes its height from the left axis. An x change
    // needs no marker update, but for lines its rangeChanged signal runs Redraw.
    if (axis != Axis::kX) DrawMarker();
}

AxisRange Chart::Range(Axis axis) const {
    const QValueAxis* a = AxisObject(axis);
    return {a->min(), a->max()};
}

// SetY and SetX only write the arrays; the screen changes at the next Redraw.
void Chart::SetY(int series, int point, double y) {
    if (series < 0 || series >= SeriesCount() || point < 0 || point >= points_) return;
    data_[static_cast<std::size_t>(series)].y[static_cast<std::size_t>(point)] = y;
}

void Chart::SetX(int series, int point, double x) {
    if (series < 0 || series >= SeriesCount() || point < 0 || point >= points_) return;
    data_[static_cast<std::size_t>(series)].x[static_cast<std::size_t>(point)] = x;
}

double Chart::Y(int series, int point) const {
    if (series < 0 || series >= SeriesCount() || point < 0 || point >= points_) return kNoData;
    return data_[static_cast<std::size_t>(series)].y[static_cast<std::size_t>(point)];
}

double Chart::X(int series, int point) const {
    if (series < 0 || series >= SeriesCount() || point < 0 || point >= points_) return kNoData;
    return data_[static_cast<std::size_t>(series)].x[static_cast<std::size_t>(point)];
}

// Sizes and drawn series stay, so the old lines remain on screen until Redraw.
void Chart::ClearData() {
    for (SeriesData& d : data_) {
        std::fill(d.x.begin(), d.x.end(), kNoData);
        std::fill(d.y.begin(), d.y.end(), kNoData);
    }
}

void Chart::SetMarker(double x) {
    marker_ = x;
    DrawMarker();
}

// The marker is two points at the left axis minimum and maximum, and a kNoData position clears it.
void Chart::DrawMarker() {
    if (!IsData(marker_)) {
        markerSeries_->clear();
        return;
    }
    markerSeries_->replace(
        QList<QPointF>{{marker_, leftAxis_->min()}, {marker_, leftAxis_->max()}});
}

void Chart::Redraw() {
    for (SeriesData& d : data_) DrawSeries(d);
}

// For line charts this counts points after column reduction, so it can be fewer than the data
// points written.
int Chart::DrawnPoints(int series) const {
    if (series < 0 || series >= SeriesCount()) return 0;
    int count = 0;
    for (const QXYSeries* s : data_[static_cast<std::size_t>(series)].drawn) count += s->count();
    return count;
}

// For lines, a point whose x or y is no-data ends the current segment, and a run of gaps splits
// only once because close needs a non-empty segment. For points, gaps are skipped and every valid
// point goes into one list. Example: y = 1, gap, 2, 3 gives [p0] and [p2, p3] for lines but [p0,
// p2, p3] for points.
QList<QList<QPointF>> Chart::Segments(const SeriesData& values) const {
    QList<QList<QPointF>> segments;
    QList<QPointF> current;
    const auto close = [&] {
        // Each line segment is reduced against the x range in force, which includes a zoom, at the
        // plot's current pixel width.
        segments.append(kind_ == Kind::kLines
                            ? ReduceToColumns(current, xAxis_->min(), xAxis_->max(), PlotColumns())
                            : std::move(current));
        // The moved-from list is reset explicitly before the next segment is collected.
        current = {};
    };
    for (std::size_t i = 0; i < values.y.size(); ++i) {
        if (IsData(values.x[i]) && IsData(values.y[i])) {
            current.append({values.x[i], values.y[i]});
        } else if (!current.isEmpty() && kind_ == Kind::kLines) {
            close();
        }
    }
    // This closes the last segment, which no gap followed.
    if (!current.isEmpty()) close();
    return segments;
}

int Chart::PlotColumns() const {
    const int width = static_cast<int>(chart()->plotArea().width());
    return width > 0 ? width : kUnlaidColumns;
}

// Drawn series grow to the segment count but never shrink. The surplus is cleared rather than
// removed, and only Rebuild deletes it.
void Chart::DrawSeries(SeriesData& values) {
    QList<QList<QPointF>> segments = Segments(values);
    while (values.drawn.size() < static_cast<std::size_t>(segments.size())) {
        values.drawn.push_back(NewDrawnSeries(values));
    }
    for (std::size_t i = 0; i < values.drawn.size(); ++i) {
        if (i < static_cast<std::size_t>(segments.size())) {
            values.drawn[i]->replace(segments[static_cast<qsizetype>(i)]);
        } else {
            values.drawn[i]->clear();
        }
    }
}

// Points become scatter markers of size 4 and lines become line series. Each one is attached to
// the x axis and to the right or left y axis by the series' side.
QXYSeries* Chart::NewDrawnSeries(SeriesData& values) {
    QXYSeries* series = nullptr;
    if (kind_ == Kind::kXyPoints) {
        auto* scatter = new QScatterSeries;
        scatter->setMarkerSize(4.0);
        scatter->setBorderColor(values.colour);
        series = scatter;
    } else {
        series = new QLineSeries;
    }
    series->setColor(values.colour);
    series->setName(values.name);
    chart()->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(values.right ? rightAxis_ : leftAxis_);
    // Only the first segment of a named series shows in the legend.
    const bool inLegend = values.drawn.empty() && !values.name.isEmpty();
    for (QLegendMarker* m : chart()->legend()->markers(series)) m->setVisible(inLegend);
    return series;
}

// removeSeries hands ownership back to the caller, so each drawn series is deleted after removal.
// One fresh series per SeriesData then picks up the current kind, colour, name and side.
void Chart::Rebuild() {
    for (SeriesData& d : data_) {
        for (QXYSeries* s : d.drawn) {
            chart()->removeSeries(s);
            delete s;
        }
        d.drawn.clear();
        // One drawn series always exists so that the legend names every series.
        d.drawn.push_back(NewDrawnSeries(d));
    }
    rightAxis_->setVisible(HasRightSeries());
    bool anyName = std::any_of(data_.begin(), data_.end(),
                               [](const SeriesData& d) { return !d.name.isEmpty(); });
    // The legend shows only when at least one series has a name.
    chart()->legend()->setVisible(anyName);
    Redraw();
}

bool Chart::HasRightSeries() const {
    return std::any_of(data_.begin(), data_.end(), [](const SeriesData& d) { return d.right; });
}

QValueAxis* Chart::AxisObject(Axis axis) const {
    switch (axis) {
        case Axis::kX:
            return xAxis_;
        case Axis::kLeft:
            return leftAxis_;
        case Axis::kRight:
            return rightAxis_;
    }
    // Reached only for a value outside the enum.
    return leftAxis_;
}

// zoomReset restores the ranges that held before the first rubber-band zoom.
void Chart::UndoZoom() { chart()->zoomReset(); }

// The dialog owns every widget through its layout, so all of them die with it on return. The range
// rows start from the ranges in force, including a zoom. The right axis is offered only while a
// series is on it. Cancel changes nothing; OK goes through SetRange, so an empty or reversed entry
// becomes min to min + 1.
bool Chart::Customize() {
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Customization"));
    auto* form = new QFormLayout(&dialog);
    auto* title = new QLineEdit(Title());
    form->addRow(tr("Title:"), title);
    struct RangeRow {
        Axis axis;
        QDoubleSpinBox* min;
        QDoubleSpinBox* max;
    };
    std::vector<RangeRow> rows;
    std::vector<std::pair<Axis, QString>> axes = {{Axis::kX, tr("X axis")},
                                                  {Axis::kLeft, tr("Left axis")}};
    if (HasRightSeries()) axes.emplace_back(Axis::kRight, tr("Right axis"));
    for (const auto& [axis, name] : axes) {
        const AxisRange range = Range(axis);
        RangeRow row{axis, RangeBox(range.min), RangeBox(range.max)};
        form->addRow(name + tr(" minimum:"), row.min);
        form->addRow(name + tr(" maximum:"), row.max);
        rows.push_back(row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return false;
    SetTitle(title->text());
    for (const RangeRow& row : rows) SetRange(row.axis, row.min->value(), row.max->value());
    return true;
}

// The format follows the chosen filter, not the file name, so "x.png" saved with the Data filter
// is written as text.
bool Chart::ExportWithDialog() {
    QString selected;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export"), QString(), tr("Picture (*.png);;Data (*.txt)"), &selected);
    if (path.isEmpty()) return false;
    if (selected.contains(QLatin1String("*.txt"))) return ExportData(path);
    return ExportPicture(path);
}

// grab renders the widget as it is on screen, at its current size and zoom.
bool Chart::ExportPicture(const QString& path) { return grab().save(path, "PNG"); }

// QSaveFile replaces the target only on commit, so a failed export leaves any existing file as it
// was. There is one line per point, the x comes from series 0 only, and gaps are written as
// -99999.0000.
bool Chart::ExportData(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QByteArray text;
    for (int point = 0; point < points_; ++point) {
        // QByteArray::number always writes "." whatever the locale.
        text += QByteArray::number(X(0, point), 'f', 4);
        for (int series = 0; series < SeriesCount(); ++series) {
            text += '\t';
            text += QByteArray::number(Y(series, point), 'f', 4);
        }
        text += '\n';
    }
    // A short write returns before commit, and QSaveFile then discards the temporary file.
    if (file.write(text) != text.size()) return false;
    return file.commit();
}

// The position is mapped into the scene, and its x is compared with the centre of the plot area.
Chart::Axis Chart::AxisAt(const QPoint& position) const {
    if (!HasRightSeries()) return Axis::kLeft;
    const QRectF plot = chart()->plotArea();
    const QPointF scene = mapToScene(position);
    return scene.x() > plot.center().x() ? Axis::kRight : Axis::kLeft;
}

// The chart builds no menu itself; the receiver of the signal does, knowing which axis lay under
// the mouse.
void Chart::contextMenuEvent(QContextMenuEvent* event) {
    emit contextMenuWanted(event->globalPos(), AxisAt(event->pos()));
    event->accept();
}

void Chart::mousePressEvent(QMouseEvent* event) {
    // Control with the left button emits the signal and does not start a rubber-band zoom.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        emit clickedWithControl();
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept();  // the right button opens the context menu, it never zooms out
        return;
    }
    QChartView::mousePressEvent(event);
}

// The release is swallowed too, because QChartView's rubber band acts on the right button's
// release.
void Chart::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

}  // namespace hydrel::ui
