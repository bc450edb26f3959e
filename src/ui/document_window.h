#pragma once
// The main window on the deployment document: the document with its settings store, its user
// interface in windows and the simulated instrument's port; the menu commands run the
// document's workflows, the link's window messages reach the document on the window thread,
// and the views follow the document.

#include <QObject>
#include <QTimer>
#include <memory>

#include "app/deploy_doc.h"
#include "link/message_sink.h"
#include "ui/document_command_state.h"
#include "ui/online_feed.h"
#include "ui/qt_document_ui.h"
#include "ui/simulated_instrument.h"
#include "ui/window_thread_ui.h"

namespace hydrel::ui {

class CMainFrame;

// Window messages posted from any thread, delivered to the document on the window thread. The
// acquisition thread never waits for the window.
class WindowMessageRelay final : public link::MessageSink {
public:
    WindowMessageRelay(QObject& receiver, app::CDeployDoc*& document)
        : receiver_(receiver), document_(document) {}
    void Post(link::WindowMessage message) override;
    // Queued as well: the window thread may itself be waiting for the thread that sends.
    void Send(link::WindowMessage message) override { Post(std::move(message)); }

private:
    QObject& receiver_;
    app::CDeployDoc*& document_;
};

class DocumentWindow final : public app::DocumentViews {
public:
    struct Options {
        app::SettingsStore* store = nullptr;  // required
        int settingsIndex = 0;
        app::CCmdLineInfo switches;
        std::filesystem::path dataFolder;  // empty: the user's data folder
        bool simulate = false;             // select the port "Simulated instrument"
    };

    DocumentWindow(CMainFrame& frame, Options options);
    ~DocumentWindow() override;

    app::CDeployDoc& Document() { return *document_; }
    SimulatedInstrument& Simulated() { return simulated_; }
    QtDocumentUi& Ui() { return ui_; }

    // Views.
    void UpdateAllViews(app::ViewHint hint) override;
    void ShowLowerPane(app::LowerPane pane) override;
    void SetChartTimeSpan(int seconds) override;
    void RecordArrived(std::uint8_t identifier, unsigned views) override;

private:
    void InstallCommands();
    void ShowDocumentTitle();
    // Long service work off the window thread, the window live meanwhile.
    void RunFirmwareUpgrade();
    void RunOffWindow(const std::function<void()>& work);
    // A raw record of a check to the probe view (range check) or the test view.
    void ShowCheckRecord(std::uint8_t identifier);
    // The "s"/"r" switch: collection starts by itself at each whole multiple of its minutes.
    void ArmAutoStart(int everyMinutes);
    void OnAutoStartTimer();
    std::unique_ptr<platform::ByteStream> MakePort(const std::string& name);

    CMainFrame& frame_;
    SimulatedInstrument simulated_;
    QtDocumentUi ui_;
    // What the document talks to: ui_, reached from any thread.
    WindowThreadUi threadUi_;
    app::CDeployDoc* document_ = nullptr;
    WindowMessageRelay relay_;
    std::unique_ptr<app::CDeployDoc> owned_;
    std::unique_ptr<DocumentCommandState> commands_;
    OnlineFeed feed_;
    QTimer* autoStart_ = nullptr;
    QTimer* lineWatch_ = nullptr;
};

}  // namespace hydrel::ui
