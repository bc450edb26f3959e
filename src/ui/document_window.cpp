#include "ui/document_window.h"

#include <QTime>
#include <QTimer>
#include <algorithm>

#include "link/online_stream.h"
#include "platform/transport_factory.h"
#include "ui/command_ids.h"
#include "ui/conversion_dlg.h"
#include "ui/graph_tabbed_view.h"
#include "ui/main_frame.h"
#include "ui/term_dlg.h"

namespace hydrel::ui {
namespace {

constexpr int kLongestTimeSpan = 86400;  // s

}  // namespace

void WindowMessageRelay::Post(link::WindowMessage message) {
    // A copy travels to the window thread; posting never waits for the window.
    QMetaObject::invokeMethod(
        &receiver_,
        [this, message = std::move(message)] {
            if (document_ != nullptr) document_->OnWindowMessage(message);
        },
        Qt::QueuedConnection);
}

DocumentWindow::DocumentWindow(CMainFrame& frame, Options options)
    : frame_(frame), ui_(frame), relay_(frame, document_) {
    app::CDeployDoc::Services services(*options.store, ui_);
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
    });
    document_->ShowPortStatus(document_->Settings().baudRate);
    if (document_->Switches().autoStartMinutes > 0) {
        ArmAutoStart(document_->Switches().autoStartMinutes);
    }
}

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
    if (document_->AutoStart()) return;
    frame_.RunCommand(document_->Switches().startWithRecorder ? cmd::kStartWithRecorder
                                                              : cmd::kStartDataCollection);
}

DocumentWindow::~DocumentWindow() {
    frame_.SetCommandStateSource(nullptr);
    // The document stops the link's thread before the relay goes.
    owned_.reset();
    document_ = nullptr;
}

std::unique_ptr<platform::ByteStream> DocumentWindow::MakePort(const std::string& name) {
    if (IsSimulatedPort(name)) return simulated_.TakePort();
    const std::optional<platform::TransportSpec> spec = platform::ParseTransport(name);
    return spec ? platform::MakeTransport(*spec) : nullptr;
}

void DocumentWindow::InstallCommands() {
    app::CDeployDoc& doc = *document_;
    const auto on = [this](int id, std::function<void()> handler) {
        frame_.SetCommandHandler(id, std::move(handler));
    };
    on(cmd::kConnect, [&doc] { doc.OnConnect(); });
    on(cmd::kSerialPort, [&doc] { doc.OnSerialPort(); });
    on(cmd::kStartRecorderDeployment, [&doc] { doc.OnStartRecorderDeployment(); });
    on(cmd::kStopRecorderDeployment, [&doc] { doc.OnStopRecorderDeployment(); });
    on(cmd::kEraseRecorder, [&doc] { doc.OnEraseRecorder(); });
    on(cmd::kSetClock, [&doc] { doc.SetInstrumentClock(false); });
    on(cmd::kSensorHead, [&doc] { doc.OnSensorHead(); });
    on(cmd::kStartDataCollection, [&doc] { doc.StartOnline(link::kStartOnline); });
    on(cmd::kStopDataCollection, [&doc] { doc.StopDataCollection(); });
    on(cmd::kDataRetrieval, [this] { OnRecorderDataRetrieval(); });
    on(cmd::kFileNew, [&doc] { doc.OnNewDocument(); });
    on(cmd::kDataConversion, [this] {
        CDataConversionDlg dialog(ConversionEnvironmentOf(*document_), &frame_);
        dialog.exec();
    });
    on(cmd::kTerminal, [this] {
        CTermDlg dialog(*document_, &frame_);
        if (dialog.Opened()) dialog.exec();
    });
    for (int scheme = cmd::kColorBlue; scheme <= cmd::kColorBlack; ++scheme) {
        on(scheme, [this, scheme] {
            document_->Settings().colorScheme = scheme - cmd::kColorBlue;
            frame_.SetColorScheme(ColorSchemeFromNumber(scheme - cmd::kColorBlue));
            document_->UpdateAllViews(app::ViewHint::kColours);
        });
    }
}

void DocumentWindow::OnRecorderDataRetrieval() {
    // The dialog stays until Done; each of its buttons is one of the document's actions.
    app::RetrievalDialog dialog;
    dialog.dataFolder = document_->Settings().dataFolder;
    if (!document_->RefreshRecorderFiles(dialog)) return;
    while (ui_.EditRetrieval(dialog)) {
        switch (dialog.action) {
            case app::RetrievalDialog::Action::kRefresh:
                document_->RefreshRecorderFiles(dialog);
                break;
            case app::RetrievalDialog::Action::kRetrieve:
                document_->RetrieveRecorderFile(dialog);
                break;
            case app::RetrievalDialog::Action::kDump:
                document_->DumpRecorder(dialog);
                break;
            case app::RetrievalDialog::Action::kClose:
                return;
        }
    }
}

// --- Views -------------------------------------------------------------------------------------

void DocumentWindow::UpdateAllViews(app::ViewHint hint) {
    if (hint == app::ViewHint::kColours) {
        frame_.SetColorScheme(ColorSchemeFromNumber(document_->Settings().colorScheme));
    }
    frame_.UpdateCommandStates();
}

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
    // A time span beyond a day would size the charts' series beyond reason.
    const int bounded = std::clamp(seconds, 1, kLongestTimeSpan);
    if (CGraphTabbedView* graphs = frame_.GraphView()) {
        graphs->SetTimeSpan(static_cast<unsigned>(bounded));
    }
}

}  // namespace hydrel::ui
