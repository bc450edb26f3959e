// The share of one core that the online display takes: four records a second into the main
// window (the tabular view and every time chart, the visible one redrawn and painted), and a
// ten-series time chart sweeping over a one-hour window at four points a second (14400 points
// a series), painted after every point. Both run on the offscreen platform with every point of
// the hour already drawn, as after the first hour of a collection.
//
// The figure that counts is the counter core_percent: the process's CPU time per record (every
// thread, Qt's own included) times four records a second, in percent of one core.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <ctime>
#include <memory>

#include "ui/application.h"
#include "ui/chart.h"
#include "ui/data_sweep_view.h"
#include "ui/demo_feed.h"
#include "ui/frame_settings.h"
#include "ui/frame_switches.h"
#include "ui/graph_tabbed_view.h"
#include "ui/main_frame.h"

namespace {

using namespace hydrel::ui;

constexpr double kRecordsPerSecond = 4.0;
constexpr unsigned kWindowSeconds = 3600;
constexpr int kPointsPerSeries = static_cast<int>(kWindowSeconds * kRecordsPerSecond);
constexpr int kSeries = 10;

QApplication& Application() {
    static int argc = 1;
    static char name[] = "hydrel_bench_online_display";
    static char* argv[] = {name, nullptr};
    static const std::unique_ptr<QApplication> application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return CreateApplication(argc, argv);
    }();
    return *application;
}

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A value that moves like a current: slow swings with a little noise of its own.
double Wave(int series, int point) {
    return std::sin(point * 0.01 + series) * (1.0 + 0.1 * series) + 0.05 * std::sin(point * 0.7);
}

void FillHour(Chart& chart, double pointsPerSecond) {
    for (int s = 0; s < chart.SeriesCount(); ++s) {
        for (int p = 0; p < chart.PointCount(); ++p) {
            chart.SetX(s, p, p / pointsPerSecond);
            chart.SetY(s, p, Wave(s, p));
        }
    }
}

void ReportCoreShare(benchmark::State& state, double cpuSeconds) {
    const double perRecord = cpuSeconds / static_cast<double>(state.iterations());
    state.counters["core_percent"] = perRecord * kRecordsPerSecond * 100.0;
}

void TenSeriesChartOverOneHour(benchmark::State& state) {
    QApplication& application = Application();
    Chart chart;
    chart.resize(1000, 400);
    chart.SetSize(kSeries, kPointsPerSeries);
    chart.SetRange(Chart::Axis::kX, 0.0, kWindowSeconds);
    chart.SetRange(Chart::Axis::kLeft, -3.0, 3.0);
    FillHour(chart, kRecordsPerSecond);
    chart.show();
    chart.Redraw();
    application.processEvents();
    int point = 0;
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        const double x = point / kRecordsPerSecond;
        for (int s = 0; s < kSeries; ++s) {
            chart.SetX(s, point, x);
            chart.SetY(s, point, Wave(s, point + 1));
        }
        chart.SetMarker(x);
        chart.Redraw();
        chart.repaint();
        application.processEvents();
        point = (point + 1) % kPointsPerSeries;
    }
    ReportCoreShare(state, ProcessCpuSeconds() - start);
}
BENCHMARK(TenSeriesChartOverOneHour)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void MainWindowRecordsOverOneHour(benchmark::State& state) {
    QApplication& application = Application();
    FrameSettings settings;
    settings.timeSpan = kWindowSeconds;
    CMainFrame frame(FrameSwitches{}, settings);
    frame.resize(1200, 850);
    DemoFeed feed;
    OnlineSnapshot configuration = feed.Configuration();
    configuration.plan.fourHz = true;  // four records a second
    frame.ShowConfiguration(configuration);
    CGraphTabbedView& graphs = *frame.GraphView();
    graphs.SetTimeSpan(kWindowSeconds);
    for (CSingleSweepView* chart : graphs.TimeCharts()) {
        FillHour(chart->GetChart(), chart->GetSweep().PointsPerSecond());
    }
    frame.show();
    application.processEvents();
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        OnlineSnapshot record = feed.Next();
        record.plan = configuration.plan;
        frame.ShowRecord(record, true);
        frame.repaint();
        application.processEvents();
    }
    ReportCoreShare(state, ProcessCpuSeconds() - start);
}
BENCHMARK(MainWindowRecordsOverOneHour)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
