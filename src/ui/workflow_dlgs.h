#pragma once
// The windows of the document's workflow dialogs. Each edits one of the document's value
// structs: it is built from the struct, and Values() gives the struct back with the person's
// changes. Every check of the values is the document's.

#include <QDateTime>
#include <QDialog>

#include "app/workflow_dialogs.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace hydrel::ui {

// OLE dates (days since 30 December 1899) as the pickers show them.
QDateTime DateTimeFromOle(double oleDate);
double OleFromDateTime(const QDateTime& time);

class CDeploymentDlg : public QDialog {
    Q_OBJECT
public:
    CDeploymentDlg(const app::DeploymentDialog& values, QWidget* parent = nullptr);
    app::DeploymentDialog Values() const;

private:
    app::DeploymentDialog values_;
    QRadioButton* startNow_;
    QRadioButton* startAt_;
    QDateTimeEdit* startTime_;
    QLineEdit* startText_;
    QCheckBox* tellTale_;
    QCheckBox* acousticModem_;
    QCheckBox* serialOutput_;
    QLineEdit* name_;
    QLineEdit* comment_;
};

class CConfirmDlg : public QDialog {
    Q_OBJECT
public:
    CConfirmDlg(const app::ConfirmDialog& values, QWidget* parent = nullptr);
    QPlainTextEdit* SummaryBox() const { return summary_; }

private:
    QPlainTextEdit* summary_;
};

class CSetClockDlg : public QDialog {
    Q_OBJECT
public:
    CSetClockDlg(const app::SetClockDialog& values, QWidget* parent = nullptr);
    app::SetClockDialog Values() const;

private:
    app::SetClockDialog values_;
    QCheckBox* usePcTime_;
    QDateTimeEdit* chosen_;
    QLineEdit* timeText_;
};

class CDataRetrievalDlg : public QDialog {
    Q_OBJECT
public:
    CDataRetrievalDlg(const app::RetrievalDialog& values, QWidget* parent = nullptr);
    app::RetrievalDialog Values() const;
    QTreeWidget* Files() const { return files_; }
    // Closes the window with the action of one of its buttons.
    void Finish(app::RetrievalDialog::Action action);

private:
    app::RetrievalDialog values_;
    QTreeWidget* files_;
    QLineEdit* folder_;
    QLineEdit* fileName_;
    QCheckBox* split_;
    QCheckBox* header_;
    QDoubleSpinBox* maxSize_;
    QCheckBox* crc_;
};

class CDiskFilesDlg : public QDialog {
    Q_OBJECT
public:
    CDiskFilesDlg(const app::DiskRecordingDialog& values, QWidget* parent = nullptr);
    app::DiskRecordingDialog Values() const;

private:
    app::DiskRecordingDialog values_;
    QLineEdit* file_;
    QCheckBox* binary_;
    QCheckBox* ascii_;
    QCheckBox* autoName_;
    QCheckBox* maxSize_;
    QSpinBox* maxLength_;
    QComboBox* unit_;
    QComboBox* onMaxSize_;
    QCheckBox* append_;
    QCheckBox* fileMark_;
};

class CStartRecDlg : public QDialog {
    Q_OBJECT
public:
    CStartRecDlg(const app::StartWithRecorderDialog& values, QWidget* parent = nullptr);
    app::StartWithRecorderDialog Values() const;

private:
    QLineEdit* name_;
    QLineEdit* comment_;
};

}  // namespace hydrel::ui
