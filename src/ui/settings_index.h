#pragma once
// The settings index: 0 for the first running program, 1 for a second one started beside it,
// and so on, so that programs running at once keep their settings (and communication logs)
// apart. Each index is held by a lock file in the user's runtime folder for the life of the
// program and is free again when it ends, also when it ends abnormally.

#include <QLockFile>
#include <memory>

namespace hydrel::ui {

class SettingsIndex {
public:
    // Takes the lowest free index.
    SettingsIndex();
    int Value() const { return index_; }

private:
    std::unique_ptr<QLockFile> lock_;
    int index_ = 0;
};

}  // namespace hydrel::ui
