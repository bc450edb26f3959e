/*
 * Builds the Communication dialog from the link's port form and turns its widgets back into
 * settings on OK. DiscoverCommEnvironment gathers the serial ports and whether the driver is
 * present, under a wait cursor. The constructor adds the simulated port, opens form_ and fills the
 * combos and spin boxes from it. FollowType keeps the enabling of the widgets in line with the
 * chosen connection type and the lock. accept checks the widgets through Accept and closes only
 * when the link form accepts them; otherwise it shows the link's message and the dialog stays
 * open.
 */
#include "ui/comm_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/port_discovery.h"
#include "ui/simulated_instrument.h"

namespace hydrel::ui {

namespace {
constexpr int kAddressMaxLength = 19;
constexpr int kHighestTcpPort = 65535;
}  // namespace

link::CommFormEnvironment DiscoverCommEnvironment(bool xSwitch, bool locked) {
    // The wait cursor covers both lookups and is restored before returning.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    link::CommFormEnvironment environment;
    environment.ports = link::GetSerialPortList();
    environment.highRateDriver = platform::FtdiDriverPresent();
    environment.allRates = xSwitch;
    environment.locked = locked;
    QApplication::restoreOverrideCursor();
    return environment;
}

CCommDlg::CCommDlg(const CommDialogValues& values, link::CommFormEnvironment environment,
                   QWidget* parent)
    : QDialog(parent),
      values_(values),
      serialChoice_(new QRadioButton(QStringLiteral("Serial &port:"))),
      network_(new QRadioButton(QStringLiteral("&Network address:"))),
      localPort_(new QRadioButton(QStringLiteral("&Local port number:"))),
      port_(new QComboBox),
      address_(new QLineEdit(QString::fromStdString(values.ipAddress))),
      ipPort_(new QSpinBox),
      baud_(new QComboBox),
      upgradeBaud_(new QComboBox),
      timeout_(new QSpinBox),
      latencyLabel_(new QLabel(QStringLiteral("Latency Timer (msec):"))),
      latency_(new QSpinBox),
      search_(new QCheckBox(QStringLiteral("&Search"))),
      hardBreak_(new QCheckBox(QStringLiteral("&Hard break"))) {
    setWindowTitle(QStringLiteral("Communication"));
    // The simulated port is added before the form opens, so the form offers it among the ports.
    environment.ports.emplace_back(kSimulatedPortName);
    form_ = link::OpenCommForm(values.serial, environment);

    auto* layout = new QVBoxLayout(this);
    auto* connection = new QGroupBox(QStringLiteral("Connection"));
    auto* connectionForm = new QFormLayout(connection);
    connectionForm->addRow(serialChoice_, port_);
    address_->setMaxLength(kAddressMaxLength);
    address_->setPlaceholderText(QStringLiteral("192.168.1.20"));
    ipPort_->setRange(1, kHighestTcpPort);
    // The stored port is clamped to 1..65535; for example, 0 shows as 1 and 70000 as 65535.
    ipPort_->setValue(std::clamp(values.ipPort, 1, kHighestTcpPort));
    connectionForm->addRow(network_, address_);
    connectionForm->addRow(localPort_, new QLabel(QStringLiteral("(this computer)")));
    connectionForm->addRow(QStringLiteral("TCP port:"), ipPort_);
    layout->addWidget(connection);
    auto* group = new QButtonGroup(this);
    group->addButton(serialChoice_);
    group->addButton(network_);
    group->addButton(localPort_);
    (values.type == CommType::kNetwork     ? network_
     : values.type == CommType::kLocalPort ? localPort_
                                           : serialChoice_)
        ->setChecked(true);
    // buttonToggled fires for the button turning off and for the one turning on. FollowType only
    // reads the checked states, so running it twice ends in the same state.
    connect(group, &QButtonGroup::buttonToggled, this, [this] { FollowType(); });

    auto* line = new QGroupBox(QStringLiteral("Line"));
    auto* lineForm = new QFormLayout(line);
    // Each combo takes its items, selection and enabling from the matching entry of form_.
    FillCombo(port_, form_.port);
    FillCombo(baud_, form_.baudRate);
    FillCombo(upgradeBaud_, form_.upgradeBaudRate);
    lineForm->addRow(QStringLiteral("&Baud rate:"), baud_);
    lineForm->addRow(QStringLiteral("&Recorder/Upgrade baud rate:"), upgradeBaud_);
    timeout_->setRange(link::kTimeoutMinimumS, link::kTimeoutMaximumS);
    timeout_->setValue(form_.timeoutS);
    lineForm->addRow(QStringLiteral("Timeout (s):"), timeout_);
    latency_->setRange(link::kLatencyMinimumMs, link::kLatencyMaximumMs);
    latency_->setValue(form_.latencyMs);
    lineForm->addRow(latencyLabel_, latency_);
    // The latency row is shown only when the form asks for it.
    latencyLabel_->setVisible(form_.latencyVisible);
    latency_->setVisible(form_.latencyVisible);
    search_->setChecked(form_.baudSearch);
    hardBreak_->setChecked(form_.hardBreak);
    lineForm->addRow(search_);
    lineForm->addRow(hardBreak_);
    layout->addWidget(line);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCommDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Run once here so the enabling already matches the checked type when the dialog first shows.
    FollowType();
}

void CCommDlg::FillCombo(QComboBox* box, const link::ComboState& state) {
    for (const std::string& item : state.items) box->addItem(QString::fromStdString(item));
    box->setCurrentIndex(state.selected);
    box->setEnabled(state.enabled);
}

void CCommDlg::FollowType() {
    // While the port is locked nothing about the connection can change.
    const bool locked = !form_.port.enabled;
    serialChoice_->setEnabled(!locked);
    network_->setEnabled(!locked);
    localPort_->setEnabled(!locked);
    port_->setEnabled(!locked && serialChoice_->isChecked());
    address_->setEnabled(!locked && network_->isChecked());
    // The TCP port applies to both the network and the local-port choices.
    ipPort_->setEnabled(!locked && !serialChoice_->isChecked());
}

bool CCommDlg::Accept(CommDialogValues& values, std::string* message) const {
    // The form is copied, so a failed check leaves form_ exactly as it was opened.
    link::CommForm form = form_;
    form.port.selected = port_->currentIndex();
    form.baudRate.selected = baud_->currentIndex();
    form.upgradeBaudRate.selected = upgradeBaud_->currentIndex();
    form.timeoutS = timeout_->value();
    form.latencyMs = latency_->value();
    form.baudSearch = search_->isChecked();
    form.hardBreak = hardBreak_->isChecked();
    // Results go into `values` only on success, so a rejected form leaves the caller's values
    // untouched.
    CommDialogValues result = values;
    if (!link::AcceptCommForm(form, result.serial, message)) return false;
    result.type = network_->isChecked()     ? CommType::kNetwork
                  : localPort_->isChecked() ? CommType::kLocalPort
                                            : CommType::kSerial;
    // The address is trimmed and cut to 19 characters, the same limit as the line edit.
    result.ipAddress = address_->text().trimmed().left(kAddressMaxLength).toStdString();
    result.ipPort = ipPort_->value();
    values = result;
    return true;
}

void CCommDlg::accept() {
    std::string message;
    CommDialogValues values = values_;
    // This works on a copy of values_; the accepted result is checked here but not kept, and
    // values_ does not change.
    if (!Accept(values, &message)) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(message));
        return;
    }
    QDialog::accept();
}

}  // namespace hydrel::ui
