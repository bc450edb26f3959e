#pragma once
// The lower pane during an instrument test: two tabs, "Sine/Cosine" and "Amplitude", both fed
// by the block records of the test.

#include <QTabWidget>

#include "ui/probe_view.h"

namespace hydrel::ui {

class CTestTabbedView : public QTabWidget {
    Q_OBJECT
public:
    CTestTabbedView(const CommandStateSource& commands, QWidget* parent = nullptr);

    void ShowBlock(const std::vector<BlockSample>& samples);
    void SetupCharts(ColorScheme scheme);
    CProbeView& SineCosine() { return *sineCosine_; }
    CProbeView& Amplitude() { return *amplitude_; }

private:
    CProbeView* sineCosine_;
    CProbeView* amplitude_;
};

}  // namespace hydrel::ui
