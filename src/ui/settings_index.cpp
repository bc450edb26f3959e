#include "ui/settings_index.h"

#include <QDir>
#include <QStandardPaths>

namespace hydrel::ui {
namespace {

constexpr int kMostPrograms = 100;

}  // namespace

SettingsIndex::SettingsIndex() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    for (int index = 0; index < kMostPrograms; ++index) {
        auto lock = std::make_unique<QLockFile>(
            QStringLiteral("%1/hydrel-settings-%2.lock").arg(folder).arg(index));
        // Age alone never frees an index; the lock of a program that has ended is taken over.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            index_ = index;
            return;
        }
    }
    // Every index taken: share the last one rather than refuse to start.
    index_ = kMostPrograms - 1;
}

}  // namespace hydrel::ui
