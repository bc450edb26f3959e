// hydrel: the desktop program of the Hydrel current meter.
//
//   hydrel [switches] [--simulate] [--screenshot FILE.png] [--color-scheme 0-3] [--demo]
//
// --simulate selects the port "Simulated instrument"; --screenshot draws the window into a
// picture and ends (for the documentation), --demo feeds it a run of simulated records first.

#include <QCommandLineParser>
#include <QSettings>
#include <QTimer>

#include "ui/application.h"
#include "ui/demo_feed.h"
#include "ui/frame_settings.h"
#include "ui/frame_switches.h"
#include "ui/main_frame.h"
#include "ui/simulated_instrument.h"

using namespace hydrel::ui;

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
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Show a run of simulated records."));
    parser.addOptions({simulate, screenshot, scheme, demo});
    // The service switches ("/x", "-mag", ...) are the program's own; the parser leaves them.
    QStringList arguments = QApplication::arguments();
    QStringList known = {arguments.value(0)};
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.startsWith(QLatin1String("--"))) {
            known << a;
            if ((a == QLatin1String("--screenshot") || a == QLatin1String("--color-scheme")) &&
                i + 1 < arguments.size()) {
                known << arguments[++i];
            }
        }
    }
    parser.process(known);

    QSettings store;
    FrameSettings settings = LoadFrameSettings(store);
    if (parser.isSet(simulate)) {
        settings.comm.type = CommType::kSerial;
        settings.comm.serial.portName = std::string(kSimulatedPortName);
    }
    const bool oneRun = parser.isSet(screenshot) || parser.isSet(scheme);
    if (parser.isSet(scheme)) {
        settings.colorScheme = ColorSchemeFromNumber(parser.value(scheme).toInt());
    }

    CMainFrame frame(ParseFrameSwitches(arguments), settings);
    if (!oneRun) {
        QObject::connect(&frame, &CMainFrame::settingsChanged, &frame,
                         [&frame, &store] { SaveFrameSettings(frame.CurrentSettings(), store); });
    }
    frame.resize(1200, 850);
    frame.RestorePlacement();
    frame.show();

    DemoFeed feed;
    if (parser.isSet(demo)) {
        frame.ShowConfiguration(feed.Configuration());
        for (int i = 0; i < 40; ++i) frame.ShowRecord(feed.Next(), true);
    }
    if (parser.isSet(screenshot)) {
        const QString path = parser.value(screenshot);
        QTimer::singleShot(300, &frame, [&frame, path] {
            frame.grab().save(path);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
