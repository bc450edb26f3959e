/*
 * Draws the online values as a flow of framed boxes measured in character cells of the table font.
 * Update and the setters rebuild boxes_ from the stored snapshot and the x switch with
 * TabularBoxes, then ask for a repaint. paintEvent places the boxes from left to right, wrapping
 * at the widget's edge. DrawBox lays each one out as a title strip, an optional line of coloured
 * column labels and label-value rows. All sizes come from Cell, so a font change resizes every
 * box.
 */
#include "ui/hydrel_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace hydrel::ui {

namespace {

constexpr int kLabelCells = 21;  // width of a box's label column, in character cells
constexpr int kValueCells = 10;  // distance between value columns
constexpr int kPairGap = 2;      // cells between side-by-side label-value pairs
constexpr int kBoxGap = 8;       // pixels between boxes and around them

// At least one value column is counted, so a box without values still has width.
std::size_t ValueColumns(const TabularBox& box) {
    std::size_t columns = box.columnLabels.size();
    for (const TabularRow& row : box.rows) columns = std::max(columns, row.values.size());
    return std::max<std::size_t>(columns, 1);
}

// Cells of a box's value columns: 10, or more for a value that is wider (the record time).
int ValueCells(const TabularBox& box) {
    std::size_t widest = 0;
    for (const TabularRow& row : box.rows) {
        for (const std::string& value : row.values) widest = std::max(widest, value.size());
    }
    // One cell of space is added, so a 12-character value gives 13 cells.
    return std::max(kValueCells, static_cast<int>(widest) + 1);
}

// The width of one label-value pair: with 4 value columns of 10 cells, 21 + 40 + 2 = 63 cells.
int PairCells(const TabularBox& box) {
    return kLabelCells + ValueCells(box) * static_cast<int>(ValueColumns(box)) + kPairGap;
}

// Rows are split over the side-by-side pairs, rounded up: 7 rows in 2 pairs give 4 lines.
int RowsPerColumn(const TabularBox& box) {
    const int pairs = std::max(box.pairColumns, 1);
    return (static_cast<int>(box.rows.size()) + pairs - 1) / pairs;
}

}  // namespace

QFont DefaultTableFont() {
    // A fixed-pitch font makes the average character width every character's width, so the cell
    // columns line up.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

CHydrelView::CHydrelView(QWidget* parent)
    : QWidget(parent), palette_(TablePaletteFor(kDefaultColorScheme)), font_(DefaultTableFont()) {
    setAutoFillBackground(false);
    // The boxes exist from the start, made from the empty snapshot.
    boxes_ = TabularBoxes(snapshot_, xSwitch_);
}

void CHydrelView::Update(const OnlineSnapshot& snapshot) {
    snapshot_ = snapshot;
    boxes_ = TabularBoxes(snapshot_, xSwitch_);
    update();
}

// Only the analog part of the stored snapshot is replaced; the rest is shown again as it was.
void CHydrelView::ShowAnalogScaling(const AnalogView& analog) {
    snapshot_.analog = analog;
    Update(snapshot_);
}

void CHydrelView::SetColorScheme(ColorScheme scheme) {
    palette_ = TablePaletteFor(scheme);
    update();
}

void CHydrelView::SetTableFont(const QFont& font) {
    font_ = font.family().isEmpty() ? DefaultTableFont() : font;
    // updateGeometry is needed because sizeHint is measured in the font's cells.
    updateGeometry();
    update();
}

// The x switch is an argument of TabularBoxes, so the boxes are rebuilt.
void CHydrelView::SetXSwitch(bool on) {
    xSwitch_ = on;
    Update(snapshot_);
}

QSize CHydrelView::Cell() const {
    const QFontMetrics metrics(font_);
    return {metrics.averageCharWidth(), metrics.height()};
}

QSize CHydrelView::BoxSize(const TabularBox& box) const {
    const QSize cell = Cell();
    // One line for the title, one for column labels when there are any, then the rows per column,
    // plus half a cell below. For example, 7 rows in 2 pairs with column labels give 6 lines.
    const int lines = 1 + (box.columnLabels.empty() ? 0 : 1) + RowsPerColumn(box);
    return {PairCells(box) * std::max(box.pairColumns, 1) * cell.width(),
            lines * cell.height() + cell.height() / 2};
}

QSize CHydrelView::sizeHint() const {
    int width = kBoxGap;
    int height = 0;
    for (const TabularBox& box : boxes_) {
        const QSize size = BoxSize(box);
        width += size.width() + kBoxGap;
        height = std::max(height, size.height());
    }
    // The width fits all boxes in one row, capped at 1200 pixels; the height has room for two rows
    // of the tallest box.
    return {std::min(width, 1200), 2 * height + 3 * kBoxGap};
}

void CHydrelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette_.background);
    painter.setFont(font_);
    // Boxes flow from left to right and wrap at the right edge.
    QPoint origin(kBoxGap, kBoxGap);
    int rowHeight = 0;
    for (const TabularBox& box : boxes_) {
        const QSize size = BoxSize(box);
        // A box wraps only when it is not first on its line, so a box wider than the widget is
        // still drawn, at the left edge.
        if (origin.x() > kBoxGap && origin.x() + size.width() > width()) {
            origin = QPoint(kBoxGap, origin.y() + rowHeight + kBoxGap);
            rowHeight = 0;
        }
        DrawBox(painter, box, origin);
        origin.rx() += size.width() + kBoxGap;
        rowHeight = std::max(rowHeight, size.height());
    }
}

void CHydrelView::DrawBox(QPainter& painter, const TabularBox& box, QPoint origin) const {
    const QSize cell = Cell();
    const QSize size = BoxSize(box);
    const QRect frame(origin, size);
    painter.setPen(palette_.boxFrame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // The title strip lies one pixel inside the frame.
    const QRect title(origin.x() + 1, origin.y() + 1, size.width() - 1, cell.height());
    painter.fillRect(title, palette_.titleBackground);
    painter.setPen(palette_.text);
    painter.drawText(title.adjusted(cell.width() / 2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::fromStdString(box.title));

    const int valueCells = ValueCells(box);
    const int pairWidth = PairCells(box) * cell.width();
    int top = origin.y() + cell.height() + cell.height() / 4;
    const int left = origin.x() + cell.width() / 2;
    auto valueRect = [&](int pair, int column, int y) {
        return QRect(left + pair * pairWidth + (kLabelCells + valueCells * column) * cell.width(),
                     y, valueCells * cell.width(), cell.height());
    };
    if (!box.columnLabels.empty()) {
        for (std::size_t c = 0; c < box.columnLabels.size(); ++c) {
            // Column labels take the beam colours in turn and start over after the last one.
            painter.setPen(palette_.beams[c % palette_.beams.size()]);
            painter.drawText(valueRect(0, static_cast<int>(c), top),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromStdString(box.columnLabels[c]));
        }
        top += cell.height();
    }
    painter.setPen(palette_.text);
    const int rowsPerColumn = RowsPerColumn(box);
    for (std::size_t r = 0; r < box.rows.size(); ++r) {
        // Rows fill each pair from top to bottom before the next pair starts: with 4 rows per
        // column, row 5 is the second line of pair 1.
        const int pair = static_cast<int>(r) / rowsPerColumn;
        const int y = top + (static_cast<int>(r) % rowsPerColumn) * cell.height();
        const TabularRow& row = box.rows[r];
        painter.drawText(
            QRect(left + pair * pairWidth, y, kLabelCells * cell.width(), cell.height()),
            Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(row.label));
        for (std::size_t c = 0; c < row.values.size(); ++c) {
            painter.drawText(valueRect(pair, static_cast<int>(c), y),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromStdString(row.values[c]));
        }
    }
}

}  // namespace hydrel::ui
