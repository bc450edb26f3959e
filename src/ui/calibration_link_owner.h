#pragma once
// A calibration window as the owner of the link while it is open: every record the link's
// acquisition thread announces reaches the window on the window thread (queued: the thread
// never waits for the window), the link's other messages still reach the owner before it, and
// that owner gets the link back when the window closes.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "link/message_sink.h"
#include "link/ts_comm.h"

namespace hydrel::ui {

class CalibrationLinkOwner final : public link::MessageSink {
public:
    using OnRecord = std::function<void(std::uint64_t identifier)>;

    // `onRecord` runs on `window`'s thread for each record, never after `window` is gone.
    CalibrationLinkOwner(link::CTsComm& link, QObject& window, OnRecord onRecord);
    ~CalibrationLinkOwner() override;
    CalibrationLinkOwner(const CalibrationLinkOwner&) = delete;
    CalibrationLinkOwner& operator=(const CalibrationLinkOwner&) = delete;

    void Post(link::WindowMessage message) override;
    void Send(link::WindowMessage message) override { Post(std::move(message)); }

private:
    link::CTsComm& link_;
    link::MessageSink* previous_;
    QPointer<QObject> window_;
    OnRecord onRecord_;
};

}  // namespace hydrel::ui
