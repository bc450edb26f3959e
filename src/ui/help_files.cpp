/*
 * Locates the installed help folder and its newest help file, and checks the addresses read from
 * settings before they are used.
 */
#include "ui/help_files.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace hydrel::ui {

QDir InstalledHelpFolder() {
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/hydrel"));
}

QString NewestHelpFile(const QDir& folder, const QString& suffix) {
    // Names are compared literally: no pattern of the folder's own files is ever expanded.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Time)) {
        // QDir::Time lists the newest first, so the first name ending in the suffix, in any case,
        // is the newest. When no name matches, the result is an empty string.
        if (file.fileName().endsWith(suffix, Qt::CaseInsensitive)) return file.absoluteFilePath();
    }
    return {};
}

QString CheckedAddress(const QString& given, const QString& fallback, bool mail) {
    const QUrl url(given.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
                     !url.host().isEmpty();
    const bool mailAddress = mail && scheme == QLatin1String("mailto") && !url.path().isEmpty();
    // Only an http or https address with a host passes, or a mailto address with a path when mail
    // is set. Anything else gives the fallback.
    return url.isValid() && (web || mailAddress) ? url.toString() : fallback;
}

}  // namespace hydrel::ui
