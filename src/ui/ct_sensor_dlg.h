#pragma once
// "Serial CT Sensor Configuration": sets a serial CT sensor up for the current meter over its
// own line ("Configure and Start") and shows its conductivity, temperature and salinity once a
// second, so that the person sees it works. The set-up and the sampling are the link's.

#include <QDialog>
#include <functional>
#include <memory>

#include "app/workflow_dialogs.h"
#include "link/micro_cat_comm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace hydrel::ui {

// Makes the sensor's line for a port name (a device path or tcp:ADDRESS:PORT).
using SensorPortFactory = std::function<std::unique_ptr<platform::ByteStream>(const std::string&)>;

class CCTSensorConfigDlg : public QDialog {
    Q_OBJECT
public:
    CCTSensorConfigDlg(const app::SerialCtSensorDialog& values, std::vector<std::string> ports,
                       SensorPortFactory portFactory = {}, QWidget* parent = nullptr);
    // Stops sampling and closes the sensor's port.
    ~CCTSensorConfigDlg() override;

    app::SerialCtSensorDialog Values() const;
    // "Configure and Start"; false after the message saying why.
    bool ConfigureAndStart();

    QComboBox* PortBox() const { return port_; }
    QComboBox* SensorBox() const { return sensor_; }
    QSpinBox* AveragingBox() const { return averaging_; }
    QLabel* ConductivityText() const { return conductivity_; }
    QLabel* TemperatureText() const { return temperature_; }
    QLabel* SalinityText() const { return salinity_; }
    QPushButton* StartButton() const { return start_; }

    std::function<void(const QString& text)> showMessage;

protected:
    void done(int result) override;

private:
    class Relay;
    void FollowSensorModel();
    void ShowNewestRecord();

    app::SerialCtSensorDialog values_;
    SensorPortFactory portFactory_;
    QComboBox* port_;
    QComboBox* baud_;
    QComboBox* sensor_;
    QSpinBox* averaging_;
    QLabel* conductivity_;
    QLabel* temperature_;
    QLabel* salinity_;
    QPushButton* start_;
    std::unique_ptr<Relay> relay_;
    std::unique_ptr<link::CMicroCatComm> link_;
};

}  // namespace hydrel::ui
