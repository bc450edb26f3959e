// hydrel: the desktop program of the Hydrel current meter.
//
//   hydrel [switches] [file.dep] [--simulate] [--screenshot FILE.png] [--color-scheme 0-3] [--demo]
//          [--screenshot-dialog deployment|retrieval] [--open-data FILE]
//
// --simulate selects the port "Simulated instrument"; --screenshot draws the window into a
// picture and ends (for the documentation), --demo collects from the simulated instrument for
// a while first, --screenshot-dialog draws a workflow dialog instead of the window.
// --open-data opens the quick-look page of a data file (File > Open Data File...); with
// --screenshot the picture is of that page's window once it is drawn.

#include <QCommandLineParser>
#include <QTimer>
#include <string>
#include <vector>

#include "app/document_settings.h"
#include "ui/application.h"
#include "ui/data_plot_window.h"
#include "ui/document_window.h"
#include "ui/documentation_pictures.h"
#include "ui/frame_settings.h"
#include "ui/frame_switches.h"
#include "ui/main_frame.h"
#include "ui/qt_settings_store.h"
#include "ui/settings_index.h"
#include "ui/simulated_instrument.h"

using namespace hydrel::ui;

namespace {
// The collection a picture shows: long enough for the charts to draw their lines.
constexpr int kDemoSeconds = 40;
}  // namespace

int main(int argc, char** argv) {
    const auto application = CreateApplication(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Hydrel deep-water current meter"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Use the simulated instrument."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the window and end."),
                                        QStringLiteral("file"));
    const QCommandLineOption scheme(QStringLiteral("color-scheme"),
                                    QStringLiteral("Colour scheme 0-3 for this run."),
                                    QStringLiteral("n"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Collect from the simulated instrument for a while (with --screenshot)."));
    const QCommandLineOption dialogShot(
        QStringLiteral("screenshot-dialog"),
        QStringLiteral("Draw the dialog deployment or retrieval (with --screenshot)."),
        QStringLiteral("dialog"));
    const QCommandLineOption openData(QStringLiteral("open-data"),
                                      QStringLiteral("Open the quick-look page of a data file."),
                                      QStringLiteral("file"));
    parser.addOptions({simulate, screenshot, scheme, demo, dialogShot, openData});
    // The service switches ("/x", "-mag", ...) are the program's own; the parser leaves them.
    const QStringList arguments = QApplication::arguments();
    QStringList known = {arguments.value(0)};
    std::vector<std::string> switches;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith(QLatin1String("--"))) {
            known << a;
            if ((a == QLatin1String("--screenshot") || a == QLatin1String("--color-scheme") ||
                 a == QLatin1String("--screenshot-dialog") || a == QLatin1String("--open-data")) &&
                i + 1 < arguments.size()) {
                known << arguments[++i];
            }
        } else {
            switches.push_back(a.toStdString());
        }
    }
    parser.process(known);
    hydrel::app::CCmdLineInfo commandLine;
    commandLine.Parse(switches);

    const SettingsIndex index;
    QtSettingsStore store;
    FrameSettings settings = LoadFrameSettings(store.File());
    // A one-off run (a picture for the documentation) leaves the settings as they are.
    const bool oneRun = parser.isSet(screenshot) || parser.isSet(scheme);
    hydrel::app::MemorySettingsStore scratch;
    if (parser.isSet(scheme)) {
        settings.colorScheme = ColorSchemeFromNumber(parser.value(scheme).toInt());
    }

    CMainFrame frame(ParseFrameSwitches(arguments), settings);
    DocumentWindow::Options options;
    options.store = oneRun ? static_cast<hydrel::app::SettingsStore*>(&scratch) : &store;
    options.settingsIndex = index.Value();
    options.switches = commandLine;
    // The pictures are taken from the simulated instrument.
    options.simulate = parser.isSet(simulate) || parser.isSet(screenshot);
    DocumentWindow window(frame, std::move(options));
    if (parser.isSet(scheme)) {
        window.Document().Settings().colorScheme = static_cast<int>(settings.colorScheme);
    }
    if (!oneRun) {
        // The window keeps only its placement itself; the rest is the document's.
        const std::string section = hydrel::app::SettingsSection(index.Value());
        QObject::connect(&frame, &CMainFrame::settingsChanged, &frame, [&frame, &store, section] {
            store.Write(section, "WindowPos", frame.CurrentSettings().windowPos.toStdString());
        });
    }
    frame.resize(1200, 850);
    frame.RestorePlacement();
    frame.show();
    if (!commandLine.fileName.empty()) window.Document().OnOpenDocument(commandLine.fileName);

    CDataPlotWindow* dataWindow = nullptr;
    if (parser.isSet(openData)) dataWindow = OpenDataFileWindow(&frame, parser.value(openData));
    if (parser.isSet(screenshot) && dataWindow != nullptr) {
        const QString path = parser.value(screenshot);
        QObject::connect(dataWindow, &CDataPlotWindow::finished, &frame,
                         [dataWindow, path](bool ok) {
                             if (!ok) return QApplication::exit(1);
                             // A moment for the drawn page to be laid out before the picture.
                             QTimer::singleShot(300, dataWindow, [dataWindow, path] {
                                 dataWindow->grab().save(path);
                                 QApplication::quit();
                             });
                         });
    } else if (parser.isSet(screenshot)) {
        const QString path = parser.value(screenshot);
        if (parser.isSet(dialogShot)) {
            if (!PictureOfDialog(frame, window, parser.value(dialogShot), path)) {
                qCritical("hydrel: --screenshot-dialog takes deployment or retrieval");
                return 2;
            }
        } else {
            PictureOfCollection(frame, window, parser.isSet(demo) ? kDemoSeconds : 0, path);
        }
    }
    return QApplication::exec();
}
