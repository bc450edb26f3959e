/*
 * Puts a terminal engine's output into a read-only text box and lets the dialog drive that engine
 * from buttons, a command line and keys typed into the box. TerminalTextView turns each display
 * call of the engine into a queued job for the text box's thread, so the receive thread never
 * touches the widget. CTermDlg opens the document's port and starts the engine when it is built;
 * every control then calls straight into the engine. Closing goes through done, which first stops
 * a running command file and then needs the engine to stop; the destructor stops it again, ends
 * the log and disconnects the port it opened.
 */
#include "ui/term_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/deploy_doc.h"

namespace hydrel::ui {
namespace {

// Point size of the display font; the family comes from the system's fixed font in BuildLayout.
constexpr int kDisplayPointSize = 10;

// Only the three channels are copied, so the resulting QColor is fully opaque.
QColor ColourOf(link::TerminalColour colour) { return {colour.red, colour.green, colour.blue}; }

}  // namespace

// --- Display ------------------------------------------------------------------------------------

void TerminalTextView::Show(const link::TerminalUpdate& update, link::TerminalColour colour) {
    // The receive thread calls here: the widget is changed on its own thread, in arrival order.
    QPointer<QTextEdit> edit(&edit_);
    // The QPointer makes a job that runs after the text box is gone do nothing, and update and
    // colour are captured by copy, so the caller's objects may end as soon as Show returns.
    QMetaObject::invokeMethod(
        &edit_,
        [edit, update, colour] {
            if (!edit) return;
            QTextCursor cursor(edit->document());
            cursor.movePosition(QTextCursor::End);
            // Erase removes that many characters back from the end before the new text goes in: a
            // display ending in "abc" with erase 2 and text "X" ends in "aX".
            if (update.erase > 0) {
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor,
                                    static_cast<int>(update.erase));
                cursor.removeSelectedText();
            }
            // Each insertion carries its own colour, so earlier text keeps the colour it arrived
            // with.
            QTextCharFormat format;
            format.setForeground(ColourOf(colour));
            cursor.insertText(QString::fromStdString(update.text), format);
            // Putting the cursor back at the end and scrolling to it keeps the newest text in
            // view.
            edit->setTextCursor(cursor);
            edit->ensureCursorVisible();
        },
        Qt::QueuedConnection);
}

// Queued like Show, so a clear requested after some output is applied after that output, not
// before it.
void TerminalTextView::Clear() {
    QPointer<QTextEdit> edit(&edit_);
    QMetaObject::invokeMethod(
        &edit_,
        [edit] {
            if (edit) edit->clear();
        },
        Qt::QueuedConnection);
}

// Serves the calling thread's pending events at once; on the window thread this lets queued Show
// and Clear jobs run before the engine goes on.
void TerminalTextView::Idle() { QApplication::processEvents(); }

// --- Dialog -------------------------------------------------------------------------------------

CTermDlg::CTermDlg(app::CDeployDoc& document, QWidget* parent)
    : QDialog(parent),
      document_(document),
      display_(new QTextEdit(this)),
      view_(*display_),
      terminal_(std::make_unique<link::CTerminal>(document.Link(), view_)) {
    setWindowTitle(QStringLiteral("Terminal"));
    setSizeGripEnabled(true);
    BuildLayout();
    // Start is tried only once the port has opened; opened_ is true only when both succeed, and
    // the destructor disconnects only then.
    opened_ = document_.OpenPort() && terminal_->Start();
}

CTermDlg::~CTermDlg() {
    // Stop is asked until it reports success, because the receive thread writes through view_ and
    // display_, which go away with the dialog.
    while (!terminal_->Stop()) {
    }
    terminal_->StopLog();
    if (opened_) document_.Disconnect();
}

void CTermDlg::BuildLayout() {
    // A fixed-pitch font keeps columns of instrument output lined up.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(kDisplayPointSize);
    display_->setFont(font);
    display_->setReadOnly(true);
    // Read-only yet selectable and focusable: the text box must receive key presses for the event
    // filter while inserting nothing itself.
    display_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    display_->setFocusPolicy(Qt::StrongFocus);
    display_->installEventFilter(this);
    display_->setMinimumSize(560, 300);

    clear_ = new QPushButton(QStringLiteral("&Clear All"), this);
    commandFile_ = new QPushButton(QStringLiteral("Command &file..."), this);
    break_ = new QPushButton(QStringLiteral("Send &Break"), this);
    log_ = new QPushButton(QStringLiteral("&Log file..."), this);
    command_ = new QLineEdit(this);
    echo_ = new QCheckBox(QStringLiteral("&Echo on"), this);
    binary_ = new QCheckBox(QStringLiteral("B&inary mode"), this);
    hex_ = new QCheckBox(QStringLiteral("&Hex commands"), this);
    send_ = new QPushButton(QStringLiteral("&Send"), this);
    done_ = new QPushButton(QStringLiteral("&Done"), this);

    // Enter sends the command line; it never presses a button of its own accord.
    for (QPushButton* b : {clear_, commandFile_, break_, log_, send_, done_})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{clear_, commandFile_, break_, log_}) {
        buttons->addWidget(w);
    }
    buttons->addStretch();
    buttons->addWidget(echo_);
    buttons->addWidget(binary_);
    buttons->addWidget(hex_);
    auto* commandLabel = new QLabel(QStringLiteral("C&ommand:"), this);
    commandLabel->setBuddy(command_);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(commandLabel);
    commandRow->addWidget(command_, 1);
    commandRow->addWidget(send_);
    commandRow->addWidget(done_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(display_, 1);
    layout->addLayout(buttons);
    layout->addLayout(commandRow);

    connect(clear_, &QPushButton::clicked, this, [this] { terminal_->ClearAll(); });
    // One button serves both ways: while a file is being sent its text reads Stop file and a click
    // stops the file; otherwise it asks for a file.
    connect(commandFile_, &QPushButton::clicked, this, [this] {
        if (sendingFile_) {
            terminal_->StopCommandFile();
        } else {
            ChooseCommandFile();
        }
    });
    connect(break_, &QPushButton::clicked, this, [this] {
        terminal_->SendBreak();
        // Focus goes back to the display so the next keys are again sent to the line.
        display_->setFocus();
    });
    connect(log_, &QPushButton::clicked, this, [this] { ToggleLog(); });
    connect(command_, &QLineEdit::returnPressed, this, [this] { SendCommand(); });
    connect(send_, &QPushButton::clicked, this, [this] { SendCommand(); });
    // Done goes through the overridden done, so a running file or a receive thread that will not
    // stop keeps the window open.
    connect(done_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // The boxes set the engine's modes only when toggled; nothing here sets them from the engine
    // at start.
    connect(echo_, &QCheckBox::toggled, this, [this](bool on) { terminal_->SetEcho(on); });
    connect(hex_, &QCheckBox::toggled, this, [this](bool on) { terminal_->SetHexCommands(on); });
    connect(binary_, &QCheckBox::toggled, this, [this](bool on) { terminal_->SetBinaryMode(on); });
}

bool CTermDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == display_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys with a character go to the line; the display inserts nothing itself. Copying
        // with Ctrl+C and moving around keep their usual meaning.
        if (!key->text().isEmpty() && !(key->modifiers() & Qt::ControlModifier)) {
            // Returning true consumes the key: typing a plain a sends "a" to the engine and the
            // text box never handles it, while keys without text, such as arrows, reach the
            // display as usual.
            terminal_->TypedText(key->text().toStdString());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The command line keeps its text after sending, so pressing Enter again resends the same command.
void CTermDlg::SendCommand() { terminal_->SendTerminalCommand(command_->text().toStdString()); }

void CTermDlg::ChooseCommandFile() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open command file"), QString(),
                                     QStringLiteral("Command Files (*.tsc *.txt);;All Files (*)"));
    // An empty path means the file dialog was cancelled; nothing is sent then.
    if (!path.isEmpty()) SendCommandFile(path);
}

bool CTermDlg::SendCommandFile(const QString& path) {
    // A line file pauses after each line; meanwhile the button stops it.
    sendingFile_ = true;
    // The flag, the Stop text and the disabled Send last for the whole blocking send, so the
    // button's handler and done both know a file is under way.
    commandFile_->setText(QStringLiteral("Stop &file"));
    send_->setEnabled(false);
    // Returns only when the engine has finished or stopped the file; the controls are restored
    // afterwards whatever the result.
    const bool sent = terminal_->SendCommandFile(path.toStdString());
    sendingFile_ = false;
    commandFile_->setText(QStringLiteral("Command &file..."));
    send_->setEnabled(true);
    return sent;
}

void CTermDlg::ToggleLog() {
    // The engine's Logging state, not the button's text, decides which way the button acts.
    if (terminal_->Logging()) {
        StopLog();
        return;
    }
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Log file"), QString(),
                                     QStringLiteral("Log Files (*.log);;All Files (*)"));
    if (!path.isEmpty()) StartLog(path);
}

bool CTermDlg::StartLog(const QString& path) {
    // The title and button change only once the engine has opened the log; a failed start leaves
    // both as they were.
    if (!terminal_->StartLog(path.toStdString())) return false;
    setWindowTitle(QStringLiteral("Terminal - %1").arg(path));
    log_->setText(QStringLiteral("Stop logging"));
    return true;
}

void CTermDlg::StopLog() {
    terminal_->StopLog();
    setWindowTitle(QStringLiteral("Terminal"));
    log_->setText(QStringLiteral("&Log file..."));
}

void CTermDlg::done(int result) {
    // While a file is being sent, a close request only asks the engine to stop the file, and the
    // dialog stays open.
    if (sendingFile_) {
        terminal_->StopCommandFile();
        return;  // the file ends after its line; the next close request closes
    }
    // A receive thread that does not end within its wait keeps the window for the next try.
    if (!terminal_->Stop()) return;
    QDialog::done(result);
}

}  // namespace hydrel::ui
