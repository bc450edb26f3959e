/*
 * Keeps one line series of a Chart as a scrolling time graph: points go in order into a fixed-size
 * series, and the oldest kDropped are shifted out when it is nearly full.
 */
#include "ui/live_time_graph.h"

namespace hydrel::ui {

LiveTimeGraph::LiveTimeGraph(Chart& chart, double windowSeconds, double stepSeconds)
    : chart_(chart), window_(windowSeconds), step_(stepSeconds) {
    chart_.SetKind(Chart::Kind::kLines);
    chart_.SetSize(1, kCapacity);
    Restart();
}

void LiveTimeGraph::Restart() {
    chart_.ClearData();
    count_ = 0;
    start_ = QDateTime::currentDateTime();
    right_ = window_;
    chart_.SetRange(Chart::Axis::kX, 0.0, right_);
    chart_.Redraw();
}

void LiveTimeGraph::Add(double value) {
    AddAt(static_cast<double>(start_.msecsTo(QDateTime::currentDateTime())) / 1000.0, value);
}

void LiveTimeGraph::AddAt(double seconds, double value) {
    // Dropping starts one short of kCapacity. At 1999 points, the points from 250 on move to the
    // front, the last 250 places are cleared and the new point goes to 1749.
    if (count_ >= kCapacity - 1) {
        // The oldest points go; the rest move to the front.
        for (int i = kDropped; i < count_; ++i) {
            chart_.SetX(0, i - kDropped, chart_.X(0, i));
            chart_.SetY(0, i - kDropped, chart_.Y(0, i));
        }
        for (int i = count_ - kDropped; i < count_; ++i) {
            chart_.SetX(0, i, kNoData);
            chart_.SetY(0, i, kNoData);
        }
        count_ -= kDropped;
    }
    chart_.SetX(0, count_, seconds);
    chart_.SetY(0, count_, value);
    ++count_;
    // With a 60 s window and a 10 s step, a point at 61 s moves the end to 70, giving a range of
    // 10 to 70. A point at 95 with the end at 70 moves it straight to 95.
    if (seconds > right_) {
        right_ += step_;
        if (right_ < seconds) right_ = seconds;
        chart_.SetRange(Chart::Axis::kX, right_ - window_, right_);
    }
    chart_.Redraw();
}

void LiveTimeGraph::SetValueRange(double min, double max) {
    chart_.SetRange(Chart::Axis::kLeft, min, max);
    chart_.Redraw();
}

}  // namespace hydrel::ui
