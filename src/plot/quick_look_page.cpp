/*
 * Draws a deployment's quick-look page with cairo onto an RGB24 image surface of kPageWidth by
 * kPageHeight pixels: a header with title, time span and problems line, then a grid of kRows by
 * kColumns panels below kHeaderHeight. DrawPage paints the page white, calls Header, and then
 * places eight panels: six time series through TimeSeriesPanel, the progressive vector diagram and
 * the current rose. The panels share small helpers: PlotArea turns a panel into its inner
 * rectangle, Axis maps values to pixels, and ProblemMarks shades gaps and marks clock steps back
 * before the ticks and lines are drawn over them. RenderQuickLookPage copies the drawn pixels into
 * memory, while WriteQuickLookPng writes a PNG to a ".part" file and renames it into place.
 * ProblemsText builds the problems sentence used by the header, and callers outside this file can
 * use it too.
 */
#include "plot/quick_look_page.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace hydrel::plot {
namespace {

struct Rect {
    double x, y, w, h;
};

struct Colour {
    double r, g, b;
};

constexpr Colour kInk{0.1, 0.1, 0.1};
constexpr Colour kGrid{0.85, 0.85, 0.85};
constexpr Colour kProblem{0.8, 0.1, 0.1};
constexpr Colour kGapShade{1.0, 0.85, 0.85};
constexpr Colour kBlue{0.12, 0.35, 0.7};
constexpr Colour kOrange{0.9, 0.5, 0.1};
constexpr Colour kGreen{0.2, 0.6, 0.25};

// With kPageHeight 1800, each of the four rows is (1800 - 150) / 4 = 412.5 pixels high, and with
// kPageWidth 1600 each of the two columns is 800 pixels wide.
constexpr double kHeaderHeight = 150.0;
constexpr int kRows = 4;
constexpr int kColumns = 2;
// These margins sit inside each panel and leave room for the value labels on the left, the title
// above, and the time labels and "UTC" below; an 800 x 412.5 panel gives a plot area of 695 x
// 336.5.
constexpr double kMarginLeft = 80.0, kMarginRight = 25.0, kMarginTop = 34.0, kMarginBottom = 42.0;
// This is the number of intervals, so each axis gets kTicks + 1 = 6 labelled ticks.
constexpr int kTicks = 5;
// Marks of gaps and clock steps drawn at most: beyond that the page names the count.
constexpr std::size_t kMostMarks = 300;
// A sampled step this many times the usual one breaks the line.
constexpr double kBreakFactor = 2.5;
constexpr double kSecondsPerDay = 86400.0;

// Speed classes of the rose, m/s, and their colours.
constexpr std::array<double, 4> kSpeedClassEdges = {0.1, 0.25, 0.5, 1.0};
// There are five colours for the four edges: class 0 is below 0.1 m/s and class 4 is 1.0 m/s and
// above, because SpeedClass counts the edges a speed reaches.
constexpr std::array<Colour, 5> kSpeedClassColours = {
    {{0.7, 0.85, 1.0}, {0.4, 0.65, 0.95}, {0.15, 0.45, 0.8}, {0.9, 0.55, 0.15}, {0.8, 0.15, 0.1}}};
constexpr int kRoseSectors = 16;

using Cairo = cairo_t*;

void SetColour(Cairo cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The font face, size and colour are set on every call, so callers need no prior state; y is the
// baseline of the text, not its top.
void Text(Cairo cr, double x, double y, const std::string& text, double size, Colour colour,
          bool bold = false) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    SetColour(cr, colour);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// Returns the advance width in the font and size currently set on the context, so callers set the
// size before they measure, as TimeTicks and the panels do.
double TextWidth(Cairo cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// Formats seconds since the Unix epoch as UTC, with the fraction dropped by flooring; gmtime_r is
// the POSIX reentrant form.
std::string TimeText(double seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, format, &utc);
    return text;
}

std::string Number(double value) {
    char text[32];
    // Values within 1e-9 of zero print as "0", so rounding noise such as -1e-12 does not show up
    // on the page.
    std::snprintf(text, sizeof text, "%g", std::abs(value) < 1e-9 ? 0.0 : value);
    return text;
}

std::string Duration(double seconds) {
    char text[48];
    if (seconds >= 2 * kSecondsPerDay) {
        std::snprintf(text, sizeof text, "%.1f days", seconds / kSecondsPerDay);
    } else if (seconds >= 7200.0) {
        std::snprintf(text, sizeof text, "%.1f h", seconds / 3600.0);
    } else {
        std::snprintf(text, sizeof text, "%.0f s", seconds);
    }
    return text;
}

// Lowest and highest of the finite values of every series; [0, 1] when there are none.
std::pair<double, double> Range(const std::vector<const std::vector<double>*>& series) {
    double low = INFINITY, high = -INFINITY;
    for (const auto* values : series) {
        for (double v : *values) {
            if (!std::isfinite(v)) continue;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    // When no value is finite, low stays at INFINITY and is above high, so the axis falls back to
    // [0, 1].
    if (low > high) return {0.0, 1.0};
    // A flat series is widened by 1 on each side, so Axis::At never divides by a zero span.
    if (high - low < 1e-9) return {low - 1.0, high + 1.0};
    // The range is padded by 5% on each side: values from 10 to 20 give an axis from 9.5 to 20.5.
    const double pad = (high - low) * 0.05;
    return {low - pad, high + pad};
}

// A value axis mapping to the plot area.
struct Axis {
    double low, high;  // values
    double from, to;   // pixels
    // This is a linear map. For value axes, from is the bottom pixel and to is the top one, so
    // larger values go up. It relies on high differing from low, which Range guarantees.
    double At(double v) const { return from + (v - low) / (high - low) * (to - from); }
};

Rect PlotArea(Rect panel) {
    return {panel.x + kMarginLeft, panel.y + kMarginTop, panel.w - kMarginLeft - kMarginRight,
            panel.h - kMarginTop - kMarginBottom};
}

void PanelTitle(Cairo cr, Rect panel, const std::string& title) {
    Text(cr, panel.x + kMarginLeft, panel.y + 22, title, 16, kInk, true);
}

void Frame(Cairo cr, Rect area) {
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, area.x, area.y, area.w, area.h);
    cairo_stroke(cr);
}

// Stands in for a panel whose data is missing: it draws the empty frame and centres the reason
// inside it.
void NoData(Cairo cr, Rect area, const std::string& why) {
    Frame(cr, area);
    Text(cr, area.x + area.w / 2 - TextWidth(cr, why) / 2, area.y + area.h / 2, why, 14, kInk);
}

// A tick label with as many decimals as the tick step needs.
std::string TickText(double value, double step) {
    // The number of decimals is 1 - floor(log10(step)), clamped to 0..6. A step of 0.22 gives 1 -
    // (-1) = 2 decimals, and a step of 25 gives 1 - 1 = 0 decimals.
    const int decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(step))), 0, 6);
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Ticks sit at even fifths of the padded range, not at round numbers. Labels are right-aligned 8
// pixels left of the plot area, and the unit is written above its top-left corner.
void ValueTicks(Cairo cr, Rect area, const Axis& y, const std::string& unit) {
    cairo_set_font_size(cr, 12);
    const double step = (y.high - y.low) / kTicks;
    for (int i = 0; i <= kTicks; ++i) {
        const double v = y.low + step * i;
        const double py = y.At(v);
        SetColour(cr, kGrid);
        cairo_move_to(cr, area.x, py);
        cairo_line_to(cr, area.x + area.w, py);
        cairo_stroke(cr);
        const std::string text = TickText(v, step);
        Text(cr, area.x - 8 - TextWidth(cr, text), py + 4, text, 12, kInk);
    }
    Text(cr, area.x - kMarginLeft + 6, area.y - 14, unit, 12, kInk);
}

void TimeTicks(Cairo cr, Rect area, const Axis& x) {
    // When the span is over two days, the labels show dates only; otherwise they show month, day
    // and time.
    const bool days = x.high - x.low > 2 * kSecondsPerDay;
    for (int i = 0; i <= kTicks; ++i) {
        const double t = x.low + (x.high - x.low) * i / kTicks;
        const std::string label = TimeText(t, days ? "%Y-%m-%d" : "%m-%d %H:%M");
        cairo_set_font_size(cr, 12);
        const double width = TextWidth(cr, label);
        // The label is centred on its tick but pulled left so that the last one does not run past
        // the right edge of the plot area.
        const double px = std::min(x.At(t) - width / 2, area.x + area.w - width);
        Text(cr, px, area.y + area.h + 18, label, 12, kInk);
    }
    Text(cr, area.x + area.w - 30, area.y + area.h + 36, "UTC", 12, kInk);
}

// The gaps shaded and the steps back of the clock as red lines over the time axis.
void ProblemMarks(Cairo cr, Rect area, const Axis& x, const DeploymentSeries& series) {
    SetColour(cr, kGapShade);
    // Each kind of mark stops after kMostMarks entries; the header still reports the full counts
    // through ProblemsText.
    for (std::size_t i = 0; i < series.gaps.size() && i < kMostMarks; ++i) {
        const double a = std::clamp(x.At(series.gaps[i].from), area.x, area.x + area.w);
        const double b = std::clamp(x.At(series.gaps[i].to), area.x, area.x + area.w);
        // Both ends are clamped to the plot area, and every band is at least 2 pixels wide, so
        // even a very short gap stays visible.
        cairo_rectangle(cr, a, area.y, std::max(2.0, b - a), area.h);
        cairo_fill(cr);
    }
    SetColour(cr, kProblem);
    cairo_set_line_width(cr, 1.5);
    for (std::size_t i = 0; i < series.clockSteppedBack.size() && i < kMostMarks; ++i) {
        const double px = x.At(series.clockSteppedBack[i]);
        // Clock steps that fall outside the time axis are skipped rather than clamped to its edge.
        if (px < area.x || px > area.x + area.w) continue;
        cairo_move_to(cr, px, area.y);
        cairo_line_to(cr, px, area.y + area.h);
        cairo_stroke(cr);
    }
}

// One curve of a time-series panel. values must be parallel to series.time, and name is shown as a
// legend entry only when the panel has more than one line.
struct Line {
    const std::vector<double>* values;
    Colour colour;
    std::string name;
    bool dots;  // angles that wrap around: no line between samples
};

// Compass angles keep their whole circle on the axis.
constexpr std::pair<double, double> kWholeCircle{0.0, 360.0};

// Lines whose vector is empty or differs in length from series.time are skipped, and if none
// remain the panel shows "not in this file". The value axis comes from fixedRange when one is
// given, and otherwise from Range over the usable lines.
void TimeSeriesPanel(Cairo cr, Rect panel, const std::string& title, const std::string& unit,
                     const DeploymentSeries& series, const std::vector<Line>& lines,
                     std::optional<std::pair<double, double>> fixedRange = std::nullopt) {
    PanelTitle(cr, panel, title);
    const Rect area = PlotArea(panel);
    std::vector<const std::vector<double>*> values;
    for (const Line& line : lines) {
        if (line.values->size() == series.time.size() && !line.values->empty())
            values.push_back(line.values);
    }
    if (values.empty()) return NoData(cr, area, "not in this file");
    // The time axis also gets the 5% padding, so the first and last samples sit inside the frame.
    const auto [tLow, tHigh] = Range({&series.time});
    const Axis x{tLow, tHigh, area.x, area.x + area.w};
    const auto [low, high] = fixedRange ? *fixedRange : Range(values);
    const Axis y{low, high, area.y + area.h, area.y};
    // The drawing order sets what lies on top: gap shading first, then grid and ticks, then the
    // data lines, and the frame last.
    ProblemMarks(cr, area, x, series);
    ValueTicks(cr, area, y, unit);
    TimeTicks(cr, area, x);
    // A line breaks where a step goes backwards or is longer than 2.5 times the median step. With
    // a median of 600 s the limit is 1500 s, so a step of 1800 s starts a new subpath. When
    // breakStep is zero or less, only backward steps break the line.
    const double breakStep = kBreakFactor * MedianStep(series.time);
    // Legend entries are laid from right to left, starting at the right edge of the plot area, on
    // the title's baseline.
    double legendX = area.x + area.w;
    for (const Line& line : lines) {
        if (line.values->size() != series.time.size() || line.values->empty()) continue;
        SetColour(cr, line.colour);
        cairo_set_line_width(cr, 1.0);
        bool drawing = false;
        for (std::size_t i = 0; i < series.time.size(); ++i) {
            const double v = (*line.values)[i];
            // A non-finite value ends the current run, so the next finite sample starts with
            // move_to instead of joining across the hole.
            if (!std::isfinite(v)) {
                drawing = false;
                continue;
            }
            const double px = x.At(series.time[i]), py = y.At(v);
            // Wrapping angles are drawn as 1.5-pixel squares and filled together after the loop,
            // so a jump from 359 to 1 degree draws no line across the panel.
            if (line.dots) {
                cairo_rectangle(cr, px - 0.75, py - 0.75, 1.5, 1.5);
                continue;
            }
            // For i == 0 the step is 0, but drawing is still false there, so the first sample
            // always starts with move_to.
            const double step = i > 0 ? series.time[i] - series.time[i - 1] : 0.0;
            if (drawing && step >= 0.0 && (breakStep <= 0.0 || step <= breakStep)) {
                cairo_line_to(cr, px, py);
            } else {
                cairo_move_to(cr, px, py);
            }
            drawing = true;
        }
        if (line.dots) {
            cairo_fill(cr);
        } else {
            cairo_stroke(cr);
        }
        if (lines.size() > 1) {
            cairo_set_font_size(cr, 13);
            legendX -= TextWidth(cr, line.name) + 16;
            Text(cr, legendX, panel.y + 22, line.name, 13, line.colour, true);
        }
    }
    Frame(cr, area);
}

// Integrates the east and north velocities into a track in km and draws it at the same scale on
// both axes, with a green dot at the start and a red dot at the end. It needs east and north
// parallel to time and at least two samples.
void ProgressiveVectorPanel(Cairo cr, Rect panel, const DeploymentSeries& series) {
    PanelTitle(cr, panel,
               series.earthCoordinates ? "Progressive vector diagram"
                                       : "Progressive vector diagram (instrument X/Y)");
    const Rect area = PlotArea(panel);
    const std::size_t n = series.time.size();
    if (series.east.size() != n || series.north.size() != n || n < 2) {
        return NoData(cr, area, "no horizontal velocities in this file");
    }
    // Displacement in km, each velocity held until the next sample; a gap adds nothing.
    const double usual = MedianStep(series.time);
    // The track starts at the origin. Each point adds the velocity of sample i times the step from
    // sample i-1, divided by 1000: with 0.2 m/s east over a 600 s step, it adds 0.2 * 600 / 1000 =
    // 0.12 km east.
    std::vector<double> px(1, 0.0), py(1, 0.0);
    for (std::size_t i = 1; i < n; ++i) {
        double dt = series.time[i] - series.time[i - 1];
        // A step that goes backwards or is longer than 2.5 times the median counts as zero time,
        // and a non-finite velocity counts as zero speed, so neither moves the track.
        if (dt < 0.0 || dt > kBreakFactor * usual) dt = 0.0;
        const double e = std::isfinite(series.east[i]) ? series.east[i] : 0.0;
        const double nn = std::isfinite(series.north[i]) ? series.north[i] : 0.0;
        px.push_back(px.back() + e * dt / 1000.0);
        py.push_back(py.back() + nn * dt / 1000.0);
    }
    auto [xLow, xHigh] = Range({&px});
    auto [yLow, yHigh] = Range({&py});
    // One scale for both axes, so the track keeps its shape.
    const double scale = std::min(area.w / (xHigh - xLow), area.h / (yHigh - yLow));
    const double cx = (xLow + xHigh) / 2, cy = (yLow + yHigh) / 2;
    const Axis x{cx - area.w / 2 / scale, cx + area.w / 2 / scale, area.x, area.x + area.w};
    const Axis y{cy - area.h / 2 / scale, cy + area.h / 2 / scale, area.y + area.h, area.y};
    ValueTicks(cr, area, y, series.earthCoordinates ? "north, km" : "Y, km");
    // The x ticks are drawn here instead of through ValueTicks or TimeTicks, because this axis is
    // a distance; no vertical grid lines are drawn.
    const double step = (x.high - x.low) / kTicks;
    for (int i = 0; i <= kTicks; ++i) {
        const double v = x.low + step * i;
        const std::string text = TickText(v, step);
        cairo_set_font_size(cr, 12);
        Text(cr, x.At(v) - TextWidth(cr, text) / 2, area.y + area.h + 18, text, 12, kInk);
    }
    Text(cr, area.x + area.w - 60, area.y + area.h + 36,
         series.earthCoordinates ? "east, km" : "X, km", 12, kInk);
    SetColour(cr, kBlue);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, x.At(px[0]), y.At(py[0]));
    for (std::size_t i = 1; i < px.size(); ++i) cairo_line_to(cr, x.At(px[i]), y.At(py[i]));
    cairo_stroke(cr);
    SetColour(cr, kGreen);
    cairo_arc(cr, x.At(px.front()), y.At(py.front()), 5, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    SetColour(cr, kProblem);
    cairo_arc(cr, x.At(px.back()), y.At(py.back()), 5, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    Text(cr, area.x + 8, area.y + 18, "start", 12, kGreen, true);
    Text(cr, area.x + 50, area.y + 18, "end", 12, kProblem, true);
    Frame(cr, area);
}

// Counts how many edges the speed reaches: 0.3 m/s reaches 0.1 and 0.25, so it is class 2, and
// anything at 1.0 m/s or above is class 4.
int SpeedClass(double speed) {
    int k = 0;
    while (k < static_cast<int>(kSpeedClassEdges.size()) &&
           speed >= kSpeedClassEdges[static_cast<std::size_t>(k)]) {
        ++k;
    }
    return k;
}

// Counts the finite samples in each 22.5-degree sector and speed class, then draws each sector as
// stacked wedges. Their radii are cumulative percentages of all counted records, scaled so that
// the fullest sector reaches the outer ring.
void CurrentRosePanel(Cairo cr, Rect panel, const DeploymentSeries& series) {
    PanelTitle(cr, panel,
               series.earthCoordinates ? "Current rose (direction to, by speed)"
                                       : "Current rose (instrument frame)");
    const Rect area = PlotArea(panel);
    const std::size_t n = series.speed.size();
    if (n == 0 || series.direction.size() != n) return NoData(cr, area, "no speed in this file");
    constexpr std::size_t kClasses = kSpeedClassColours.size();
    std::array<std::array<double, kClasses>, kRoseSectors> counts{};
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(series.speed[i]) || !std::isfinite(series.direction[i])) continue;
        const double sectorWidth = 360.0 / kRoseSectors;
        // Adding half a sector centres sector 0 on north, and the + 360 before fmod brings small
        // negative angles into range. For example, 350 degrees gives (350 + 11.25 + 360) mod 360 =
        // 1.25, which is sector 0, and 100 degrees gives 111.25 / 22.5 = 4.94, which is sector 4.
        const int sector =
            static_cast<int>(std::floor(
                std::fmod(series.direction[i] + sectorWidth / 2 + 360.0, 360.0) / sectorWidth)) %
            kRoseSectors;
        counts[static_cast<std::size_t>(sector)]
              [static_cast<std::size_t>(SpeedClass(series.speed[i]))] += 1;
        total += 1;
    }
    if (total == 0) return NoData(cr, area, "no speed in this file");
    // most is the percentage held by the fullest sector. Since total is above zero, some sector
    // has a count, so most is above zero and the divisions by it below are defined.
    double most = 0;
    for (const auto& sector : counts) {
        double sum = 0;
        for (double c : sector) sum += c;
        most = std::max(most, sum / total * 100.0);
    }
    // The rose is centred using the plot area's height, so it sits at the left and leaves the
    // right part of the area for the legend.
    const double cx = area.x + area.h / 2 + 10, cy = area.y + area.h / 2;
    const double radius = area.h / 2 - 6;
    SetColour(cr, kGrid);
    // The four grey rings stand for a quarter, a half, three quarters and all of most.
    for (int ring = 1; ring <= 4; ++ring) {
        cairo_arc(cr, cx, cy, radius * ring / 4, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
    }
    const double pi = std::numbers::pi;
    for (int s = 0; s < kRoseSectors; ++s) {
        // Cairo angles grow clockwise with y pointing down, so -pi/2 points up. Sector 0 is north,
        // and sector 4 (90 degrees) points right, to the east.
        const double centre = s * 2 * pi / kRoseSectors - pi / 2;  // north up, clockwise
        // The factor 0.9 leaves a thin gap between neighbouring sectors.
        const double half = pi / kRoseSectors * 0.9;
        double inner = 0;
        for (std::size_t k = 0; k < kClasses; ++k) {
            const double outer = inner + counts[static_cast<std::size_t>(s)][k] / total * 100.0;
            if (outer > inner) {
                SetColour(cr, kSpeedClassColours[k]);
                // Each band is an annular wedge: the outer arc is traced forward, the inner arc
                // backward, and the path is closed. For the first class the inner radius is 0, so
                // the wedge reaches the centre.
                cairo_arc(cr, cx, cy, radius * outer / most, centre - half, centre + half);
                cairo_arc_negative(cr, cx, cy, radius * inner / most, centre + half, centre - half);
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            inner = outer;
        }
    }
    Text(cr, cx - 5, area.y - 4, "N", 13, kInk, true);
    char ringText[48];
    // Radii are relative to the fullest sector, so the page states what the outer ring stands for.
    std::snprintf(ringText, sizeof ringText, "outer ring %.1f %% of records", most);
    const double legendX = cx + radius + 30;
    Text(cr, legendX, area.y + 20, ringText, 13, kInk);
    for (std::size_t k = 0; k < kClasses; ++k) {
        char label[48];
        if (k == 0) {
            std::snprintf(label, sizeof label, "< %.2f m/s", kSpeedClassEdges[0]);
        } else if (k == kClasses - 1) {
            std::snprintf(label, sizeof label, ">= %.2f m/s", kSpeedClassEdges[k - 1]);
        } else {
            std::snprintf(label, sizeof label, "%.2f - %.2f m/s", kSpeedClassEdges[k - 1],
                          kSpeedClassEdges[k]);
        }
        const double ly = area.y + 50 + 24.0 * static_cast<double>(k);
        SetColour(cr, kSpeedClassColours[k]);
        cairo_rectangle(cr, legendX, ly - 12, 16, 14);
        cairo_fill(cr);
        Text(cr, legendX + 24, ly, label, 13, kInk);
    }
}

// The title falls back to "Hydrel deployment" when empty. The second line carries the source name,
// record count, time span and interval, and the problems line is red when any problem exists and
// green otherwise.
void Header(Cairo cr, const DeploymentSeries& series, const std::string& sourceName) {
    Text(cr, 30, 40, series.title.empty() ? "Hydrel deployment" : series.title, 26, kInk, true);
    std::string span = sourceName + "    " + std::to_string(series.records) + " records";
    if (!series.time.empty()) {
        // minmax_element is used rather than front and back because the clock can step back, so
        // the times need not be in order.
        const auto [first, last] = std::minmax_element(series.time.begin(), series.time.end());
        span += "    " + TimeText(*first, "%Y-%m-%d %H:%M:%S") + " to " +
                TimeText(*last, "%Y-%m-%d %H:%M:%S") + " UTC";
    }
    if (series.interval > 0) span += "    interval " + Number(series.interval) + " s";
    Text(cr, 30, 75, span, 16, kInk);
    const bool problems =
        !series.gaps.empty() || series.checksumFailures > 0 || !series.clockSteppedBack.empty();
    Text(cr, 30, 110, ProblemsText(series), 17, problems ? kProblem : kGreen, true);
    if (problems) {
        Text(cr, 30, 135,
             "Gaps are shaded and break the lines; red vertical lines mark where the clock goes "
             "back.",
             14, kInk);
    }
}

}  // namespace

// Joins one clause per kind of problem after "Problems: ", separated by "; ". For example:
// "Problems: 2 gaps in the data (longest 3.0 h); the clock goes back 1 time (first to ...)".
std::string ProblemsText(const DeploymentSeries& series) {
    std::vector<std::string> parts;
    if (!series.gaps.empty()) {
        double longest = 0;
        for (const TimeGap& gap : series.gaps) longest = std::max(longest, gap.to - gap.from);
        parts.push_back(std::to_string(series.gaps.size()) +
                        (series.gaps.size() == 1 ? " gap" : " gaps") + " in the data (longest " +
                        Duration(longest) + ")");
    }
    if (series.checksumFailures > 0) {
        parts.push_back(std::to_string(series.checksumFailures) +
                        " records failed their checksum (left out)");
    }
    if (!series.clockSteppedBack.empty()) {
        const std::size_t n = series.clockSteppedBack.size();
        parts.push_back("the clock goes back " + std::to_string(n) + (n == 1 ? " time" : " times") +
                        " (first to " +
                        TimeText(series.clockSteppedBack.front(), "%Y-%m-%d %H:%M:%S") + ")");
    }
    if (parts.empty()) return "No gaps, no checksum failures, the clock never goes back.";
    std::string text = "Problems: ";
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "; " : "") + parts[i];
    return text;
}

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The context is owned by a unique_ptr and destroyed on return. The page is painted white before
// anything else. Then eight panels fill the four rows and two columns in a fixed layout.
void DrawPage(cairo_surface_t* surface, const DeploymentSeries& series,
              const std::string& sourceName) {
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface),
                                                               cairo_destroy);
    Cairo cr = context.get();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    Header(cr, series, sourceName);
    const double panelW = kPageWidth / static_cast<double>(kColumns);
    const double panelH = (kPageHeight - kHeaderHeight) / kRows;
    // For example, panel(2, 1) is Rect{800, 150 + 2 * 412.5, 800, 412.5}, whose top is at y = 975.
    auto panel = [&](int row, int column) {
        return Rect{column * panelW, kHeaderHeight + row * panelH, panelW, panelH};
    };
    TimeSeriesPanel(cr, panel(0, 0), "Speed", "m/s", series,
                    {{&series.speed, kBlue, "speed", false}});
    TimeSeriesPanel(cr, panel(0, 1), "Direction (to)", "degrees", series,
                    {{&series.direction, kBlue, "direction", true}}, kWholeCircle);
    ProgressiveVectorPanel(cr, panel(1, 0), series);
    CurrentRosePanel(cr, panel(1, 1), series);
    TimeSeriesPanel(cr, panel(2, 0), "Pressure", "dbar", series,
                    {{&series.pressure, kBlue, "pressure", false}});
    TimeSeriesPanel(cr, panel(2, 1), "Temperature", "degrees C", series,
                    {{&series.temperature, kOrange, "temperature", false}});
    // Heading wraps, so it is drawn as dots, while pitch and roll are drawn as lines. With three
    // lines, the panel shows a legend.
    TimeSeriesPanel(cr, panel(3, 0), "Heading, pitch and roll", "degrees", series,
                    {{&series.heading, kBlue, "heading", true},
                     {&series.pitch, kOrange, "pitch", false},
                     {&series.roll, kGreen, "roll", false}});
    TimeSeriesPanel(cr, panel(3, 1), "Battery", "V", series,
                    {{&series.battery, kGreen, "battery", false}});
    // The surface is flushed so that the pixel data and the PNG writer see everything that was
    // drawn.
    cairo_surface_flush(surface);
}

Surface PageSurface() {
    // RGB24 keeps 32 bits per pixel with the top byte unused, which is what QuickLookImage
    // describes.
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, kPageHeight),
                   cairo_surface_destroy);
}

}  // namespace

// Draws the page on a fresh surface and copies stride * height bytes; the stride can be wider than
// 4 * width. When the surface has no data, an empty image with all sizes zero is returned.
QuickLookImage RenderQuickLookPage(const DeploymentSeries& series, const std::string& sourceName) {
    const Surface surface = PageSurface();
    DrawPage(surface.get(), series, sourceName);
    QuickLookImage image;
    image.width = cairo_image_surface_get_width(surface.get());
    image.height = cairo_image_surface_get_height(surface.get());
    image.stride = cairo_image_surface_get_stride(surface.get());
    const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    if (data == nullptr) return {};  // the surface could not be made (no memory)
    image.pixels.assign(data, data + static_cast<std::size_t>(image.stride) *
                                         static_cast<std::size_t>(image.height));
    return image;
}

// The page is written to pngPath + ".part" and renamed over pngPath only after the write succeeds.
// If either step fails, the .part file is removed, reason is filled when given, and false is
// returned.
bool WriteQuickLookPng(const DeploymentSeries& series, const std::string& sourceName,
                       const std::string& pngPath, std::string* reason) {
    const Surface surface = PageSurface();
    DrawPage(surface.get(), series, sourceName);
    const std::string part = pngPath + ".part";
    if (cairo_surface_write_to_png(surface.get(), part.c_str()) != CAIRO_STATUS_SUCCESS ||
        std::rename(part.c_str(), pngPath.c_str()) != 0) {
        std::remove(part.c_str());
        if (reason) *reason = pngPath + "\rUnable to open file.";
        return false;
    }
    return true;
}

}  // namespace hydrel::plot
