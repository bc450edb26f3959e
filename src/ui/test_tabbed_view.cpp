/*
 * Hosts two CProbeView tabs of different roles built on the same command state source, and passes
 * every block of samples and every colour scheme to both, so the tab not shown stays as current as
 * the one shown.
 */
#include "ui/test_tabbed_view.h"

namespace hydrel::ui {

CTestTabbedView::CTestTabbedView(const CommandStateSource& commands, QWidget* parent)
    : QTabWidget(parent),
      sineCosine_(new CProbeView(CProbeView::Role::kSineCosine, commands, this)),
      amplitude_(new CProbeView(CProbeView::Role::kAmplitude, commands, this)) {
    addTab(sineCosine_, QStringLiteral("Sine/Cosine"));
    addTab(amplitude_, QStringLiteral("Amplitude"));
}

void CTestTabbedView::ShowBlock(const std::vector<BlockSample>& samples) {
    sineCosine_->ShowBlock(samples);
    amplitude_->ShowBlock(samples);
}

void CTestTabbedView::SetupCharts(ColorScheme scheme) {
    sineCosine_->SetupChart(scheme);
    amplitude_->SetupChart(scheme);
}

}  // namespace hydrel::ui
