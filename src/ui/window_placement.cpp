/*
 * Converts the main window's placement and splitter state to and from a line of twelve numbers,
 * and reads it from or puts it onto a live window. Capture and Apply work with the window and its
 * splitter, Format and Parse with the stored text.
 */
#include "ui/window_placement.h"

#include <QMainWindow>
#include <QSplitter>
#include <QStringList>
#include <algorithm>
#include <array>

namespace hydrel::ui {

namespace {
constexpr int kFields = 12;
constexpr int kOldUpperPaneHeight = 240;  // earlier editions' default, replaced by 260
constexpr int kCoordinateLimit = 100000;  // pixels; anything beyond is a damaged value
}  // namespace

QString FormatWindowPlacement(const WindowPlacement& p) {
    const QRect& n = p.normal;
    // Right and bottom are stored as left plus width and top plus height: left 100 with width 800
    // is stored as 900.
    return QString::asprintf("%d %d %d %d %d %d %d %d %d %d %d %d", p.showCommand, p.flags,
                             p.minimized.x(), p.minimized.y(), p.maximized.x(), p.maximized.y(),
                             n.left(), n.top(), n.left() + n.width(), n.top() + n.height(),
                             p.upperHeight, p.upperMinimum);
}

std::optional<WindowPlacement> ParseWindowPlacement(const QString& text) {
    // Repeated spaces are skipped, and any fields past the twelfth are ignored.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < kFields) return std::nullopt;
    std::array<int, kFields> v{};
    for (int i = 0; i < kFields; ++i) {
        bool ok = false;
        v[static_cast<std::size_t>(i)] =
            std::clamp(parts[i].toInt(&ok), -kCoordinateLimit, kCoordinateLimit);
        if (!ok) return std::nullopt;
    }
    WindowPlacement p;
    p.showCommand = v[0];
    p.flags = v[1];
    p.minimized = {v[2], v[3]};
    p.maximized = {v[4], v[5]};
    // Width and height come back as differences, never below zero: right 900 less left 100 gives
    // 800, and a right lying left of its left gives 0.
    p.normal = QRect(QPoint(v[6], v[7]), QSize(std::max(v[8] - v[6], 0), std::max(v[9] - v[7], 0)));
    p.upperHeight = v[10] == kOldUpperPaneHeight ? kUpperPaneHeight : std::max(v[10], 0);
    p.upperMinimum = std::max(v[11], 0);
    return p;
}

WindowPlacement CaptureWindowPlacement(const QMainWindow& window, const QSplitter& splitter) {
    // Flags and the minimised and maximised points are not read from the window and keep their
    // defaults.
    WindowPlacement p;
    p.showCommand = window.isMaximized()   ? kShowMaximized
                    : window.isMinimized() ? kShowMinimized
                                           : kShowNormal;
    p.normal = window.normalGeometry();
    const QList<int> sizes = splitter.sizes();
    p.upperHeight = sizes.isEmpty() ? kUpperPaneHeight : sizes.front();
    const QWidget* upper = splitter.widget(0);
    p.upperMinimum = upper != nullptr ? upper->minimumHeight() : kUpperPaneMinimum;
    return p;
}

void ApplyWindowPlacement(const WindowPlacement& p, QMainWindow& window, QSplitter& splitter) {
    if (p.normal.isValid() && !p.normal.isEmpty()) window.setGeometry(p.normal);
    if (QWidget* upper = splitter.widget(0)) upper->setMinimumHeight(p.upperMinimum);
    // Before the splitter has any height, total is upperHeight + 1: an upper pane of 260 with a
    // splitter height of 0 gives sizes 260 and 1.
    const int total = std::max(splitter.height(), p.upperHeight + 1);
    splitter.setSizes({p.upperHeight, total - p.upperHeight});
    if (p.showCommand == kShowMaximized) window.setWindowState(Qt::WindowMaximized);
}

}  // namespace hydrel::ui
