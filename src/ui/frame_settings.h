#pragma once
// The settings the window itself reads and writes, in the program's settings store
// (QSettings "Brenvik"/"Hydrel", section "Settings"): colour scheme, chart time span, window
// placement and the instrument port. Every number is held within its range; a value that
// cannot be read gives its default.

#include <QString>

#include "ui/comm_dlg.h"
#include "ui/help_files.h"
#include "ui/palette.h"

class QSettings;

namespace hydrel::ui {

struct FrameSettings {
    ColorScheme colorScheme = kDefaultColorScheme;
    unsigned timeSpan = 30;  // s
    QString windowPos;       // the twelve numbers, parsed by ParseWindowPlacement
    CommDialogValues comm;
    MakerAddresses addresses;  // WebAddress, SupportAddress, SupportMail
};

// The settings store of the program; `organisation` and `application` are changed by tests.
FrameSettings LoadFrameSettings(QSettings& settings);
void SaveFrameSettings(const FrameSettings& values, QSettings& settings);

// "COM1 - 9600 - 1s" for status pane 3.
QString PortStatusText(const CommDialogValues& comm);

}  // namespace hydrel::ui
