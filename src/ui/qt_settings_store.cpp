/*
 * Stores the document's text settings in QSettings. A section's backslashes become group
 * separators, and each key's path is the group, "/", then the key name. Values are written and
 * read back as strings.
 */
#include "ui/qt_settings_store.h"

namespace hydrel::ui {
namespace {

QString GroupOf(std::string_view section) {
    QString group = QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size()));
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
}

// For example, section "Settings\\CTSensor" with key "Port" gives "Settings/CTSensor/Port".
QString KeyOf(std::string_view section, std::string_view key) {
    return GroupOf(section) + QLatin1Char('/') +
           QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QStringLiteral("Brenvik"), QStringLiteral("Hydrel"))) {}

// IniFormat makes the given file an INI file, whatever the platform's native store is.
QtSettingsStore::QtSettingsStore(const QString& fileName)
    : settings_(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {}

std::optional<std::string> QtSettingsStore::Read(std::string_view section,
                                                 std::string_view key) const {
    const QVariant value = settings_->value(KeyOf(section, key));
    // A missing key gives an invalid QVariant, which keeps "absent" apart from a stored empty
    // string.
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

void QtSettingsStore::Write(std::string_view section, std::string_view key,
                            std::string_view value) {
    settings_->setValue(KeyOf(section, key),
                        QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
}

void QtSettingsStore::DeleteSection(std::string_view section) {
    // Only the section's own values go; its sub-keys are sections of their own.
    settings_->beginGroup(GroupOf(section));
    // childKeys lists only the group's direct keys, not its child groups, so nested sections are
    // not removed.
    const QStringList keys = settings_->childKeys();
    for (const QString& key : keys) settings_->remove(key);
    settings_->endGroup();
}

}  // namespace hydrel::ui
