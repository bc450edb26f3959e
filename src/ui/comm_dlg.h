#pragma once
// The "Communication" dialog: how the instrument is reached (a serial port of this computer,
// the simulated instrument, a device server at an address and port, or a port on this
// computer), the line and transfer rates, the time-out, the adapter's latency, baud search and
// the wake-up method. The lists and their rules are the link's port form; this is its window.

#include <QDialog>
#include <string>

#include "link/port_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace hydrel::ui {

// How the instrument port is named (the CommType setting).
enum class CommType { kSerial = 0, kNetwork = 1, kLocalPort = 2 };

struct CommDialogValues {
    CommType type = CommType::kSerial;
    link::CommSettings serial;
    std::string ipAddress = "127.0.0.1";  // at most 19 characters
    int ipPort = 23;
};

class CCommDlg : public QDialog {
    Q_OBJECT
public:
    // `environment.ports` are the computer's ports; the simulated instrument is added to them.
    CCommDlg(const CommDialogValues& values, link::CommFormEnvironment environment,
             QWidget* parent = nullptr);

    // The values after OK; false (with the message shown) when a number is out of range.
    bool Accept(CommDialogValues& values, std::string* message) const;

    QComboBox* PortBox() const { return port_; }
    QComboBox* BaudBox() const { return baud_; }
    QComboBox* UpgradeBaudBox() const { return upgradeBaud_; }
    QSpinBox* LatencyBox() const { return latency_; }
    QRadioButton* NetworkChoice() const { return network_; }

    void accept() override;

private:
    void FillCombo(QComboBox* box, const link::ComboState& state);
    void FollowType();

    CommDialogValues values_;
    link::CommForm form_;
    QRadioButton* serialChoice_;
    QRadioButton* network_;
    QRadioButton* localPort_;
    QComboBox* port_;
    QLineEdit* address_;
    QSpinBox* ipPort_;
    QComboBox* baud_;
    QComboBox* upgradeBaud_;
    QSpinBox* timeout_;
    QLabel* latencyLabel_;
    QSpinBox* latency_;
    QCheckBox* search_;
    QCheckBox* hardBreak_;
};

// The computer's ports and adapter driver, as the dialog offers them.
link::CommFormEnvironment DiscoverCommEnvironment(bool xSwitch, bool locked);

}  // namespace hydrel::ui
