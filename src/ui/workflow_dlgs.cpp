/*
 * Qt windows for the workflow dialogs, plus conversion between OLE day numbers and QDateTime. Most
 * constructors copy the incoming value struct, build child widgets seeded from it, lay them out in
 * a form and add a button box. Values() then starts from that copy and overwrites only the fields
 * the widgets show. The caller runs the dialog and reads Values() for the result;
 * CDataRetrievalDlg and CDiskFilesDlg also record in that struct which button ended the dialog.
 * CConfirmDlg only shows text and has no Values().
 */
#include "ui/workflow_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "link/user_interface.h"

namespace hydrel::ui {
namespace {

// Length caps for the deployment name and comment edits, shared by CDeploymentDlg and
// CStartRecDlg.
constexpr int kNameLength = 6;
constexpr int kCommentLength = 80;
constexpr double kSecondsPerDay = 86400.0;
// Day zero of the OLE scale; the fraction of a day is counted from this date's midnight.
const QDate kOleEpoch(1899, 12, 30);

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Accept and Reject roles end the dialog through accept() and reject(), so exec() returns Accepted
// for okText and Rejected for cancelText whatever the labels say. The box is returned so a caller
// can add more buttons to it.
QDialogButtonBox* AddButtons(QDialog* dialog, QLayout* layout, const QString& okText,
                             const QString& cancelText) {
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

// A disabled box still shows its stored check state, and Values() returns that state unchanged
// because the person cannot toggle it.
QCheckBox* Box(const QString& text, bool checked, QWidget* parent, bool enabled = true) {
    auto* box = new QCheckBox(text, parent);
    box->setChecked(checked);
    box->setEnabled(enabled);
    return box;
}

// The cap is set after the text, and QLineEdit truncates existing text to the cap: a 10-character
// stored name in a 6-character edit comes back as its first 6 characters.
QLineEdit* Edit(const std::string& text, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(Text(text), parent);
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

// Floor splits off whole days and the fraction is rounded to whole seconds: 1.5 gives 1899-12-31
// 12:00:00, and 2.0000001 gives 1900-01-01 00:00:00 because its 0.00864 s rounds to zero.
QDateTime DateTimeFromOle(double oleDate) {
    const double days = std::floor(oleDate);
    const auto seconds = static_cast<int>(std::lround((oleDate - days) * kSecondsPerDay));
    return QDateTime(kOleEpoch.addDays(static_cast<qint64>(days)), QTime(0, 0)).addSecs(seconds);
}

// Inverse of DateTimeFromOle, but milliseconds are kept: 1899-12-31 12:00:00 gives 1 + 43200000 /
// 1000 / 86400 = 1.5. A value with a sub-second fraction comes back rounded to the nearest second
// after one pass through a picker.
double OleFromDateTime(const QDateTime& time) {
    return static_cast<double>(kOleEpoch.daysTo(time.date())) +
           time.time().msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
}

// --- Deployment -------------------------------------------------------------------------------

CDeploymentDlg::CDeploymentDlg(const app::DeploymentDialog& values, QWidget* parent)
    : QDialog(parent),
      values_(values),
      startNow_(new QRadioButton(QStringLiteral("Start &Now!"), this)),
      startAt_(new QRadioButton(QStringLiteral("Start &At:"), this)),
      startTime_(new QDateTimeEdit(DateTimeFromOle(values.startAt), this)),
      startText_(Edit(values.startText, 40, this)),
      tellTale_(Box(QStringLiteral("Tell tale"), values.tellTale, this, values.tellTaleAvailable)),
      acousticModem_(Box(QStringLiteral("Acoustic modem"), values.acousticModem, this,
                         values.acousticModemAvailable)),
      serialOutput_(Box(QStringLiteral("Serial output"), values.serialOutput, this,
                        values.serialOutputAvailable)),
      name_(Edit(values.name, kNameLength, this)),
      comment_(Edit(values.comment, kCommentLength, this)) {
    setObjectName(QStringLiteral("CDeploymentDlg"));
    setWindowTitle(QStringLiteral("Deployment"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    (values.startNow ? startNow_ : startAt_)->setChecked(true);
    startTime_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The fallback has one edit field for date and time instead of the picker.
    startTime_->setVisible(!values.fallback);
    startText_->setVisible(values.fallback);
    // Both radio buttons have this window as parent, so Qt's auto-exclusivity keeps exactly one of
    // them checked.
    form->addRow(startNow_);
    // The Start At radio is the row's label and the field is the picker or, in the fallback, the
    // text edit; the cast gives the conditional one common type.
    form->addRow(startAt_, values.fallback ? static_cast<QWidget*>(startText_) : startTime_);
    form->addRow(tellTale_);
    form->addRow(acousticModem_);
    form->addRow(serialOutput_);
    form->addRow(QStringLiteral("Deployment &name:"), name_);
    form->addRow(QStringLiteral("&Comment:"), comment_);
    layout->addLayout(form);
    AddButtons(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"));
}

// The picker and the text field are both read whatever the fallback, so the hidden one returns the
// value it was built from. Fields with no widget, such as the availability flags, pass through
// from the copy.
app::DeploymentDialog CDeploymentDlg::Values() const {
    app::DeploymentDialog v = values_;
    v.startNow = startNow_->isChecked();
    v.startAt = OleFromDateTime(startTime_->dateTime());
    v.startText = startText_->text().toStdString();
    v.tellTale = tellTale_->isChecked();
    v.acousticModem = acousticModem_->isChecked();
    v.serialOutput = serialOutput_->isChecked();
    v.name = name_->text().toStdString();
    v.comment = comment_->text().toStdString();
    return v;
}

// --- Confirmation ------------------------------------------------------------------------------

CConfirmDlg::CConfirmDlg(const app::ConfirmDialog& values, QWidget* parent)
    : QDialog(parent), summary_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("CConfirmDlg"));
    setWindowTitle(Text(values.caption));
    auto* layout = new QVBoxLayout(this);
    summary_->setReadOnly(true);
    summary_->setPlainText(Text(link::DisplayText(values.summary)));
    // The Monospace family plus the TypeWriter hint let Qt fall back to some fixed-pitch font, so
    // columns in the summary line up.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    summary_->setFont(fixed);
    summary_->setMinimumSize(560, 420);
    layout->addWidget(summary_);
    AddButtons(this, layout, QStringLiteral("Confirm"), QStringLiteral("Cancel"));
}

// --- Set Clock ---------------------------------------------------------------------------------

CSetClockDlg::CSetClockDlg(const app::SetClockDialog& values, QWidget* parent)
    : QDialog(parent),
      values_(values),
      usePcTime_(Box(QStringLiteral("&Set clock to PC time"), values.usePcTime, this)),
      chosen_(new QDateTimeEdit(
          DateTimeFromOle(values.chosenTime != 0.0 ? values.chosenTime : values.instrumentTime),
          this)),
      timeText_(Edit(values.timeText, 40, this)) {
    // A chosenTime of 0.0 counts as unset, so the picker opens on the instrument's clock.
    setObjectName(QStringLiteral("CSetClockDlg"));
    setWindowTitle(QStringLiteral("Set Clock"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(
        QStringLiteral("Instrument time:"),
        new QLabel(
            DateTimeFromOle(values.instrumentTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            this));
    form->addRow(usePcTime_);
    chosen_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Only one of the picker and the text edit goes into the form; the other stays a hidden child
    // and Values() still reads it.
    if (values.fallback) {
        chosen_->setVisible(false);
        form->addRow(QStringLiteral("&Date and Time:"), timeText_);
    } else {
        timeText_->setVisible(false);
        form->addRow(QStringLiteral("New time:"), chosen_);
    }
    // toggled fires only on a change, so the next line sets the starting state from the loaded
    // flag; together they keep the picker greyed while PC time is checked.
    connect(usePcTime_, &QCheckBox::toggled, chosen_, &QWidget::setDisabled);
    chosen_->setDisabled(values.usePcTime);
    layout->addLayout(form);
    // Both pairs use the same roles, so only the labels differ and Yes counts as accept.
    if (values.deploymentMode) {
        AddButtons(this, layout, QStringLiteral("Yes"), QStringLiteral("No"));
    } else {
        AddButtons(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"));
    }
}

// Because the picker opened on instrumentTime when chosenTime was 0.0, the result then carries the
// instrument time: chosenTime 0 with instrumentTime 45000.25 returns chosenTime 45000.25.
app::SetClockDialog CSetClockDlg::Values() const {
    app::SetClockDialog v = values_;
    v.usePcTime = usePcTime_->isChecked();
    v.chosenTime = OleFromDateTime(chosen_->dateTime());
    v.timeText = timeText_->text().toStdString();
    return v;
}

// --- Recorder Data Retrieval ------------------------------------------------------------------

CDataRetrievalDlg::CDataRetrievalDlg(const app::RetrievalDialog& values, QWidget* parent)
    : QDialog(parent),
      values_(values),
      files_(new QTreeWidget(this)),
      folder_(Edit(values.dataFolder, 4096, this)),
      fileName_(Edit(values.fileName, 255, this)),
      split_(Box(QStringLiteral("&Split file"), values.splitFile, this)),
      header_(Box(QStringLiteral("Include &header"), values.includeHeader, this)),
      maxSize_(new QDoubleSpinBox(this)),
      crc_(Box(QStringLiteral("&CRC check"), values.crcCheck, this)) {
    setObjectName(QStringLiteral("CDataRetrievalDlg"));
    setWindowTitle(QStringLiteral("Recorder Data Retrieval"));
    auto* layout = new QVBoxLayout(this);
    files_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Size"),
                             QStringLiteral("Read only"), QStringLiteral("First record"),
                             QStringLiteral("Comment")});
    files_->setRootIsDecorated(false);
    for (const app::RecorderFileRow& row : values.files) {
        // A time of zero or below leaves the cell blank instead of showing a date near the OLE
        // epoch.
        const QString first = row.firstRecordTime > 0.0
                                  ? DateTimeFromOle(row.firstRecordTime)
                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                  : QString();
        new QTreeWidgetItem(files_, {Text(row.name), QString::number(row.size), Text(row.readOnly),
                                     first, Text(row.comment)});
    }
    // A selected index of -1, or one past the last row, leaves no current item, and Values() then
    // returns -1.
    if (values.selected >= 0 && values.selected < files_->topLevelItemCount()) {
        files_->setCurrentItem(files_->topLevelItem(values.selected));
    }
    files_->setMinimumSize(560, 200);
    layout->addWidget(files_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data &folder:"), folder_);
    form->addRow(QStringLiteral("File &name:"), fileName_);
    // The range is set before the value because the spin box's default maximum is 99.99 and
    // setValue clamps, so a stored 500 set before the range would come back as 99.99. Stored sizes
    // outside 0.01 to 4096 are clamped and returned clamped.
    maxSize_->setRange(0.01, 4096.0);
    maxSize_->setDecimals(2);
    maxSize_->setValue(values.maxFileSizeMb);
    form->addRow(split_, maxSize_);
    form->addRow(header_);
    form->addRow(crc_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole buttons do not close the dialog on their own. Each one calls Finish with its
    // action, captured by value because the slot runs after the constructor returns.
    const auto add = [&](const QString& text, app::RetrievalDialog::Action action) {
        QPushButton* button = buttons->addButton(text, QDialogButtonBox::ActionRole);
        connect(button, &QPushButton::clicked, this, [this, action] { Finish(action); });
    };
    add(QStringLiteral("&Refresh"), app::RetrievalDialog::Action::kRefresh);
    add(QStringLiteral("Re&trieve"), app::RetrievalDialog::Action::kRetrieve);
    add(QStringLiteral("D&ump"), app::RetrievalDialog::Action::kDump);
    add(QStringLiteral("Done"), app::RetrievalDialog::Action::kClose);
    layout->addWidget(buttons);
}

// Refresh, Retrieve and Dump accept and Done rejects, so the caller tells them apart by
// Values().action. Escape or the close box reject without reaching here, which leaves action as it
// was loaded.
void CDataRetrievalDlg::Finish(app::RetrievalDialog::Action action) {
    values_.action = action;
    if (action == app::RetrievalDialog::Action::kClose) {
        reject();
    } else {
        accept();
    }
}

app::RetrievalDialog CDataRetrievalDlg::Values() const {
    app::RetrievalDialog v = values_;
    v.selected =
        files_->currentItem() != nullptr ? files_->indexOfTopLevelItem(files_->currentItem()) : -1;
    v.dataFolder = folder_->text().toStdString();
    v.fileName = fileName_->text().toStdString();
    v.splitFile = split_->isChecked();
    v.includeHeader = header_->isChecked();
    v.maxFileSizeMb = maxSize_->value();
    v.crcCheck = crc_->isChecked();
    return v;
}

// --- Disk Data Recording ----------------------------------------------------------------------

CDiskFilesDlg::CDiskFilesDlg(const app::DiskRecordingDialog& values, QWidget* parent)
    : QDialog(parent),
      values_(values),
      file_(Edit(values.diskFile, 4096, this)),
      binary_(Box(QStringLiteral("&Binary"), values.binaryFormat, this)),
      ascii_(Box(QStringLiteral("&ASCII"), values.asciiFormat, this)),
      autoName_(Box(QStringLiteral("A&utomatic file name"), values.autoName, this)),
      maxSize_(Box(QStringLiteral("&Maximum size"), values.maxSize, this)),
      maxLength_(new QSpinBox(this)),
      unit_(new QComboBox(this)),
      onMaxSize_(new QComboBox(this)),
      append_(Box(QStringLiteral("A&ppend"), values.append, this)),
      fileMark_(Box(QStringLiteral("File mar&k"), values.fileMark, this)) {
    setObjectName(QStringLiteral("CDiskFilesDlg"));
    setWindowTitle(QStringLiteral("Disk Data Recording"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&File:"), file_);
    // Binary and ASCII are independent check boxes, so both or neither may be set.
    form->addRow(binary_, ascii_);
    form->addRow(autoName_);
    // As with the retrieval size, the range comes first so that a stored length above the spin
    // box's default maximum of 99 is not clamped.
    maxLength_->setRange(1, 1000000);
    maxLength_->setValue(values.maxLength);
    // The index is stored, not the text, so this order gives maxSizeUnit its meaning: 0 samples, 1
    // hours, 2 minutes, 3 seconds.
    unit_->addItems({QStringLiteral("samples"), QStringLiteral("hours"), QStringLiteral("minutes"),
                     QStringLiteral("seconds")});
    unit_->setCurrentIndex(values.maxSizeUnit);
    // For onMaxSize, index 0 creates a new file and index 1 stops recording.
    onMaxSize_->addItems({QStringLiteral("Create new file"), QStringLiteral("Stop recording")});
    onMaxSize_->setCurrentIndex(values.onMaxSize);
    form->addRow(maxSize_, maxLength_);
    form->addRow(QStringLiteral("Unit:"), unit_);
    form->addRow(QStringLiteral("At maximum size:"), onMaxSize_);
    form->addRow(append_);
    form->addRow(fileMark_);
    layout->addLayout(form);
    QDialogButtonBox* buttons =
        AddButtons(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"));
    // "Start" is OK that also begins the recording.
    QPushButton* start = buttons->addButton(QStringLiteral("&Start"), QDialogButtonBox::ActionRole);
    start->setObjectName(QStringLiteral("start"));
    // Start sets the flag before accept() so Values() reports it; OK and Cancel leave start as it
    // was loaded.
    connect(start, &QPushButton::clicked, this, [this] {
        values_.start = true;
        accept();
    });
}

app::DiskRecordingDialog CDiskFilesDlg::Values() const {
    app::DiskRecordingDialog v = values_;
    v.diskFile = file_->text().toStdString();
    v.binaryFormat = binary_->isChecked();
    v.asciiFormat = ascii_->isChecked();
    v.autoName = autoName_->isChecked();
    v.maxSize = maxSize_->isChecked();
    v.maxLength = maxLength_->value();
    v.maxSizeUnit = unit_->currentIndex();
    v.onMaxSize = onMaxSize_->currentIndex();
    v.append = append_->isChecked();
    v.fileMark = fileMark_->isChecked();
    return v;
}

// --- Start With Recorder ----------------------------------------------------------------------

CStartRecDlg::CStartRecDlg(const app::StartWithRecorderDialog& values, QWidget* parent)
    : QDialog(parent),
      name_(Edit(values.name, kNameLength, this)),
      comment_(Edit(values.comment, kCommentLength, this)) {
    setObjectName(QStringLiteral("CStartRecDlg"));
    setWindowTitle(QStringLiteral("Start With Recorder"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Deployment &name:"), name_);
    form->addRow(QStringLiteral("&Comment:"), comment_);
    layout->addLayout(form);
    AddButtons(this, layout, QStringLiteral("OK"), QStringLiteral("Cancel"));
}

app::StartWithRecorderDialog CStartRecDlg::Values() const {
    // The struct is built fresh from the two edits, name then comment, and nothing else from the
    // input is carried over.
    return {name_->text().toStdString(), comment_->text().toStdString()};
}

}  // namespace hydrel::ui
