// The CT sensor window against the simulated sensor: set up, then its values once a second.

#include "ui/ct_sensor_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "platform/loopback_stream.h"
#include "sim/ct_sensor_runner.h"

namespace hydrel::ui {
namespace {

// Runs the dialog against an in-process simulated sensor: it configures the sensor, then waits
// until real readings replace the zero texts shown before any reading.
TEST(CtSensorDialog, ConfiguresTheSensorAndShowsItsValues) {
    sim::InProcessCtSensor sensor;
    // The dialog's opener moves this single host end out, so a second open would get an empty
    // pointer.
    std::unique_ptr<platform::ByteStream> line = sensor.TakeHostEnd();
    app::SerialCtSensorDialog values;
    values.commPort = "sensor";
    values.averageInterval = 4;
    CCTSensorConfigDlg dialog(values, {"/dev/ttyS0"},
                              [&line](const std::string&) { return std::move(line); });
    QStringList messages;
    dialog.showMessage = [&](const QString& text) { messages << text; };
    EXPECT_EQ(dialog.ConductivityText()->text(), "0.00000");
    // On failure, every message the dialog showed is printed, joined by "|".
    ASSERT_TRUE(dialog.ConfigureAndStart()) << messages.join("|").toStdString();
    EXPECT_FALSE(dialog.StartButton()->isEnabled());
    // Events run in 20 ms slices until conductivity leaves "0.00000", for at most 30 s.
    const QDeadlineTimer guard(30000);
    while (dialog.ConductivityText()->text() == "0.00000" && !guard.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NE(dialog.ConductivityText()->text(), "0.00000");
    EXPECT_NE(dialog.SalinityText()->text(), "0.0000");
    dialog.accept();
    // After accept, the values still hold the averaging interval and port name they started with.
    EXPECT_EQ(dialog.Values().averageInterval, 4);
    EXPECT_EQ(dialog.Values().commPort, "sensor");
}

TEST(CtSensorDialog, TheSmAveragesAtMostTen) {
    app::SerialCtSensorDialog values;
    values.inUse = true;  // the SBE 37-SM
    // 30 is asked for, and the box shows 10.
    values.averageInterval = 30;
    CCTSensorConfigDlg dialog(values, {});
    EXPECT_EQ(dialog.SensorBox()->currentText(), "SBE 37-SM");
    EXPECT_EQ(dialog.AveragingBox()->value(), 10);
}

}  // namespace
}  // namespace hydrel::ui
