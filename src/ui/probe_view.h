#pragma once
// A chart of raw instrument samples: the range check (amplitude of each beam against range)
// or one tab of the instrument test (sine against cosine, or sine, cosine and amplitude against
// the sample number).

#include <QWidget>
#include <array>
#include <vector>

#include "data/record_framing.h"
#include "data/record_raw.h"
#include "ui/chart.h"
#include "ui/command_state.h"
#include "ui/palette.h"

namespace hydrel::ui {

// One range-check record ready to draw: the range (m) of each sample and the amplitude of
// each sample per beam.
struct RangeCheckTrace {
    std::vector<double> range;
    std::vector<std::array<double, kMaxBeams>> amplitude;
    int beams = 4;
};

class CProbeView : public QWidget {
    Q_OBJECT
public:
    enum class Role { kRangeCheck, kSineCosine, kAmplitude };

    CProbeView(Role role, const CommandStateSource& commands, QWidget* parent = nullptr);

    void SetupChart(ColorScheme scheme);
    // A range-check record replaces the picture (or is drawn over it while preserving).
    void ShowRangeCheck(const RangeCheckTrace& trace);
    // A block record of the instrument test.
    void ShowBlock(const std::vector<BlockSample>& samples);
    void ClearChart();

    Role GetRole() const { return role_; }
    Chart& GetChart() { return *chart_; }
    bool frozen = false;
    bool preserve = false;
    void RunChartCommand(int commandId, Chart::Axis axis);
    CommandState ChartCommandState(int commandId) const;

private:
    void ExportOnControlClick();
    void Scale(Chart::Axis axis);
    void Draw();

    Role role_;
    const CommandStateSource& commands_;
    Chart* chart_;
    std::vector<std::vector<QPointF>> traces_;  // per series, the points shown
    double rangeStart_ = -1.0;                  // the range axis follows a new start or count
    std::size_t rangeSamples_ = 0;
};

}  // namespace hydrel::ui
