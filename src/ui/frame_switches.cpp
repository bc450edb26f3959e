/*
 * Scans every argument once and ignores any without a leading / or -. A match only sets a flag, so
 * repeats are harmless and unknown switches are skipped, and lower-casing makes "/MAG" count.
 */
#include "ui/frame_switches.h"

namespace hydrel::ui {

FrameSwitches ParseFrameSwitches(const QStringList& arguments) {
    FrameSwitches switches;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1Char('/')) && !argument.startsWith(QLatin1Char('-'))) {
            continue;
        }
        const QString name = argument.mid(1).toLower();
        if (name.startsWith(QLatin1Char('x'))) switches.x = true;
        if (name == QLatin1String("mag")) switches.mag = true;
        if (name == QLatin1String("prod")) switches.prod = true;
    }
    return switches;
}

}  // namespace hydrel::ui
