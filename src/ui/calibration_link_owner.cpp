#include "ui/calibration_link_owner.h"

#include <QMetaObject>

namespace hydrel::ui {

CalibrationLinkOwner::CalibrationLinkOwner(link::CTsComm& link, QObject& window, OnRecord onRecord)
    : link_(link), previous_(link.Sink()), window_(&window), onRecord_(std::move(onRecord)) {
    link_.SetMessageSink(this);
}

CalibrationLinkOwner::~CalibrationLinkOwner() { link_.SetMessageSink(previous_); }

void CalibrationLinkOwner::Post(link::WindowMessage message) {
    if (message.id != link::kWmDataRecord) {
        if (previous_ != nullptr) previous_->Post(std::move(message));
        return;
    }
    QObject* window = window_.data();
    if (window == nullptr) return;
    // Runs only while the window lives: Qt drops a queued call whose context object is gone.
    QMetaObject::invokeMethod(
        window, [onRecord = onRecord_, identifier = message.wParam] { onRecord(identifier); },
        Qt::QueuedConnection);
}

}  // namespace hydrel::ui
