#pragma once
// The single main window: menu bar, toolbar, a status bar with four panes, and a client area
// split into the online table (upper pane) and the charts or the check views (lower pane).
// Every menu entry is an action keyed by its command id; whether it is enabled or checked is
// asked of the command state source (the document). The window holds no workflow: a command
// runs the handler registered for it, and one without a handler says it is not available yet.

#include <QMainWindow>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "ui/command_state.h"
#include "ui/frame_settings.h"
#include "ui/frame_switches.h"
#include "ui/menu_layout.h"
#include "ui/online_snapshot.h"

class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;

namespace hydrel::ui {

class CGraphTabbedView;
class CHydrelView;
class CProbeView;
class CTestTabbedView;

enum class PaneColour { kPlain, kRecording, kLinkError };

// Lower-pane kinds.
inline constexpr int kLowerPaneCharts = 112;
inline constexpr int kLowerPaneCheck = 111;
inline constexpr int kRangeCheckVariant = 1;
// The connect rule widens a narrower normal window to this.
inline constexpr int kConnectedWindowWidth = 950;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame(const FrameSwitches& switches, const FrameSettings& settings,
               const CommandStateSource* commands = nullptr, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Commands.
    QAction* Action(int commandId) const;
    void SetCommandHandler(int commandId, std::function<void()> handler);
    void RunCommand(int commandId);
    void SetCommandStateSource(const CommandStateSource* commands);
    void UpdateCommandStates();
    // While the document works off the window thread no command may start and the window
    // may not close: the document does one thing at a time.
    void HoldCommands(bool held);
    bool CommandsHeld() const { return held_; }
    QMenuBar* Menus() const;
    QToolBar* ToolBar() const { return toolBar_; }

    // Title, status panes, cursor, width.
    void SetDocumentTitle(const QString& text);
    void SetStatusPane(int pane, const QString& text, PaneColour colour = PaneColour::kPlain);
    QLabel* StatusPane(int pane) const;
    void SetBusy(bool busy);
    void ApplyWidthRule();

    // Panes.
    CHydrelView* UpperView() const { return upper_; }
    CGraphTabbedView* GraphView() const;
    CProbeView* ProbeView() const;
    CTestTabbedView* TestView() const;
    QSplitter* Splitter() const { return splitter_; }
    void SwitchLowerPane(int kind, int variant);
    int LowerPaneKind() const { return lowerKind_; }

    // The newest values of one record: the table, and the charts' velocity group (for a
    // velocity record) and sensor group.
    void ShowRecord(const OnlineSnapshot& snapshot, bool velocityRecord);
    // The plan or the instrument changed: the table and the charts are set up again.
    void ShowConfiguration(const OnlineSnapshot& snapshot);
    // The analog inputs were set up anew: the table shows its newest values with the new
    // scaling, the "Analog inputs" chart takes its new ranges, labels and units, and the
    // profile chart its new x ranges.
    void ShowAnalogScaling(const AnalogView& analog);

    void SetColorScheme(ColorScheme scheme);
    ColorScheme Scheme() const { return settings_.colorScheme; }
    // The table font (TabFont2): a QFont description, empty for the built-in font. The table
    // and the visible chart take it.
    void ApplyTableFont(const QString& description);
    const QString& TableFontText() const { return tableFont_; }
    // The settings with the window placement as it is now.
    FrameSettings CurrentSettings() const;
    // Restores WindowPos (ignored when it does not parse).
    void RestorePlacement();

signals:
    void settingsChanged();
    // The window is closing: the document stops what runs before the window goes.
    void aboutToClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus(const std::vector<Menu>& menus);
    void AddItems(QMenu* menu, const std::vector<MenuItem>& items);
    QAction* MakeAction(const MenuItem& item);
    void BuildToolBar();
    void BuildStatusBar();
    void RunWindowCommand(int commandId);
    void ShowNotAvailable(int commandId);
    CommandState StateOf(int commandId) const;
    void ChangeFont();
    void SerialPortSettings();
    void About();
    void OpenNewestHelpFile(const QString& suffix, const char* missingText);

    FrameSwitches switches_;
    FrameSettings settings_;
    QString tableFont_;
    IdleCommandState idle_;
    const CommandStateSource* commands_;
    std::map<int, QAction*> actions_;
    std::map<int, std::function<void()>> handlers_;
    QToolBar* toolBar_ = nullptr;
    std::array<QLabel*, 4> panes_{};
    QSplitter* splitter_;
    CHydrelView* upper_;
    QWidget* lower_ = nullptr;
    int lowerKind_ = kLowerPaneCharts;
    OnlineSnapshot configuration_;
    int busy_ = 0;
    bool held_ = false;
    bool toolBarShown_ = true;
    bool statusBarShown_ = true;
    QTimer* idleUpdate_;
};

}  // namespace hydrel::ui
