#pragma once
// The window placement as the WindowPos setting keeps it: twelve integers separated by
// spaces: show command, flags, minimised x and y, maximised x and y, the normal rectangle
// (left, top, right, bottom), and the upper pane's height and minimum.

#include <QRect>
#include <QString>
#include <optional>

class QMainWindow;
class QSplitter;

namespace hydrel::ui {

inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimized = 2;
inline constexpr int kShowMaximized = 3;
inline constexpr int kUpperPaneHeight = 260;
inline constexpr int kUpperPaneMinimum = 10;

struct WindowPlacement {
    int showCommand = kShowNormal;
    int flags = 0;
    QPoint minimized{-1, -1};
    QPoint maximized{-1, -1};
    QRect normal;  // left, top, right, bottom as stored
    int upperHeight = kUpperPaneHeight;
    int upperMinimum = kUpperPaneMinimum;
    bool operator==(const WindowPlacement&) const = default;
};

QString FormatWindowPlacement(const WindowPlacement& placement);
// Nothing unless the text holds twelve numbers. An upper pane of 240 becomes 260, and the
// numbers are held within what a screen can show.
std::optional<WindowPlacement> ParseWindowPlacement(const QString& text);

WindowPlacement CaptureWindowPlacement(const QMainWindow& window, const QSplitter& splitter);
void ApplyWindowPlacement(const WindowPlacement& placement, QMainWindow& window,
                          QSplitter& splitter);

}  // namespace hydrel::ui
