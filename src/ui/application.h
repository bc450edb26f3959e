#pragma once
// The Qt application object of the program, set up the way every file and setting needs it:
// Qt takes the C library's locale from the environment, so the numeric part is put back to
// "C" at once, and numbers keep "." as their decimal point whatever the user's language.

#include <QApplication>
#include <memory>

namespace hydrel::ui {

std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// Sets LC_NUMERIC to "C" (the rest of the locale stays the user's).
void PinNumericLocale();

}  // namespace hydrel::ui
