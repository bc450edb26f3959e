#pragma once
// "Terminal": a raw terminal on the instrument's port for service work, over the link's
// terminal engine. What the person types in the display goes to the line as typed; command
// lines, command files, a break and a log of what arrives help with the rest. The engine's
// receive thread shows what arrives; the text reaches the display on the window's thread only.

#include <QDialog>
#include <memory>

#include "link/terminal.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace hydrel::app {
class CDeployDoc;
}

namespace hydrel::ui {

// The display of the terminal: every change is queued to the window's thread, in order.
class TerminalTextView final : public link::TerminalDisplay {
public:
    explicit TerminalTextView(QTextEdit& edit) : edit_(edit) {}
    void Show(const link::TerminalUpdate& update, link::TerminalColour colour) override;
    void Clear() override;
    void Idle() override;

private:
    QTextEdit& edit_;
};

class CTermDlg : public QDialog {
    Q_OBJECT
public:
    // Opens the document's port (its messages say why not); Opened() tells.
    explicit CTermDlg(app::CDeployDoc& document, QWidget* parent = nullptr);
    // Closes the port again.
    ~CTermDlg() override;

    bool Opened() const { return opened_; }
    link::CTerminal& Terminal() { return *terminal_; }
    QTextEdit* Display() const { return display_; }
    QLineEdit* CommandEdit() const { return command_; }
    QCheckBox* EchoBox() const { return echo_; }
    QCheckBox* BinaryBox() const { return binary_; }
    QCheckBox* HexBox() const { return hex_; }
    QPushButton* LogButton() const { return log_; }
    QPushButton* CommandFileButton() const { return commandFile_; }

    void SendCommand();
    bool SendCommandFile(const QString& path);
    bool StartLog(const QString& path);
    void StopLog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void BuildLayout();
    void ChooseCommandFile();
    void ToggleLog();

    app::CDeployDoc& document_;
    QTextEdit* display_;
    TerminalTextView view_;
    std::unique_ptr<link::CTerminal> terminal_;
    QLineEdit* command_ = nullptr;
    QCheckBox* echo_ = nullptr;
    QCheckBox* binary_ = nullptr;
    QCheckBox* hex_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* commandFile_ = nullptr;
    QPushButton* break_ = nullptr;
    QPushButton* log_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* done_ = nullptr;
    bool opened_ = false;
    bool sendingFile_ = false;
};

}  // namespace hydrel::ui
