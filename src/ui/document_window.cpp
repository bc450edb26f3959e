/*
 * Connects the main frame to the deployment document. The constructor builds the document with
 * this object as its views and MakePort as its port factory, installs a handler for each menu
 * command, and starts the line-watch timer and, when set, the auto-start timer. Link messages
 * reach the document through WindowMessageRelay, queued to the window thread. The document calls
 * back through UpdateAllViews, SetChartTimeSpan, RecordArrived and the other view calls, which
 * feed_ turns into what the frame shows. Long work runs through threadUi_ with the line watch
 * paused.
 */
#include "ui/document_window.h"

#include <QThread>
#include <QTime>
#include <QTimer>
#include <algorithm>

#include "app/record_routing.h"
#include "data/record_ids.h"
#include "link/online_stream.h"
#include "platform/transport_factory.h"
#include "ui/analog_scaling_dlg.h"
#include "ui/check_feed.h"
#include "ui/command_ids.h"
#include "ui/conversion_dlg.h"
#include "ui/graph_tabbed_view.h"
#include "ui/main_frame.h"
#include "ui/term_dlg.h"
#include "ui/test_tabbed_view.h"
#include "ui/window_title.h"

namespace hydrel::ui {
namespace {

// One day, the upper bound that SetChartTimeSpan clamps the chart time span to.
constexpr int kLongestTimeSpan = 86400;  // s
// How often a collection's port is looked at: a lost line is reported within this.
constexpr int kLineWatchMs = 500;

}  // namespace

void WindowMessageRelay::Post(link::WindowMessage message) {
    // A copy travels to the window thread; posting never waits for the window.
    QMetaObject::invokeMethod(
        &receiver_,
        [this, message = std::move(message)] {
            // The pointer is checked when the queued call runs, so a message that arrives after it
            // is null is dropped.
            if (document_ != nullptr) document_->OnWindowMessage(message);
        },
        Qt::QueuedConnection);
}

DocumentWindow::DocumentWindow(CMainFrame& frame, Options options)
    : frame_(frame), ui_(frame), threadUi_(ui_, frame), relay_(frame, document_) {
    // The simulated port name is written into the settings before any connect can use it.
    app::CDeployDoc::Services services(*options.store, threadUi_);
    services.views = this;
    services.settingsIndex = options.settingsIndex;
    services.dataFolder = options.dataFolder;
    services.portFactory = [this](const std::string& name) { return MakePort(name); };
    owned_ = std::make_unique<app::CDeployDoc>(std::move(services), std::move(options.switches));
    document_ = owned_.get();
    document_->Link().SetMessageSink(&relay_);
    if (options.simulate) {
        document_->Settings().commType = 0;
        document_->Settings().serialPort = std::string(kSimulatedPortName);
    }
    commands_ = std::make_unique<DocumentCommandState>(*document_);
    frame_.SetCommandStateSource(commands_.get());
    InstallCommands();
    QObject::connect(&frame_, &CMainFrame::aboutToClose, &frame_,
                     [this] { document_->OnCloseDocument(); });
    QObject::connect(&frame_, &CMainFrame::settingsChanged, &frame_, [this] {
        // The window's own choices live in the document's settings.
        document_->Settings().colorScheme = static_cast<int>(frame_.Scheme());
        document_->Settings().tabFont = frame_.TableFontText().toStdString();
    });
    frame_.ApplyTableFont(QString::fromStdString(document_->Settings().tabFont));
    // The analog inputs as the settings define them, from the first picture on.
    frame_.ShowAnalogScaling(feed_.TakeAnalogScaling(*document_));
    document_->ShowPortStatus(document_->Settings().baudRate);
    // The acquisition thread only notes a lost line; the window thread asks the document.
    lineWatch_ = new QTimer(&frame_);
    QObject::connect(lineWatch_, &QTimer::timeout, &frame_,
                     [this] { document_->CheckLineDuringCollection(); });
    lineWatch_->start(kLineWatchMs);
    // Auto start is armed only for a positive minute count.
    if (document_->Switches().autoStartMinutes > 0) {
        ArmAutoStart(document_->Switches().autoStartMinutes);
    }
}

// The first shot waits the delay that app::AutoStartDelaySeconds computes from the current minute
// and second. Each retry waits a full period; 15 minutes, for example, gives 900000 ms.
void DocumentWindow::ArmAutoStart(int everyMinutes) {
    const QTime now = QTime::currentTime();
    const int firstDelay = app::AutoStartDelaySeconds(everyMinutes, now.minute(), now.second());
    autoStart_ = new QTimer(&frame_);
    autoStart_->setSingleShot(true);
    QObject::connect(autoStart_, &QTimer::timeout, &frame_, [this, everyMinutes] {
        OnAutoStartTimer();
        // Until a start takes, it is tried again at the next multiple.
        if (!document_->AutoStart()) autoStart_->start(everyMinutes * 60 * 1000);
    });
    autoStart_->start(firstDelay * 1000);
}

void DocumentWindow::OnAutoStartTimer() {
    // Nothing happens once the document reports an auto start. Otherwise the timer runs the same
    // command as the menu, with or without the recorder as the switch says.
    if (document_->AutoStart()) return;
    frame_.RunCommand(document_->Switches().startWithRecorder ? cmd::kStartWithRecorder
                                                              : cmd::kStartDataCollection);
}

DocumentWindow::~DocumentWindow() {
    // The line watch stops before teardown, so no check reaches the document while it is
    // destroyed. The frame then stops asking this window's command source.
    lineWatch_->stop();
    frame_.SetCommandStateSource(nullptr);
    // The document stops the link's thread before the relay goes.
    owned_.reset();
    document_ = nullptr;
}

std::unique_ptr<platform::ByteStream> DocumentWindow::MakePort(const std::string& name) {
    // The simulated name gets the simulator's port. Any other name is parsed as a transport spec,
    // and one that does not parse gives null.
    if (IsSimulatedPort(name)) return simulated_.TakePort();
    const std::optional<platform::TransportSpec> spec = platform::ParseTransport(name);
    return spec ? platform::MakeTransport(*spec) : nullptr;
}

void DocumentWindow::InstallCommands() {
    app::CDeployDoc& doc = *document_;
    const auto on = [this](int id, std::function<void()> handler) {
        frame_.SetCommandHandler(id, std::move(handler));
    };
    // Most handlers call one document method. The sensor head and the firmware upgrade go through
    // RunOffWindow, and the dialogs run modally over the frame.
    on(cmd::kConnect, [&doc] { doc.OnConnect(); });
    on(cmd::kSerialPort, [&doc] { doc.OnSerialPort(); });
    on(cmd::kStartRecorderDeployment, [&doc] { doc.OnStartRecorderDeployment(); });
    on(cmd::kStopRecorderDeployment, [&doc] { doc.OnStopRecorderDeployment(); });
    on(cmd::kEraseRecorder, [&doc] { doc.OnEraseRecorder(); });
    on(cmd::kSetClock, [&doc] { doc.SetInstrumentClock(false); });
    on(cmd::kSensorHead, [this, &doc] { RunOffWindow([&doc] { doc.OnSensorHead(); }); });
    on(cmd::kFirmwareUpgrade, [this] { RunFirmwareUpgrade(); });
    on(cmd::kCompassCalibration, [&doc] { doc.OnCompassCalibration(); });
    on(cmd::kMagnetometerCalibration, [&doc] { doc.OnMagnetometerCalibration(); });
    on(cmd::kSetPressureOffset, [&doc] { doc.OnSetPressureOffset(); });
    on(cmd::kTemperatureCalibration, [&doc] { doc.OnTemperatureCalibration(); });
    on(cmd::kStartDataCollection, [&doc] { doc.StartOnline(link::kStartOnline); });
    on(cmd::kStopDataCollection, [&doc] { doc.StopDataCollection(); });
    on(cmd::kStartRangeCheck, [&doc] { doc.StartCheck(false); });
    on(cmd::kStartTest, [&doc] { doc.StartCheck(true); });
    on(cmd::kDataRetrieval, [&doc] { doc.OnRecorderDataRetrieval(); });
    on(cmd::kStartWithRecorder, [&doc] { doc.OnStartWithRecorder(); });
    on(cmd::kDiskRecording, [&doc] { doc.OnDiskRecordingOptions(); });
    on(cmd::kStartDiskRecording, [&doc] { doc.StartDiskRecording(); });
    on(cmd::kStopDiskRecording, [&doc] { doc.StopDiskRecording(); });
    on(cmd::kPlanningUseExisting, [&doc] { doc.OnPlanningUseExisting(); });
    on(cmd::kPlanningLoadFromFile, [&doc] { doc.OnPlanningLoadFromFile(); });
    on(cmd::kPlanningLoadFromInstrument, [&doc] { doc.OnLoadFromInstrument(); });
    on(cmd::kFileNew, [&doc] { doc.OnNewDocument(); });
    on(cmd::kDataConversion, [this] {
        CDataConversionDlg dialog(ConversionEnvironmentOf(*document_), &frame_);
        dialog.exec();
    });
    on(cmd::kAnalogInputs, [this] {
        CAnalogScalingDlg dialog(document_->Settings().analogScaling, &frame_);
        if (dialog.exec() == QDialog::Accepted) document_->TakeAnalogScaling(dialog.Values());
    });
    on(cmd::kTerminal, [this] {
        CTermDlg dialog(*document_, &frame_);
        if (dialog.Opened()) dialog.exec();
    });
    // The title follows the document's name once a file is opened or saved.
    on(cmd::kFileOpen, [this, &doc] {
        doc.OnFileOpen();
        ShowDocumentTitle();
    });
    on(cmd::kFileSave, [this, &doc] {
        doc.OnFileSave(false);
        ShowDocumentTitle();
    });
    on(cmd::kFileSaveAs, [this, &doc] {
        doc.OnFileSave(true);
        ShowDocumentTitle();
    });
    // The colour commands are consecutive ids: kColorBlue + 2 stores 2 in the settings, sets the
    // frame's palette and tells the views.
    for (int scheme = cmd::kColorBlue; scheme <= cmd::kColorBlack; ++scheme) {
        on(scheme, [this, scheme] {
            document_->Settings().colorScheme = scheme - cmd::kColorBlue;
            frame_.SetColorScheme(ColorSchemeFromNumber(scheme - cmd::kColorBlue));
            document_->UpdateAllViews(app::ViewHint::kColours);
        });
    }
}

void DocumentWindow::RunOffWindow(const std::function<void()>& work) {
    // The line watch asks the document too; it waits until the work is done.
    lineWatch_->stop();
    threadUi_.Run(frame_, work);
    lineWatch_->start(kLineWatchMs);
    // Command states are refreshed afterwards, since the work may have changed the document's
    // state.
    frame_.UpdateCommandStates();
}

void DocumentWindow::RunFirmwareUpgrade() {
    // The file and the warning on the window thread; the transfer, which takes minutes,
    // off it, with the progress window and its Cancel live.
    const std::optional<std::filesystem::path> file = document_->ChooseFirmwareFile();
    if (!file) return;
    // The file is captured by reference, which holds because RunOffWindow waits for the work to
    // finish.
    RunOffWindow([this, &file] { document_->UpgradeFirmware(*file); });
}

// --- Views -------------------------------------------------------------------------------------

void DocumentWindow::ShowDocumentTitle() {
    const std::filesystem::path& path = document_->Path();
    // An unsaved document shows as Untitled; otherwise only the file name shows, so /d/site.dep
    // becomes "site.dep - " followed by the product name.
    const QString name = path.empty() ? QStringLiteral("Untitled")
                                      : QString::fromStdString(path.filename().string());
    frame_.SetDocumentTitle(QStringLiteral("%1 - %2").arg(name, QLatin1String(kProductName)));
}

void DocumentWindow::UpdateAllViews(app::ViewHint hint) {
    // Work run off the window thread (threadUi_) asks too: the views follow on their own thread.
    if (QThread::currentThread() != frame_.thread()) {
        QMetaObject::invokeMethod(
            &frame_, [this, hint] { UpdateAllViews(hint); }, Qt::QueuedConnection);
        return;
    }
    // Only three hints have an effect of their own; every hint refreshes the command states.
    if (hint == app::ViewHint::kPlanning) ShowDocumentTitle();
    if (hint == app::ViewHint::kColours) {
        frame_.SetColorScheme(ColorSchemeFromNumber(document_->Settings().colorScheme));
    }
    if (hint == app::ViewHint::kAnalogScaling) {
        frame_.ShowAnalogScaling(feed_.TakeAnalogScaling(*document_));
    }
    frame_.UpdateCommandStates();
}

// The probe check uses the check pane with the range-check variant, and the instrument test uses
// the same pane with variant 0.
void DocumentWindow::ShowLowerPane(app::LowerPane pane) {
    switch (pane) {
        case app::LowerPane::kCharts:
            frame_.SwitchLowerPane(kLowerPaneCharts, 0);
            break;
        case app::LowerPane::kProbeCheck:
            frame_.SwitchLowerPane(kLowerPaneCheck, kRangeCheckVariant);
            break;
        case app::LowerPane::kInstrumentTest:
            frame_.SwitchLowerPane(kLowerPaneCheck, 0);
            break;
    }
}

void DocumentWindow::SetChartTimeSpan(int seconds) {
    // A collection begins: the table and the charts are set up again for the plan and the
    // instrument, which clears the charts.
    frame_.ShowConfiguration(feed_.Configure(*document_));
    // A time span beyond a day would size the charts' series beyond reason.
    const int bounded = std::clamp(seconds, 1, kLongestTimeSpan);
    if (CGraphTabbedView* graphs = frame_.GraphView()) {
        graphs->SetTimeSpan(static_cast<unsigned>(bounded));
    }
}

// views is a bit mask, so one record can reach both groups. The table and chart bits show the
// taken record, marked as velocity or not by the routing. The probe and test bits pass it to the
// check views.
void DocumentWindow::RecordArrived(std::uint8_t identifier, unsigned views) {
    if ((views & (app::kViewTable | app::kViewCharts)) != 0) {
        const bool velocity = app::RouteRecord(identifier, document_->CheckMode(), false).velocity;
        frame_.ShowRecord(feed_.Take(*document_), velocity);
    }
    if ((views & (app::kViewProbe | app::kViewTest)) != 0) ShowCheckRecord(identifier);
}

void DocumentWindow::ShowCheckRecord(std::uint8_t identifier) {
    const std::vector<std::uint8_t>& raw = document_->Display().raw;
    // The second byte of the raw record holds its identifier. A record shorter than two bytes, or
    // one with another identifier, is ignored.
    if (raw.size() < 2 || raw[1] != identifier) return;
    if (identifier == record_id::kBlock) {
        if (CTestTabbedView* test = frame_.TestView()) test->ShowBlock(BlockSamplesOf(raw));
        return;
    }
    // Of the non-block records, only probe-check records reach the probe view, and only when that
    // view exists.
    CProbeView* probe = frame_.ProbeView();
    if (probe == nullptr || identifier != record_id::kProbeCheck) return;
    const link::CTsComm& link = document_->Link();
    RangeCheckTrace trace;
    // The trace is shown only when RangeCheckTraceOf succeeds with the link's beams, type and
    // configuration and the document's plan.
    if (RangeCheckTraceOf(raw, link.Beams(), static_cast<int>(link.Type()), document_->Plan(),
                          link.Conf(), trace)) {
        probe->ShowRangeCheck(trace);
    }
}

}  // namespace hydrel::ui
