/*
 * Formats the version text with minor and patch zero-padded to two digits, then appends the
 * variant and a short version to a title, each only when it is absent.
 */
#include "ui/window_title.h"

namespace hydrel::ui {

QString VersionText() {
    // %2.2d pads to two digits, so minor 0 prints as 00 and patch 2 as 02.
    return QString::asprintf("Version %d.%2.2d.%2.2d", kVersionMajor, kVersionMinor, kVersionPatch);
}

QString FrameTitle(const QString& text) {
    QString title = text;
    const QString variant = QString::fromLatin1(kVariantTitle);
    if (!title.contains(variant)) title += variant;
    QString shortVersion = VersionText();
    shortVersion.replace(QLatin1String("Version "), QLatin1String("v"));
    if (!title.contains(shortVersion)) title += QLatin1String(" - ") + shortVersion;
    return title;
}

}  // namespace hydrel::ui
