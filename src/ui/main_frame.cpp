/*
 * Builds the program's main window from menu descriptions and routes every command through one
 * place. Each menu entry becomes a QAction stored by command id, and triggering it calls
 * RunCommand. RunCommand checks StateOf, then calls a handler registered with SetCommandHandler or
 * falls back to the window's own commands. StateOf answers the view and colour commands from the
 * window itself and asks the CommandStateSource, or the idle one, for the rest. A timer and each
 * menu's opening push those states onto the actions. A vertical splitter holds the upper table
 * view and one swappable lower pane (charts, range check or test) that SwitchLowerPane replaces.
 */
#include "ui/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>

#include "link/user_interface.h"
#include "ui/command_ids.h"
#include "ui/data_plot_window.h"
#include "ui/data_sweep_view.h"
#include "ui/graph_tabbed_view.h"
#include "ui/hydrel_view.h"
#include "ui/probe_view.h"
#include "ui/program_icon.h"
#include "ui/test_tabbed_view.h"
#include "ui/window_placement.h"
#include "ui/window_title.h"

namespace hydrel::ui {

namespace {

// Minimum widths of status panes 1 to 3; index 0 is the message area, which has no label.
constexpr std::array<int, 4> kPaneWidths = {0, 300, 300, 320};
constexpr int kPaneTextMargin = 3;  // a pane is as wide as its text plus this
constexpr int kIdleUpdateMs = 250;  // toolbar buttons follow the command states this often

// Toolbar buttons in order; 0 is a separator.
constexpr int kToolBar[] = {cmd::kFileNew,
                            cmd::kFileOpen,
                            cmd::kFileSave,
                            0,
                            cmd::kFilePrint,
                            0,
                            cmd::kConnect,
                            0,
                            cmd::kPlanningUseExisting,
                            cmd::kStartRecorderDeployment,
                            cmd::kStopRecorderDeployment,
                            cmd::kDataRetrieval,
                            0,
                            cmd::kDataConversion,
                            0,
                            cmd::kStartDataCollection,
                            cmd::kStartWithRecorder,
                            cmd::kStopDataCollection,
                            0,
                            cmd::kDiskRecording,
                            0,
                            cmd::kStartDiskRecording,
                            cmd::kStopDiskRecording,
                            0,
                            cmd::kContextHelp};

// Short button texts (the toolbar has no bitmaps of its own).
QString ButtonText(int id) {
    // Ids outside the toolbar list get an empty text.
    switch (id) {
        case cmd::kFileNew:
            return QStringLiteral("New");
        case cmd::kFileOpen:
            return QStringLiteral("Open");
        case cmd::kFileSave:
            return QStringLiteral("Save");
        case cmd::kFilePrint:
            return QStringLiteral("Print");
        case cmd::kConnect:
            return QStringLiteral("Connect");
        case cmd::kPlanningUseExisting:
            return QStringLiteral("Plan");
        case cmd::kStartRecorderDeployment:
            return QStringLiteral("Deploy");
        case cmd::kStopRecorderDeployment:
            return QStringLiteral("Stop");
        case cmd::kDataRetrieval:
            return QStringLiteral("Retrieve");
        case cmd::kDataConversion:
            return QStringLiteral("Convert");
        case cmd::kStartDataCollection:
            return QStringLiteral("Online");
        case cmd::kStartWithRecorder:
            return QStringLiteral("Online+Rec");
        case cmd::kStopDataCollection:
            return QStringLiteral("Halt");
        case cmd::kDiskRecording:
            return QStringLiteral("Disk...");
        case cmd::kStartDiskRecording:
            return QStringLiteral("Record");
        case cmd::kStopDiskRecording:
            return QStringLiteral("Stop Rec");
        case cmd::kContextHelp:
            return QStringLiteral("?");
        default:
            return {};
    }
}

// Strips mnemonic ampersands and a trailing ellipsis: "&Open..." becomes "Open".
QString PlainText(const std::string& menuText) {
    QString text = QString::fromStdString(menuText);
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1String("..."))) text.chop(3);
    return text;
}

QString Shown(std::string_view programText) {
    // Program text goes through link::DisplayText before Qt shows it.
    return QString::fromStdString(link::DisplayText(programText));
}

}  // namespace

CMainFrame::CMainFrame(const FrameSwitches& switches, const FrameSettings& settings,
                       const CommandStateSource* commands, QWidget* parent)
    : QMainWindow(parent),
      switches_(switches),
      settings_(settings),
      commands_(commands != nullptr ? commands : &idle_),
      splitter_(new QSplitter(Qt::Vertical, this)),
      upper_(new CHydrelView),
      idleUpdate_(new QTimer(this)) {
    setWindowIcon(ProgramIcon());
    // Menus come first: BuildToolBar looks up the actions they create by id, and a toolbar id with
    // no action is skipped.
    BuildMenus(PrunedMenus(switches));
    BuildToolBar();
    BuildStatusBar();
    SetStatusPane(2, QStringLiteral("Disconnected"));
    SetStatusPane(3, PortStatusText(settings_.comm));

    upper_->SetXSwitch(switches.x);
    upper_->setMinimumHeight(kUpperPaneMinimum);
    splitter_->addWidget(upper_);
    splitter_->setChildrenCollapsible(false);
    setCentralWidget(splitter_);
    // The charts pane is added before setSizes so the splitter has two widgets to size, and
    // GraphView exists for the time span.
    SwitchLowerPane(kLowerPaneCharts, 0);
    splitter_->setSizes({kUpperPaneHeight, 400});
    GraphView()->SetTimeSpan(settings_.timeSpan);
    SetColorScheme(settings_.colorScheme);
    SetDocumentTitle(QStringLiteral("Untitled - %1").arg(QLatin1String(kProductName)));

    // The timer keeps enabled and checked states current between menu openings, which the toolbar
    // buttons rely on.
    connect(idleUpdate_, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
    idleUpdate_->start(kIdleUpdateMs);
    UpdateCommandStates();
}

// Stopped so that no timeout calls UpdateCommandStates while the window's members are destroyed.
CMainFrame::~CMainFrame() { idleUpdate_->stop(); }

// --- Commands ---------------------------------------------------------------------------------

QMenuBar* CMainFrame::Menus() const { return menuBar(); }

QAction* CMainFrame::Action(int commandId) const {
    const auto it = actions_.find(commandId);
    // Null for an id that no menu entry created.
    return it != actions_.end() ? it->second : nullptr;
}

QAction* CMainFrame::MakeAction(const MenuItem& item) {
    auto* action = new QAction(QString::fromStdString(item.text), this);
    // actions_ keeps one action per id; a later item with the same id takes the map entry.
    action->setData(item.id);
    if (!item.shortcut.empty()) {
        action->setShortcut(QKeySequence(QString::fromStdString(item.shortcut)));
    }
    // The status tip is the plain menu text, e.g. "Open" for "&Open...".
    action->setStatusTip(PlainText(item.text));
    const int id = item.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_[id] = action;
    return action;
}

void CMainFrame::AddItems(QMenu* menu, const std::vector<MenuItem>& items) {
    // One group per menu level, created at the first radio item. All radio items of one menu
    // therefore exclude each other even when other entries lie between them.
    QActionGroup* radios = nullptr;
    for (const MenuItem& item : items) {
        switch (item.kind) {
            case MenuItem::Kind::kSeparator:
                menu->addSeparator();
                break;
            case MenuItem::Kind::kSubmenu:
                AddItems(menu->addMenu(QString::fromStdString(item.text)), item.items);
                break;
            case MenuItem::Kind::kRecentFiles: {
                QAction* recent = menu->addAction(QString::fromStdString(item.text));
                // A disabled placeholder. It has no entry in actions_, so UpdateCommandStates
                // never re-enables it.
                recent->setEnabled(false);
                break;
            }
            case MenuItem::Kind::kCommand: {
                QAction* action = MakeAction(item);
                if (item.radio) {
                    if (radios == nullptr) radios = new QActionGroup(menu);
                    action->setCheckable(true);
                    radios->addAction(action);
                }
                menu->addAction(action);
                break;
            }
        }
    }
}

void CMainFrame::BuildMenus(const std::vector<Menu>& menus) {
    for (const Menu& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromStdString(m.title));
        AddItems(menu, m.items);
        // The entries' states are asked for each time a menu opens.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
    }
    // Keys that have no menu entry.
    auto* contextHelp = new QAction(QStringLiteral("Context help"), this);
    // Added to the window so the shortcut works without a menu entry; being in actions_, its state
    // is refreshed too.
    contextHelp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    connect(contextHelp, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    actions_[cmd::kContextHelp] = contextHelp;
    addAction(contextHelp);
    auto* nextPane = new QAction(this);
    nextPane->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    connect(nextPane, &QAction::triggered, this, [this] {
        // F6 and Shift+F6 both toggle focus. Focus goes to the lower pane when the table has it,
        // and to the table otherwise.
        QWidget* target = upper_->hasFocus() ? lower_ : static_cast<QWidget*>(upper_);
        if (target != nullptr) target->setFocus();
    });
    upper_->setFocusPolicy(Qt::StrongFocus);
    addAction(nextPane);
}

void CMainFrame::BuildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Standard"));
    toolBar_->setObjectName(QStringLiteral("Standard"));
    toolBar_->setIconSize(QSize(24, 24));
    // Text-only buttons show each action's icon text, set from ButtonText below.
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int id : kToolBar) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = Action(id);
        if (action == nullptr) continue;
        action->setIconText(ButtonText(id));
        toolBar_->addAction(action);
    }
}

void CMainFrame::BuildStatusBar() {
    // Labels go into panes_ at indices 1 to 3. Index 0 stays empty, and pane 0 text goes to the
    // status bar message instead.
    for (int pane = 1; pane <= 3; ++pane) {
        auto* label = new QLabel(this);
        label->setMinimumWidth(kPaneWidths[static_cast<std::size_t>(pane)]);
        label->setFrameShape(QFrame::StyledPanel);
        panes_[static_cast<std::size_t>(pane)] = label;
        statusBar()->addPermanentWidget(label);
    }
}

void CMainFrame::SetCommandHandler(int commandId, std::function<void()> handler) {
    // A handler takes precedence over the window's own command; registering the same id again
    // replaces the earlier handler.
    handlers_[commandId] = std::move(handler);
}

void CMainFrame::SetCommandStateSource(const CommandStateSource* commands) {
    commands_ = commands != nullptr ? commands : &idle_;
    // States are refreshed at once, so the actions follow the new source before the next timer
    // tick.
    UpdateCommandStates();
}

CommandState CMainFrame::StateOf(int commandId) const {
    // While commands are held, every command is disabled and unchecked, the window's own included.
    if (held_) return {false, false};
    // The window's own view commands carry the window's state.
    switch (commandId) {
        case cmd::kViewToolbar:
            return {true, toolBar_ != nullptr && toolBar_->isVisible()};
        case cmd::kViewStatusBar:
            return {true, statusBar()->isVisible()};
        case cmd::kColorBlue:
        case cmd::kColorGray:
        case cmd::kColorWhite:
        case cmd::kColorBlack:
            // The colour id's distance from kColorBlue is compared with the scheme's number; e.g.
            // kColorBlue + 2 is checked when the scheme is 2.
            return {true, commandId - cmd::kColorBlue == static_cast<int>(settings_.colorScheme)};
        default:
            return commands_->State(commandId);
    }
}

void CMainFrame::UpdateCommandStates() {
    for (const auto& [id, action] : actions_) {
        const CommandState state = StateOf(id);
        action->setEnabled(state.enabled);
        // An action becomes checkable the first time its state reports checked, and stays
        // checkable so that it can later be unchecked.
        if (state.checked && !action->isCheckable()) action->setCheckable(true);
        if (action->isCheckable()) action->setChecked(state.checked);
    }
}

void CMainFrame::HoldCommands(bool held) {
    // The refresh disables or re-enables every action at once rather than at the next tick.
    held_ = held;
    UpdateCommandStates();
}

void CMainFrame::RunCommand(int commandId) {
    // A disabled command does nothing, even when reached by shortcut. After running, the states
    // are refreshed because the command may have changed them.
    if (!StateOf(commandId).enabled) return;
    const auto handler = handlers_.find(commandId);
    if (handler != handlers_.end()) {
        handler->second();
    } else {
        RunWindowCommand(commandId);
    }
    UpdateCommandStates();
}

void CMainFrame::RunWindowCommand(int commandId) {
    switch (commandId) {
        case cmd::kViewToolbar:
            // Toggles; StateOf reads the visibility back for the checkmark.
            toolBar_->setVisible(!toolBar_->isVisible());
            break;
        case cmd::kViewStatusBar:
            statusBar()->setVisible(!statusBar()->isVisible());
            break;
        case cmd::kColorBlue:
        case cmd::kColorGray:
        case cmd::kColorWhite:
        case cmd::kColorBlack:
            // The scheme's number is the id's distance from kColorBlue, matching StateOf.
            SetColorScheme(ColorSchemeFromNumber(commandId - cmd::kColorBlue));
            break;
        case cmd::kFormat:
            ChangeFont();
            break;
        case cmd::kSerialPort:
            SerialPortSettings();
            break;
        case cmd::kFileOpenData:
            OpenDataFile(this);
            break;
        case cmd::kAppExit:
            close();
            break;
        case cmd::kAbout:
            About();
            break;
        case cmd::kQuickGuide:
            OpenNewestHelpFile(QStringLiteral(".pdf"),
                               "File not found!\rContact Brenvik for an updated Quick Guide.");
            break;
        case cmd::kReleaseNotes:
            OpenNewestHelpFile(QStringLiteral("ReadMe.txt"),
                               "File not found!\rContact Brenvik for updated release notes.");
            break;
        case cmd::kSupportAndManuals:
            QDesktopServices::openUrl(QUrl(settings_.addresses.support));
            break;
        case cmd::kWebPage:
            QDesktopServices::openUrl(QUrl(settings_.addresses.web));
            break;
        default:
            // Any id with neither a handler nor a case here reports itself as not yet available.
            ShowNotAvailable(commandId);
            break;
    }
}

void CMainFrame::ShowNotAvailable(int commandId) {
    const QAction* action = Action(commandId);
    // Named from the menu text without ampersands or ellipsis; an id with no action gives an empty
    // name.
    const QString name = action != nullptr ? PlainText(action->text().toStdString()) : QString();
    QMessageBox::information(this, QLatin1String(kProductName),
                             QStringLiteral("%1 is not yet available.").arg(name));
}

// --- Window commands --------------------------------------------------------------------------

void CMainFrame::ChangeFont() {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, upper_->TableFont(), this);
    // Cancelling the dialog leaves the font and the settings unchanged.
    if (!ok) return;
    ApplyTableFont(font.toString());
    emit settingsChanged();
}

void CMainFrame::ApplyTableFont(const QString& description) {
    QFont font;
    // An empty or unparsable description falls back to the default table font. An empty one is
    // stored as empty; an unparsable one stores the default font's description.
    if (description.isEmpty() || !font.fromString(description)) font = DefaultTableFont();
    tableFont_ = description.isEmpty() ? QString() : font.toString();
    upper_->SetTableFont(font);
    // The visible chart takes the same font.
    if (CGraphTabbedView* graphs = GraphView()) {
        // Only the current tab, when it is a sweep view, takes the font; other tabs keep theirs.
        if (auto* sweep = qobject_cast<CDataSweepView*>(graphs->currentWidget())) {
            sweep->GetChart().SetTextFont(font);
        }
    }
}

void CMainFrame::SerialPortSettings() {
    // Whether the stop-collection command is enabled is passed on to the port discovery.
    const CommandState online = commands_->State(cmd::kStopDataCollection);
    CCommDlg dialog(settings_.comm, DiscoverCommEnvironment(switches_.x, online.enabled), this);
    if (dialog.exec() != QDialog::Accepted) return;
    std::string message;
    // A cancel and a refused Accept both leave the status pane unchanged and emit nothing; the
    // message is not shown.
    if (!dialog.Accept(settings_.comm, &message)) return;
    SetStatusPane(3, PortStatusText(settings_.comm));
    emit settingsChanged();
}

void CMainFrame::About() {
    const QString product = QLatin1String(kProductName) + QLatin1String(kVariantAbout);
    QMessageBox box(this);
    box.setWindowTitle(product);
    box.setIconPixmap(ProgramIcon().pixmap(64, 64));
    box.setTextFormat(Qt::RichText);
    box.setText(
        QStringLiteral("<b>%1</b><br>%2<br><br><a href=\"%3\">Brenvik on the web</a>"
                       "<br><a href=\"%4\">Support by e-mail</a>")
            .arg(product, VersionText(), settings_.addresses.web, settings_.addresses.supportMail));
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    box.exec();
}

void CMainFrame::OpenNewestHelpFile(const QString& suffix, const char* missingText) {
    // An empty path means no matching help file was found.
    const QString path = NewestHelpFile(InstalledHelpFolder(), suffix);
    if (path.isEmpty()) {
        QMessageBox::warning(this, QLatin1String(kProductName), Shown(missingText));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox::warning(
            this, QLatin1String(kProductName),
            Shown(QFileInfo(path).fileName().toStdString() + "\rUnable to open file."));
    }
}

// --- Title, panes, cursor, width --------------------------------------------------------------

void CMainFrame::SetDocumentTitle(const QString& text) { setWindowTitle(FrameTitle(text)); }

QLabel* CMainFrame::StatusPane(int pane) const {
    // Pane 0 and numbers out of range give null.
    return pane >= 1 && pane <= 3 ? panes_[static_cast<std::size_t>(pane)] : nullptr;
}

void CMainFrame::SetStatusPane(int pane, const QString& text, PaneColour colour) {
    // Pane 0 is the status bar's transient message; it gets no colour or width.
    if (pane == 0) {
        statusBar()->showMessage(text);
        return;
    }
    QLabel* label = StatusPane(pane);
    if (label == nullptr) return;
    label->setText(text);
    switch (colour) {
        case PaneColour::kRecording:
            label->setStyleSheet(
                QStringLiteral("QLabel { background: rgb(0, 255, 0); color: black; margin: 1px; "
                               "padding: 0 2px; }"));
            break;
        case PaneColour::kLinkError:
            label->setStyleSheet(
                QStringLiteral("QLabel { background: rgb(255, 0, 0); color: white; margin: 1px; "
                               "padding: 0 2px; }"));
            break;
        case PaneColour::kPlain:
            label->setStyleSheet(QString());
            break;
    }
    // The pane takes the width of its text.
    label->setMinimumWidth(0);
    label->setFixedWidth(label->fontMetrics().horizontalAdvance(text) + kPaneTextMargin +
                         2 * label->frameWidth() + (colour == PaneColour::kPlain ? 0 : 6));
}

void CMainFrame::SetBusy(bool busy) {
    if (busy) {
        // Counted so nested busy periods set the cursor once; two SetBusy(true) calls need two
        // SetBusy(false) calls before it is restored. Extra false calls at zero are ignored.
        if (busy_++ == 0) QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (busy_ > 0 && --busy_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void CMainFrame::ApplyWidthRule() {
    // Only a normal window is widened, and its height is kept.
    if (isMaximized() || isMinimized() || isFullScreen()) return;
    const QRect normal = geometry();
    if (normal.width() < kConnectedWindowWidth) resize(kConnectedWindowWidth, normal.height());
}

// --- Panes ------------------------------------------------------------------------------------

CGraphTabbedView* CMainFrame::GraphView() const { return qobject_cast<CGraphTabbedView*>(lower_); }
CProbeView* CMainFrame::ProbeView() const { return qobject_cast<CProbeView*>(lower_); }
CTestTabbedView* CMainFrame::TestView() const { return qobject_cast<CTestTabbedView*>(lower_); }

void CMainFrame::SwitchLowerPane(int kind, int variant) {
    QWidget* next = nullptr;
    if (kind == kLowerPaneCharts) {
        // Asking for the kind already shown does nothing, so the pane and its data stay.
        if (GraphView() != nullptr) return;
        auto* graphs = new CGraphTabbedView(*commands_);
        graphs->RebuildCharts(configuration_, settings_.colorScheme, true);
        graphs->SetTimeSpan(settings_.timeSpan);
        connect(graphs, &CGraphTabbedView::timeSpanChosen, this, [this](unsigned seconds) {
            settings_.timeSpan = seconds;
            emit settingsChanged();
        });
        next = graphs;
    } else if (variant == kRangeCheckVariant) {
        if (ProbeView() != nullptr) return;
        auto* probe = new CProbeView(CProbeView::Role::kRangeCheck, *commands_);
        probe->SetupChart(settings_.colorScheme);
        next = probe;
    } else {
        if (TestView() != nullptr) return;
        auto* test = new CTestTabbedView(*commands_);
        test->SetupCharts(settings_.colorScheme);
        next = test;
    }
    // Sizes are taken before the swap and restored after, so the split position survives. At
    // construction the splitter holds only one widget, so the sizes are not restored then.
    const QList<int> sizes = splitter_->sizes();
    if (lower_ != nullptr) {
        // Out of the splitter at once; deleted once its events are done.
        lower_->hide();
        lower_->setParent(nullptr);
        lower_->deleteLater();
    }
    lower_ = next;
    // Every non-chart kind is recorded as kLowerPaneCheck.
    lowerKind_ = kind == kLowerPaneCharts ? kLowerPaneCharts : kLowerPaneCheck;
    splitter_->addWidget(lower_);
    // The table keeps its height; the charts take what the window gains or loses.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    if (sizes.size() == 2) splitter_->setSizes(sizes);
}

void CMainFrame::ShowRecord(const OnlineSnapshot& snapshot, bool velocityRecord) {
    // The table always updates; only a charts pane takes the record here.
    upper_->Update(snapshot);
    CGraphTabbedView* graphs = GraphView();
    if (graphs == nullptr) return;  // a check view is fed by its own records
    // A velocity record feeds the velocity group before the sensor group; other records feed the
    // sensor group only.
    if (velocityRecord) graphs->AddVelocityGroup(snapshot);
    graphs->AddSensorGroup(snapshot);
}

void CMainFrame::ShowConfiguration(const OnlineSnapshot& snapshot) {
    // Kept so that a charts pane created later, or a colour change, rebuilds from the latest
    // configuration.
    configuration_ = snapshot;
    upper_->Update(snapshot);
    if (CGraphTabbedView* graphs = GraphView()) {
        graphs->RebuildCharts(snapshot, settings_.colorScheme, true);
        graphs->SetTimeSpan(settings_.timeSpan);
    }
}

void CMainFrame::ShowAnalogScaling(const AnalogView& analog) {
    // Only the analog part of the stored configuration is replaced.
    configuration_.analog = analog;
    upper_->ShowAnalogScaling(analog);
    if (CGraphTabbedView* graphs = GraphView()) graphs->ShowAnalogScaling(configuration_);
}

void CMainFrame::SetColorScheme(ColorScheme scheme) {
    settings_.colorScheme = scheme;
    upper_->SetColorScheme(scheme);
    // Whichever lower pane is present is redrawn in the new scheme.
    if (CGraphTabbedView* graphs = GraphView()) {
        graphs->RebuildCharts(configuration_, scheme, false);
    } else if (CProbeView* probe = ProbeView()) {
        probe->SetupChart(scheme);
    } else if (CTestTabbedView* test = TestView()) {
        test->SetupCharts(scheme);
    }
    // Refreshes the colour checkmarks before repainting and announcing the change.
    UpdateCommandStates();
    update();
    emit settingsChanged();
}

// --- Placement --------------------------------------------------------------------------------

FrameSettings CMainFrame::CurrentSettings() const {
    FrameSettings current = settings_;
    // Everything but the placement is already in settings_; the placement is captured fresh from
    // the window and the splitter.
    current.windowPos = FormatWindowPlacement(CaptureWindowPlacement(*this, *splitter_));
    return current;
}

void CMainFrame::RestorePlacement() {
    // An empty or unparsable placement leaves the window at its current size.
    if (const auto placement = ParseWindowPlacement(settings_.windowPos)) {
        ApplyWindowPlacement(*placement, *this, *splitter_);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A held window refuses to close.
    if (held_) {
        event->ignore();
        return;
    }
    // Listeners hear aboutToClose before the final settings, placement included, are captured and
    // announced.
    emit aboutToClose();
    settings_ = CurrentSettings();
    emit settingsChanged();
    QMainWindow::closeEvent(event);
}

}  // namespace hydrel::ui
