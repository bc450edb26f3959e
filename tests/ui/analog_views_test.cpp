// The document's analog input scaling on its way to what a person sees: the table's
// "Ain1, Ain2" row, the "Analog inputs" chart and the profile chart, at start and after OK in
// "Analog Inputs". Records reach the document as the stream delivers them, without a
// collection running.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>

#include "app/settings_store.h"
#include "config/deployment_plan.h"
#include "sim/record_encoder.h"
#include "ui/analog_scaling_dlg.h"
#include "ui/chart_view.h"
#include "ui/command_ids.h"
#include "ui/data_sweep_view.h"
#include "ui/document_window.h"
#include "ui/graph_tabbed_view.h"
#include "ui/hydrel_view.h"
#include "ui/main_frame.h"
#include "ui/qt_settings_store.h"
#include "ui/scripted_answers.h"
#include "ui_test_support.h"

namespace hydrel::ui {
namespace {

constexpr std::uint16_t kFullScale = 65535;

class AnalogViewsTest : public ::testing::Test {
protected:
    AnalogViewsTest() : frame_({}, LoadFrameSettings(settingsFile_.File())) {}

    void Open() {
        DocumentWindow::Options options;
        options.store = &store_;
        options.dataFolder = folder_.path().toStdString();
        options.simulate = true;
        window_ = std::make_unique<DocumentWindow>(frame_, std::move(options));
    }
    app::CDeployDoc& Doc() { return window_->Document(); }

    // Analog input 1 in use on the instrument and in the plan, input 2 in neither; the views
    // set up for it as a collection's start sets them up.
    void UseAnalogInput1() {
        Doc().Plan().Set(plan::kInput1, 1);
        // A record a second: each record its own point of the sweep.
        Doc().Plan().Set(plan::kMeasurementInterval, 1);
        Doc().Plan().Set(plan::kAverageInterval, 1);
        CTsConf& conf = Doc().Link().Conf();
        conf.EncodeAnalogInputs(1, 0);
        conf.SetMeasurementMode(1);
        window_->SetChartTimeSpan(30);
    }
    // A velocity record whose analog input 1 reads `count`, delivered to the document.
    void Deliver(std::uint16_t count) {
        sim::SensorValues sensors;
        sensors.analog1 = count;
        sensors.temperature = 1500;  // 15 degrees C
        const ClockBytes clock = EncodeClock(CalendarFields{2025, 3, 0, 14, 12, 30, 0, 0});
        const std::vector<std::uint8_t> record =
            sim::EncodeVelocity(record_id::kVelocity, clock, sensors, sim::BeamValues{});
        ASSERT_TRUE(Doc().Link().Online().TakeRecord(record.data(), record.size(),
                                                     std::chrono::system_clock::now()));
        Doc().ProcessRecord(record_id::kVelocity);
    }
    std::string AnalogRow() const {
        const TabularRow* row = test::FindRow(*frame_.UpperView(), "Ain1, Ain2");
        return row != nullptr && !row->values.empty() ? row->values.front() : "(no row)";
    }
    CSingleSweepView& AnalogChart() const { return *frame_.GraphView()->TimeChart(kAnalogChart); }
    // The newest point of series `series` of the analog chart.
    double NewestAnalogPoint(int series) const {
        CSingleSweepView& chart = AnalogChart();
        return chart.GetChart().Y(series, static_cast<int>(chart.GetSweep().WriteIndex()) - 1);
    }

    QTemporaryDir folder_;
    QtSettingsStore settingsFile_{folder_.filePath(QStringLiteral("frame.ini"))};
    app::MemorySettingsStore store_;
    CMainFrame frame_;
    std::unique_ptr<DocumentWindow> window_;
};

TEST_F(AnalogViewsTest, TheDefaultScalingShowsCounts) {
    Open();
    UseAnalogInput1();
    Deliver(kFullScale);
    EXPECT_EQ(AnalogRow(), "65535.0, N/A");
    EXPECT_DOUBLE_EQ(NewestAnalogPoint(0), kFullScale);
    EXPECT_EQ(AnalogChart().GetChart().Range(Chart::Axis::kLeft), (AxisRange{0.0, 65535.0}));
    EXPECT_EQ(AnalogChart().GetChart().AxisLabel(Chart::Axis::kLeft), QStringLiteral("counts"));
}

TEST_F(AnalogViewsTest, OkInAnalogInputsRescalesTheTableAndTheChartsAxes) {
    Open();
    UseAnalogInput1();
    Deliver(kFullScale);
    CGraphTabbedView& graphs = *frame_.GraphView();
    // Ranges the person set: the analog chart's time axis, another chart's values, and the
    // profile chart's axes.
    Chart& temperature = graphs.TimeChart(kTemperatureChart)->GetChart();
    temperature.SetRange(Chart::Axis::kLeft, 2.0, 8.0);
    const AxisRange timeAxis = AnalogChart().GetChart().Range(Chart::Axis::kX);
    Chart& profile = graphs.ProfileChart()->Side(0);
    profile.SetRange(Chart::Axis::kX, 10.0, 20.0);
    profile.SetRange(Chart::Axis::kLeft, -20.0, 0.0);

    // 0-5 V onto 0-100 % for input 1, chosen in the dialog.
    ScriptedAnswers person;
    person.beforeAnswer = [](QDialog& dialog) {
        if (qobject_cast<CAnalogScalingDlg*>(&dialog) == nullptr) return;
        dialog.findChild<QLineEdit*>(QStringLiteral("unitMax1"))->setText(QStringLiteral("100"));
        dialog.findChild<QLineEdit*>(QStringLiteral("unit1"))->setText(QStringLiteral("%"));
        dialog.findChild<QLineEdit*>(QStringLiteral("label1"))->setText(QStringLiteral("Oxygen"));
    };
    frame_.RunCommand(cmd::kAnalogInputs);
    ASSERT_EQ(person.dialogs.size(), 1u);
    EXPECT_EQ(Doc().Settings().analogScaling.unitMax1, 100.0);

    // The newest record again, scaled.
    EXPECT_EQ(AnalogRow(), "100.0, N/A");
    Chart& analog = AnalogChart().GetChart();
    EXPECT_EQ(analog.Range(Chart::Axis::kLeft), (AxisRange{0.0, 100.0}));
    EXPECT_EQ(analog.Range(Chart::Axis::kX), timeAxis);
    EXPECT_EQ(analog.AxisLabel(Chart::Axis::kLeft), QStringLiteral("%"));
    EXPECT_EQ(analog.SeriesName(0), QStringLiteral("Oxygen"));
    // No other range was reset; the profile chart's x axis was, its depth axis not.
    EXPECT_EQ(temperature.Range(Chart::Axis::kLeft), (AxisRange{2.0, 8.0}));
    EXPECT_EQ(profile.Range(Chart::Axis::kX), (AxisRange{0.0, 65536.0}));
    EXPECT_EQ(profile.Range(Chart::Axis::kLeft), (AxisRange{-20.0, 0.0}));
    EXPECT_EQ(profile.Title(), QStringLiteral("Oxygen"));

    // The next records are drawn scaled.
    Deliver(kFullScale);
    EXPECT_DOUBLE_EQ(NewestAnalogPoint(0), 100.0);
    Deliver(13107);  // 1 V
    EXPECT_DOUBLE_EQ(NewestAnalogPoint(0), 20.0);
    EXPECT_EQ(AnalogRow(), " 20.0, N/A");
}

TEST_F(AnalogViewsTest, StoredScalingIsInForceFromTheStart) {
    store_.Write("Settings\\AnalogScaling", "UnitMax1", "100");
    store_.Write("Settings\\AnalogScaling", "Unit1", "%");
    store_.Write("Settings\\AnalogInput", "Scale1", "0.5");
    Open();
    // Before any collection: the charts already carry the scaling.
    EXPECT_EQ(AnalogChart().GetChart().Range(Chart::Axis::kLeft), (AxisRange{0.0, 100.0}));
    EXPECT_EQ(frame_.GraphView()->ProfileChart()->Side(0).Range(Chart::Axis::kX),
              (AxisRange{0.0, 32768.0}));
    UseAnalogInput1();
    Deliver(kFullScale);
    EXPECT_EQ(AnalogRow(), "100.0, N/A");
    EXPECT_DOUBLE_EQ(NewestAnalogPoint(0), 100.0);
    EXPECT_EQ(AnalogChart().GetChart().AxisLabel(Chart::Axis::kLeft), QStringLiteral("%"));
}

}  // namespace
}  // namespace hydrel::ui
