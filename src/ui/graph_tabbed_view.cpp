/*
 * Builds one tab per kTabs entry, in table order, and routes each record to the charts by kind.
 * Time charts are kept in timeCharts_ and looked up by kind, while the profile chart is held apart
 * in profile_. A time chart's requests to clear all, freeze all or change the span come back here
 * and apply to all time charts. A chosen span is passed on through timeSpanChosen. RebuildCharts
 * stores the colour scheme, so ShowAnalogScaling can set charts up again with it.
 */
#include "ui/graph_tabbed_view.h"

#include <QTabBar>

#include "ui/chart_kinds.h"
#include "ui/chart_view.h"
#include "ui/data_sweep_view.h"

namespace hydrel::ui {

namespace {

struct Tab {
    const char* label;
    // A negative kind marks the profile chart. kTabs holds exactly one such entry, which sets
    // profile_ before the connect after the loop uses it.
    int kind;  // -1: the profile chart
};
constexpr Tab kTabs[] = {
    {"Velocity", kVelocityChart},
    {"Amplitude", kAmplitudeChart},
    {"Vel/Dir", kSpeedDirectionChart},
    {"Sound speed", kSoundSpeedChart},
    {"Temperature", kTemperatureChart},
    {"Pressure", kPressureChart},
    {"Battery", kBatteryChart},
    {"Pitch", kPitchChart},
    {"Roll", kRollChart},
    {"Heading", kHeadingChart},
    {"Analog inputs", kAnalogChart},
    {"Profile", -1},
    {"Magnetometer", kMagnetometerChart},
};

}  // namespace

CGraphTabbedView::CGraphTabbedView(const CommandStateSource& commands, QWidget* parent)
    : QTabWidget(parent), profile_(nullptr) {
    // The active tab's label is bold.
    tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab:selected { font-weight: bold; }"));
    const OnlineSnapshot initial;
    for (const Tab& tab : kTabs) {
        if (tab.kind < 0) {
            profile_ = new CChartView(commands, this);
            addTab(profile_, QString::fromUtf8(tab.label));
            continue;
        }
        auto* chart = new CSingleSweepView(tab.kind, commands, this);
        connect(chart, &CDataSweepView::clearAllRequested, this, &CGraphTabbedView::ClearCharts);
        connect(chart, &CDataSweepView::freezeAllToggled, this, &CGraphTabbedView::ToggleFreezeAll);
        connect(chart, &CDataSweepView::timeSpanRequested, this,
                &CGraphTabbedView::OnTimeSpanRequested);
        timeCharts_.push_back(chart);
        addTab(chart, QString::fromUtf8(tab.label));
    }
    connect(profile_, &CChartView::clearAllRequested, this, &CGraphTabbedView::ClearCharts);
    // The charts start from a default-constructed snapshot with fresh ranges and the default span.
    RebuildCharts(initial, scheme_, true);
    SetTimeSpan(kDefaultTimeSpan);
    // A hidden chart received its points without drawing them.
    connect(this, &QTabWidget::currentChanged, this, [this](int) { RefreshCharts(); });
}

// A linear search that returns the first chart of that kind, or null when there is none.
CSingleSweepView* CGraphTabbedView::TimeChart(int kind) const {
    for (CSingleSweepView* chart : timeCharts_) {
        if (chart->Kind() == kind) return chart;
    }
    return nullptr;
}

void CGraphTabbedView::AddTo(int kind, const OnlineSnapshot& snapshot) {
    CSingleSweepView* chart = TimeChart(kind);
    // Only the chart that is the current tab draws the new point at once.
    if (chart != nullptr) chart->AddPoint(snapshot, currentWidget() == chart);
}

void CGraphTabbedView::AddVelocityGroup(const OnlineSnapshot& snapshot) {
    for (int kind : {kVelocityChart, kAmplitudeChart, kPressureChart, kSpeedDirectionChart,
                     kMagnetometerChart}) {
        AddTo(kind, snapshot);
    }
}

void CGraphTabbedView::AddSensorGroup(const OnlineSnapshot& snapshot) {
    for (int kind : {kTemperatureChart, kBatteryChart, kPitchChart, kRollChart, kHeadingChart}) {
        AddTo(kind, snapshot);
    }
    // In measurement mode 0 only the pressure chart follows; sound speed, analog inputs and the
    // profile chart get nothing.
    if (snapshot.instrument.measurementMode == 0) {
        AddTo(kPressureChart, snapshot);
        return;
    }
    AddTo(kSoundSpeedChart, snapshot);
    AddTo(kAnalogChart, snapshot);
    profile_->AddPoint(snapshot, currentWidget() == profile_);
}

void CGraphTabbedView::SetTimeSpan(unsigned seconds) {
    for (CSingleSweepView* chart : timeCharts_) chart->SetTimeSpan(seconds);
}

unsigned CGraphTabbedView::TimeSpan() const {
    // SetTimeSpan gives every time chart the same span, so the first one stands for them all.
    return timeCharts_.empty() ? kDefaultTimeSpan : timeCharts_.front()->GetSweep().TimeSpan();
}

void CGraphTabbedView::ClearCharts() {
    for (CSingleSweepView* chart : timeCharts_) chart->ClearChart();
    profile_->ClearCharts();
}

void CGraphTabbedView::RebuildCharts(const OnlineSnapshot& snapshot, ColorScheme scheme,
                                     bool resetRanges) {
    scheme_ = scheme;
    for (CSingleSweepView* chart : timeCharts_) chart->SetupChart(snapshot, scheme, resetRanges);
    profile_->SetupCharts(snapshot, scheme, resetRanges);
}

void CGraphTabbedView::ShowAnalogScaling(const OnlineSnapshot& snapshot) {
    if (CSingleSweepView* analog = TimeChart(kAnalogChart)) {
        // Its ranges are the analog ranges alone: resetting them touches nothing else.
        analog->SetupChart(snapshot, scheme_, true);
    }
    // The profile's x ranges are reset first, and its setup with resetRanges false keeps its other
    // ranges.
    profile_->ResetXRanges(snapshot);
    profile_->SetupCharts(snapshot, scheme_, false);
}

void CGraphTabbedView::RefreshCharts() {
    for (CSingleSweepView* chart : timeCharts_) chart->GetChart().Redraw();
    profile_->Redraw();
}

void CGraphTabbedView::ToggleFreezeAll() {
    // The new state is the opposite of the first chart's and is given to every time chart. If the
    // first was frozen, all of them thaw, whatever the others held; the profile chart is not
    // touched.
    const bool frozen = timeCharts_.empty() || !timeCharts_.front()->GetSweep().allFrozen;
    for (CSingleSweepView* chart : timeCharts_) chart->GetSweep().allFrozen = frozen;
}

void CGraphTabbedView::OnTimeSpanRequested(unsigned seconds) {
    SetTimeSpan(seconds);
    RefreshCharts();
    emit timeSpanChosen(seconds);
}

}  // namespace hydrel::ui
