#pragma once
// The document's settings store on the program's settings file, QSettings("Brenvik",
// "Hydrel"). A section's backslash-separated sub-keys ("Settings\\CTSensor") become nested
// groups of the file; values are kept as the document's text.

#include <QSettings>
#include <memory>

#include "app/settings_store.h"

namespace hydrel::ui {

class QtSettingsStore final : public app::SettingsStore {
public:
    // The program's own settings file.
    QtSettingsStore();
    // Any other settings file (the tests use one of their own).
    explicit QtSettingsStore(const QString& fileName);

    std::optional<std::string> Read(std::string_view section, std::string_view key) const override;
    void Write(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteSection(std::string_view section) override;

    QSettings& File() { return *settings_; }

private:
    std::unique_ptr<QSettings> settings_;
};

}  // namespace hydrel::ui
