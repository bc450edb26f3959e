#pragma once
// The lower pane in normal operation: a row of tabs with one chart each, the time charts of
// the sweep and the profile chart. Records reach the charts through AddVelocityGroup and
// AddSensorGroup; only the visible tab is redrawn per record.

#include <QTabWidget>
#include <vector>

#include "ui/command_state.h"
#include "ui/online_snapshot.h"
#include "ui/palette.h"

namespace hydrel::ui {

class CSingleSweepView;
class CChartView;

class CGraphTabbedView : public QTabWidget {
    Q_OBJECT
public:
    CGraphTabbedView(const CommandStateSource& commands, QWidget* parent = nullptr);

    // Velocity group: Velocity, Amplitude, Pressure, Vel/Dir, Magnetometer.
    void AddVelocityGroup(const OnlineSnapshot& snapshot);
    // Sensor group: Temperature, Battery, Pitch, Roll, Heading, then Pressure in sensors-only
    // mode, otherwise Sound speed, Analog inputs and the profile chart.
    void AddSensorGroup(const OnlineSnapshot& snapshot);

    void SetTimeSpan(unsigned seconds);
    unsigned TimeSpan() const;
    void ClearCharts();
    // Sets every chart up again for the plan in `snapshot`.
    void RebuildCharts(const OnlineSnapshot& snapshot, ColorScheme scheme, bool resetRanges);
    // New analog input definitions in `snapshot`: the "Analog inputs" chart is set up again
    // with its ranges recomputed, the profile chart with its x ranges reset; no other range
    // changes.
    void ShowAnalogScaling(const OnlineSnapshot& snapshot);
    void RefreshCharts();

    const std::vector<CSingleSweepView*>& TimeCharts() const { return timeCharts_; }
    CSingleSweepView* TimeChart(int kind) const;
    CChartView* ProfileChart() const { return profile_; }

signals:
    // The time span the person chose (to be stored as the TimeSpan setting).
    void timeSpanChosen(unsigned seconds);

private:
    void AddTo(int kind, const OnlineSnapshot& snapshot);
    void ToggleFreezeAll();
    void OnTimeSpanRequested(unsigned seconds);

    std::vector<CSingleSweepView*> timeCharts_;
    CChartView* profile_;
    ColorScheme scheme_ = kDefaultColorScheme;
};

}  // namespace hydrel::ui
