/*
 * Holds what the compass and magnetometer calibration windows share: reading the newest sensor
 * record from the link, writing it into six value labels, laying out the two-column window with
 * its button row, building bold value labels, formatting numbers and saving the head configuration
 * to a file. ReadLiveCompass copies the sensor values while holding the link's record lock.
 */
#include "ui/compass_dialog_support.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include "link/online_stream.h"

namespace hydrel::ui {

namespace {

constexpr int kValueWidth = 70;
constexpr int kBold = 700;
constexpr const char* kBinaryFiles = "Binary Files (*.bin);;All Files (*.*)";

}  // namespace

LiveCompass ReadLiveCompass(link::CTsComm& link) {
    // The lock is held until return, so all six values come from one record.
    std::lock_guard lock(link.RecordLock());
    const CSensorData& sensor = link.Online().Sensor();
    LiveCompass live;
    live.field = {static_cast<double>(sensor.RawX), static_cast<double>(sensor.RawY),
                  static_cast<double>(sensor.RawZ)};
    live.heading = sensor.Heading;
    live.pitch = sensor.Pitch;
    live.roll = sensor.Roll;
    return live;
}

void ShowLive(const LiveCompass& live, const std::array<QLabel*, 6>& fields) {
    // Counts are shown divided by 100 with two decimals, so 12345 becomes "123.45"; all six labels
    // must exist.
    for (std::size_t i = 0; i < 3; ++i)
        fields[i]->setText(Formatted("%.2lf", live.field[i] / 100.0));
    fields[3]->setText(Formatted("%.1lf", live.heading));
    fields[4]->setText(Formatted("%.1lf", live.pitch));
    fields[5]->setText(Formatted("%.1lf", live.roll));
}

void LayOutCompassWindow(QDialog& window, QLayout* left, QLayout* right, const char* notice,
                         QPushButton* save, QPushButton* done, bool hardwareSettings) {
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    // The right column gets the spare width. In the button row, the notice takes the spare room,
    // so the buttons sit at its right.
    columns->addLayout(right, 1);
    auto* noticeText = new QLabel(QString::fromLatin1(notice), &window);
    noticeText->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(noticeText, 1);
    buttons->addWidget(save);
    buttons->addWidget(done);
    // Sa&ve... is hidden without the hardware settings; Done is always shown.
    save->setVisible(hardwareSettings);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);
}

QString Formatted(const char* format, double value) {
    // The C locale's printf: the program keeps "." whatever the person's locale.
    return QString::asprintf(format, value);
}

QLabel* ValueField(QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setWeight(QFont::Weight(kBold));
    label->setFont(font);
    label->setMinimumWidth(kValueWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

bool SaveHeadConfiguration(QWidget& parent, link::CTsComm& link, link::UserInterface& ui) {
    const QString path = QFileDialog::getSaveFileName(&parent, QString(), QString(),
                                                      QString::fromLatin1(kBinaryFiles));
    // Cancelling the file dialog writes nothing and returns false without a message.
    if (path.isEmpty()) return false;
    // The checksum is recomputed in the link's configuration before the record is read, so the
    // file carries a checksum that matches its bytes.
    link.Conf().UpdateChecksum(CTsConf::Record::Head);
    const config::HeadRecord& head = link.Conf().Head();
    std::ofstream file(path.toStdString(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(head.data()),
               static_cast<std::streamsize>(head.size()));
    file.close();
    // Because it is checked after close, the stream state catches a failed open, write or close
    // alike; errno supplies the system's text.
    if (!file) {
        ui.MessageBox(std::strerror(errno), link::MessageButtons::kOk);
        return false;
    }
    return true;
}

// The text passes through link::DisplayText before it becomes a QString.
QString Shown(const char* text) { return QString::fromStdString(link::DisplayText(text)); }

}  // namespace hydrel::ui
