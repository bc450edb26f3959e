/*
 * A non-modal progress window whose one button acts as Cancel while work runs and as OK once it
 * ends. A click only sets a flag, which TakeCancel reads and clears. WaitForOk runs a local event
 * loop that ends on a click or when the dialog finishes.
 */
#include "ui/progress_dlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hydrel::ui {

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent),
      text_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("CProgressDlg"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    text_->setMinimumWidth(320);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    // The click only records the press; the work stops only when it polls TakeCancel.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

void CProgressDlg::SetText(const QString& text) { text_->setText(text); }

bool CProgressDlg::TakeCancel() {
    // The work runs on the window thread: the press is only seen when events run.
    QApplication::processEvents();
    const bool pressed = cancelled_;
    // Clearing the flag means one press is reported exactly once.
    cancelled_ = false;
    return pressed;
}

void CProgressDlg::WaitForOk() {
    cancel_->setText(QStringLiteral("OK"));
    cancelled_ = false;
    QEventLoop loop;
    const auto pressed = connect(cancel_, &QPushButton::clicked, &loop, &QEventLoop::quit);
    const auto closed = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    // If the window is hidden, neither signal can arrive, so the loop is skipped and the call
    // returns at once.
    if (isVisible()) loop.exec();
    disconnect(pressed);
    disconnect(closed);
    // The OK click also set the flag through the constructor's connection. Clearing it here keeps
    // that click from reading as a Cancel on the next TakeCancel.
    cancelled_ = false;
    cancel_->setText(QStringLiteral("Cancel"));
}

}  // namespace hydrel::ui
