#pragma once
// The main window's title: the document's title with the edition's variant and short version
// appended once, "Untitled - Hydrel - Diva Radez - v2.00.02".

#include <QString>

namespace hydrel::ui {

inline constexpr char kProductName[] = "Hydrel";
inline constexpr char kVariantTitle[] = " - Diva Radez";
inline constexpr char kVariantAbout[] = " Diva Radez";
inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionPatch = 2;

// "Version 2.00.02".
QString VersionText();
// The title for `text`; applying it to its own result changes nothing.
QString FrameTitle(const QString& text);

}  // namespace hydrel::ui
