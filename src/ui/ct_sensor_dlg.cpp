/*
 * Builds the serial CT sensor dialog, starts the sensor link when asked and shows the link's
 * newest record. ConfigureAndStart stops any earlier link, makes a new one over the line the port
 * factory opens and gives it the Relay as its message sink. The Relay turns each auxiliary data
 * message from the link's thread into a queued ShowNewestRecord call on the dialog's thread. done
 * and the destructor both stop the link.
 */
#include "ui/ct_sensor_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "link/ct_sensor_setup.h"
#include "link/message_sink.h"
#include "platform/transport_factory.h"

namespace hydrel::ui {
namespace {

constexpr int kBold = 700;

// Decodes UTF-8 and turns each carriage return into a newline, so Qt widgets break the line there;
// a \r\n pair becomes two newlines.
QString Shown(std::string_view text) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// A port name that does not parse gives a null stream, not an exception.
std::unique_ptr<platform::ByteStream> TransportFor(const std::string& name) {
    const std::optional<platform::TransportSpec> spec = platform::ParseTransport(name);
    return spec ? platform::MakeTransport(*spec) : nullptr;
}

// The value labels start with the link's no-reading texts, in bold, with a minimum width of 90
// pixels.
QLabel* ValueText(std::string_view text, QWidget* parent) {
    auto* label = new QLabel(Shown(text), parent);
    QFont font = label->font();
    font.setWeight(QFont::Weight(kBold));
    label->setFont(font);
    label->setMinimumWidth(90);
    return label;
}

}  // namespace

// The sensor link's window messages, from its acquisition thread to the window's thread.
class CCTSensorConfigDlg::Relay final : public link::MessageSink {
public:
    explicit Relay(CCTSensorConfigDlg& dialog) : dialog_(&dialog) {}
    // Every message but auxiliary data is dropped; the QPointer copy lets the queued lambda check
    // that the dialog still exists when it runs.
    void Post(link::WindowMessage message) override {
        if (message.id != link::kWmAuxData) return;
        QPointer<CCTSensorConfigDlg> dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog_.data(),
            [dialog] {
                if (dialog) dialog->ShowNewestRecord();
            },
            Qt::QueuedConnection);
    }
    // Send is handled as a post, so it never waits for the dialog's thread.
    void Send(link::WindowMessage message) override { Post(std::move(message)); }

private:
    QPointer<CCTSensorConfigDlg> dialog_;
};

// An empty portFactory falls back to TransportFor.
CCTSensorConfigDlg::CCTSensorConfigDlg(const app::SerialCtSensorDialog& values,
                                       std::vector<std::string> ports,
                                       SensorPortFactory portFactory, QWidget* parent)
    : QDialog(parent),
      values_(values),
      portFactory_(portFactory ? std::move(portFactory) : SensorPortFactory(TransportFor)),
      port_(new QComboBox(this)),
      baud_(new QComboBox(this)),
      sensor_(new QComboBox(this)),
      averaging_(new QSpinBox(this)),
      conductivity_(ValueText(link::kNoConductivityText, this)),
      temperature_(ValueText(link::kNoTemperatureText, this)),
      salinity_(ValueText(link::kNoSalinityText, this)),
      start_(new QPushButton(QStringLiteral("Configure\nand &Start"), this)),
      relay_(std::make_unique<Relay>(*this)) {
    setWindowTitle(QStringLiteral("Serial CT Sensor Configuration"));
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    // Editable, so a port missing from the list, such as a tcp: name, can be typed, and the stored
    // port shows even if it is not in ports.
    port_->setEditable(true);
    for (const std::string& port : ports) port_->addItem(QString::fromStdString(port));
    port_->setCurrentText(QString::fromStdString(values.commPort));
    for (std::uint32_t rate : link::kCtSensorBaudRates) baud_->addItem(QString::number(rate));
    baud_->setCurrentText(QString::number(values.baudRate));
    for (std::string_view name : link::kCtSensorNames) sensor_->addItem(Shown(name));
    // The document keeps the sensor choice as its stored setting: 0 the SI, 1 the SM.
    const auto model = link::CtSensorModelFromSetting(values.inUse ? 1 : 0);
    // An unknown setting falls back to the SI model; the combo index equals the model's enum
    // value, which Values and FollowSensorModel also rely on.
    sensor_->setCurrentIndex(static_cast<int>(model.value_or(link::CtSensorModel::kSi)));
    // The averaging range must be set before the value, or the stored interval would be clamped to
    // the spin box's default range.
    FollowSensorModel();
    averaging_->setValue(link::ClampAveraging(
        static_cast<link::CtSensorModel>(sensor_->currentIndex()), values.averageInterval));
    QFont bold = start_->font();
    bold.setWeight(QFont::Weight(kBold));
    start_->setFont(bold);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serial &port:"), port_);
    form->addRow(QStringLiteral("&Baud rate:"), baud_);
    form->addRow(QStringLiteral("S&ensor:"), sensor_);
    form->addRow(QStringLiteral("Samples to &average:"), averaging_);
    form->addRow(QStringLiteral("Conductivity [S/m]:"), conductivity_);
    form->addRow(QStringLiteral("Temperature [C]:"), temperature_);
    form->addRow(QStringLiteral("Salinity:"), salinity_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    // Done goes through done(), which stops the link; the lambda writes this->done because the
    // local button is also named done.
    connect(done, &QPushButton::clicked, this, [this] { this->done(QDialog::Accepted); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(start_);
    layout->addWidget(buttons);

    connect(sensor_, &QComboBox::currentIndexChanged, this, [this] { FollowSensorModel(); });
    connect(start_, &QPushButton::clicked, this, [this] { ConfigureAndStart(); });
}

CCTSensorConfigDlg::~CCTSensorConfigDlg() {
    if (link_) link::StopCtSensor(*link_);
}

void CCTSensorConfigDlg::FollowSensorModel() {
    const auto model = static_cast<link::CtSensorModel>(sensor_->currentIndex());
    averaging_->setRange(link::kMinimumAveraging, link::MaximumAveraging(model));
}

app::SerialCtSensorDialog CCTSensorConfigDlg::Values() const {
    // Starts from the stored values, so fields the dialog does not show pass through unchanged.
    app::SerialCtSensorDialog v = values_;
    v.commPort = port_->currentText().toStdString();
    v.baudRate = baud_->currentText().toInt();
    v.inUse = sensor_->currentIndex() == static_cast<int>(link::CtSensorModel::kSm);
    v.averageInterval = averaging_->value();
    return v;
}

bool CCTSensorConfigDlg::ConfigureAndStart() {
    const app::SerialCtSensorDialog v = Values();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (link_) link::StopCtSensor(*link_);
    link_ = std::make_unique<link::CMicroCatComm>(portFactory_(v.commPort));
    link_->SetPortName(v.commPort);
    // The sink is set before the link starts, so records from the start on reach the dialog.
    link_->SetMessageSink(relay_.get());
    const link::CtSensorSetup setup{v.commPort, static_cast<std::uint32_t>(v.baudRate),
                                    v.inUse ? link::CtSensorModel::kSm : link::CtSensorModel::kSi,
                                    v.averageInterval};
    // A null port means the factory could not make the line; that is reported as the open failure
    // without trying to start the sensor.
    const std::string failure = link_->Port() != nullptr ? link::StartCtSensor(*link_, setup)
                                                         : std::string(link::kTextCtOpenFailed);
    QApplication::restoreOverrideCursor();
    if (!failure.empty()) {
        showMessage(Shown(failure));
        return false;
    }
    start_->setEnabled(false);
    return true;
}

void CCTSensorConfigDlg::ShowNewestRecord() {
    // A queued message can arrive after done has reset the link, so a missing link is ignored, as
    // is a record that is not yet valid.
    if (!link_) return;
    const link::CtRecord record = link_->Record();
    if (!record.valid) return;
    const link::CtDisplay shown = link::FormatCtDisplay(record);
    conductivity_->setText(QString::fromStdString(shown.conductivity));
    temperature_->setText(QString::fromStdString(shown.temperature));
    salinity_->setText(QString::fromStdString(shown.salinity));
}

void CCTSensorConfigDlg::done(int result) {
    // Sampling ends and the port closes; the sensor stays set up for the current meter.
    if (link_) link::StopCtSensor(*link_);
    link_.reset();
    start_->setEnabled(true);
    QDialog::done(result);
}

}  // namespace hydrel::ui
