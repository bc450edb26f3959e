/*
 * Builds the program's QApplication, pins the numeric locale right after it exists, and sets the
 * names, version and window icon that Qt reports for the program.
 */
#include "ui/application.h"

#include <clocale>

#include "ui/program_icon.h"
#include "ui/window_title.h"

namespace hydrel::ui {

// Only the LC_NUMERIC category changes, so C-library conversions such as strtod and printf use "."
// while the rest of the locale stays as the environment set it.
void PinNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }

std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv) {
    auto application = std::make_unique<QApplication>(argc, argv);
    // This has to come after the QApplication is constructed, because construction is when Qt
    // applies the environment's locale.
    PinNumericLocale();
    QApplication::setOrganizationName(QStringLiteral("Brenvik"));
    QApplication::setApplicationName(QLatin1String(kProductName));
    // Minor and patch are padded to two digits, so 1, 2 and 3 give "1.02.03".
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(kVersionMajor)
                                            .arg(kVersionMinor, 2, 10, QLatin1Char('0'))
                                            .arg(kVersionPatch, 2, 10, QLatin1Char('0')));
    QApplication::setWindowIcon(ProgramIcon());
    return application;
}

}  // namespace hydrel::ui
