/*
 * Runs a batch conversion on a thread of its own. Start gives each run a fresh stop source and a
 * shared count of finished files. It posts each file's result, and then the end of the run, back
 * to this object's thread as queued calls, and the call for the end clears running_.
 */
#include "ui/conversion_worker.h"

#include <QMetaObject>
#include <atomic>
#include <memory>

namespace hydrel::ui {

ConversionWorker::ConversionWorker(QObject* parent) : QObject(parent) {}

ConversionWorker::~ConversionWorker() {
    Stop();
    Join();
}

void ConversionWorker::Join() {
    if (thread_.joinable()) thread_.join();
}

void ConversionWorker::Stop() { stop_.request_stop(); }

bool ConversionWorker::Start(std::vector<std::string> inputs, BatchOptions options,
                             std::function<void(const BatchResult&)> fileDone) {
    if (running_) return false;
    // Waits for the previous run's thread, which has already left ConvertBatch once running_ is
    // false again.
    Join();
    running_ = true;
    stop_ = std::stop_source();
    options.jobs = 1;  // one file after the other, as the list shows them
    options.request.stop = stop_.get_token();
    // At least 1, so an empty batch never divides by zero; with 4 files, 2 done and the third at
    // 50 percent, progress is (2*100+50)/4 = 62.
    const auto files = static_cast<int>(std::max<std::size_t>(inputs.size(), 1));
    auto done = std::make_shared<std::atomic<int>>(0);
    options.request.progress = [this, done, files](int percent) {
        emit progressed((done->load() * 100 + percent) / files);
    };
    thread_ = std::jthread([this, inputs = std::move(inputs), options = std::move(options), done,
                            fileDone = std::move(fileDone)] {
        ConvertBatch(inputs, options, [&](const BatchResult& result) {
            ++*done;
            QMetaObject::invokeMethod(
                this, [fileDone, result] { fileDone(result); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this,
            [this] {
                running_ = false;
                emit finished();
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace hydrel::ui
