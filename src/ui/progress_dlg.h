#pragma once
// The progress window of long instrument work: a status text, a bar and Cancel. It is
// modeless over the main window; the work polls CancelPressed, which lets the window's events
// run so that Cancel can be pressed at all.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace hydrel::ui {

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }
    // True once after each press of Cancel.
    bool TakeCancel();
    // Relabels Cancel as "OK" and returns when it is pressed (or the window is closed).
    void WaitForOk();

private:
    QLabel* text_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

}  // namespace hydrel::ui
