#pragma once
// A message box with one of the program's texts ("\r" line breaks) and its buttons, titled
// with the product name; closing it gives the answer of an absent person.

#include <string_view>

#include "link/user_interface.h"

class QWidget;

namespace hydrel::ui {

link::MessageAnswer ProgramMessageBox(QWidget* parent, std::string_view text,
                                      link::MessageButtons buttons);

}  // namespace hydrel::ui
