#pragma once
// The program's icon, drawn in code so that it needs no image plug-in: the same picture as
// the installed hydrel.svg (a current meter's three beams over a deep-blue disc).

#include <QIcon>

namespace hydrel::ui {

QIcon ProgramIcon();

}  // namespace hydrel::ui
