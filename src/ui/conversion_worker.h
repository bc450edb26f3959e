#pragma once
// A batch conversion on a thread of its own, so that the window stays alive: the results and
// the progress reach the window's thread through queued calls, and a stop asked from the
// window ends the file being converted without leaving any of its outputs.

#include <QObject>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "files/batch_conversion.h"

namespace hydrel::ui {

class ConversionWorker final : public QObject {
    Q_OBJECT
public:
    explicit ConversionWorker(QObject* parent = nullptr);
    // Stops a run still going and waits for its thread.
    ~ConversionWorker() override;

    // Starts converting `inputs`; false when a run is still going. `fileDone` is called on
    // the window's thread for each input, in order.
    bool Start(std::vector<std::string> inputs, BatchOptions options,
               std::function<void(const BatchResult&)> fileDone);
    // Asks the run to stop; any thread may ask.
    void Stop();
    bool Running() const { return running_; }

signals:
    // The share of the whole batch done, in percent. Emitted on the conversion's thread.
    void progressed(int percent);
    // The run has ended (completed or stopped); on the window's thread.
    void finished();

private:
    void Join();

    std::jthread thread_;
    std::stop_source stop_;
    bool running_ = false;
};

}  // namespace hydrel::ui
