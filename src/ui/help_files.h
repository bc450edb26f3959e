#pragma once
// Where the desktop program finds its Help documents and the maker's addresses: the Quick Guide
// (the newest "*.pdf") and the release notes (the newest "*ReadMe.txt") in the documentation
// folder installed with the program, read-only, never a folder the user's programs can fill.

#include <QDir>
#include <QString>

namespace hydrel::ui {

// The installed documentation folder beside the program: <prefix>/share/doc/hydrel for a
// program in <prefix>/bin.
QDir InstalledHelpFolder();

// The path of the newest file (by last change) in `folder` whose name ends with `suffix`
// (without regard to case); empty when there is none.
QString NewestHelpFile(const QDir& folder, const QString& suffix);

// The maker's addresses of the Help menu and the About box. The defaults are this program's
// own placeholders; the settings may name others.
struct MakerAddresses {
    QString web = QStringLiteral("https://hydrel.example.org/");
    QString support = QStringLiteral("https://hydrel.example.org/support");
    QString supportMail = QStringLiteral("mailto:support@hydrel.example.org");
};

// An address from the settings, or `fallback` unless it is a web address (http, https) or,
// when `mail`, a mail address: nothing else is handed to the desktop to open.
QString CheckedAddress(const QString& given, const QString& fallback, bool mail);

}  // namespace hydrel::ui
