/*
 * Runs the data conversion window. Data files are added to the upper list, and each is read once
 * for its instrument type, first and last record times, size and comment; the selected files are
 * then converted on a ConversionWorker while the dialog shows progress. entries_ runs parallel to
 * the rows of inputs_, and results_ to the rows of converted_, so every insert or removal changes
 * both together. Options come from BaseOptions, refined by the custom options dialog when all
 * selected files share an extension, and the last accepted choices are kept in kept_. The
 * runOptions, showMessage, openFile and chooseFolder callbacks carry every interaction with the
 * person.
 */
#include "ui/conversion_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>
#include <set>

#include "app/analog_definitions.h"
#include "files/batch_conversion_merge.h"
#include "files/conversion_view_files.h"
#include "ui/conversion_worker.h"
#include "ui/custom_convert_dlg.h"
#include "ui/workflow_dlgs.h"

namespace hydrel::ui {
namespace {

namespace fs = std::filesystem;
namespace sel = output_selection;

// The lists hold at most this many entries each.
constexpr int kMaxEntries = 2048;
// A file whose last record is not found is taken to run for a year.
constexpr double kUnknownStopDays = 365.0;

// Column indexes of the two lists; the text in kInName and kOutName is also how AddPath and
// ShowResult find an existing row.
enum InputColumn { kInName, kInStart, kInStop, kInSize, kInComment };
enum ConvertedColumn { kOutName, kOutStart, kOutStop, kOutChecksumErrors };

// The program's texts break lines with "\r".
QString Shown(const std::string& text) {
    // Each "\r" becomes "\n" and the outer white space is removed, so message boxes show the text
    // as separate lines.
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown.trimmed();
}

// The date follows the person's locale, while the time is always 24-hour HH:mm:ss.
QString TimeText(double oleDate) {
    const QDateTime time = DateTimeFromOle(oleDate);
    return QLocale().toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           time.time().toString(QStringLiteral("HH:mm:ss"));
}

// A date counts only when it is valid and not zero, so a zero date from the reader is treated as
// not found.
bool Known(OleDate date) { return date.valid && date.date != 0.0; }

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// The lists are flat, select whole rows and allow several rows at once; the widths are applied in
// column order, so the large last width lets the last column take the rest.
QTreeWidget* ListWithColumns(const QStringList& headings, const std::vector<int>& widths,
                             QWidget* parent) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(headings);
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        list->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    }
    return list;
}

// The reader's questions as message boxes over the dialog. Its messages are kept: a file that
// does not open is told once, in the list's own words.
class BoxPrompt final : public TsFilePrompt {
public:
    explicit BoxPrompt(CDataConversionDlg& dialog) : dialog_(dialog) {}
    // Show keeps each text for ReadFileInfo, which shows them after the read or drops them if the
    // file did not open.
    void Show(const std::string& text) override { shown.push_back(text); }
    // Only Yes returns true; any other answer counts as no.
    bool Confirm(const std::string& text) override {
        return QMessageBox::question(&dialog_, dialog_.windowTitle(), Shown(text)) ==
               QMessageBox::Yes;
    }

    std::vector<std::string> shown;

private:
    CDataConversionDlg& dialog_;
};

}  // namespace

// Builds the conversion settings from the document's command-line switches and its analog scaling
// settings; the geometry keeps its defaults unless dvl or b4 is present, and b4 sets four beams.
ConversionEnvironment ConversionEnvironmentOf(const app::CDeployDoc& document) {
    const app::CCmdLineInfo& switches = document.Switches();
    ConversionEnvironment environment;
    environment.switches = {switches.Has("wp"), switches.noVersionCheck};
    environment.geometry.customGeometry = switches.Has("dvl");
    if (switches.Has("b4")) environment.geometry.beams = 4;
    environment.production = switches.Has("prod");
    environment.shortWaveLines = switches.Has("qw208");
    const app::AnalogScalingSettings& analog = document.Settings().analogScaling;
    // Analog inputs 0 and 1 are copied here; ConvertSelected points the request at these copies
    // when analog scaling is on.
    environment.analog1 = app::AnalogInputOf(analog, 0);
    environment.analog2 = app::AnalogInputOf(analog, 1);
    environment.command =
        std::string("hydrel ") + std::string(app::kVersionText) + ": Data Conversion";
    return environment;
}

// The callbacks are assigned before the layout and connections are built; the rest of the dialog
// asks, tells or opens anything only through them.
CDataConversionDlg::CDataConversionDlg(ConversionEnvironment environment, QWidget* parent)
    : QDialog(parent),
      environment_(std::move(environment)),
      worker_(std::make_unique<ConversionWorker>()) {
    setWindowTitle(QStringLiteral("Data Conversion"));
    // True only when the options dialog is accepted; otherwise AskOptions abandons the conversion.
    runOptions = [](CCustomConvertDlg& options) { return options.exec() == QDialog::Accepted; };
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };
    openFile = [](const QString& path) {
        // The desktop's own program for the file: never a command line.
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    // Returns an empty string when the person cancels, which every caller treats as keeping the
    // current folder.
    chooseFolder = [this](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(this, title, start);
    };
    BuildLayout();
    ConnectEvents();
}

// SetConverting(true) pushed a busy cursor that EndConversion would have popped; it is popped here
// instead.
CDataConversionDlg::~CDataConversionDlg() {
    // Closed while converting: the run stops (the worker joins it) and the cursor comes back.
    if (Converting()) QApplication::restoreOverrideCursor();
}

void CDataConversionDlg::BuildLayout() {
    // The widths follow the column order of InputColumn; the Size heading is right-aligned like
    // its values.
    inputs_ = ListWithColumns(
        {QStringLiteral("Name"), QStringLiteral("Start time"), QStringLiteral("Stop time"),
         QStringLiteral("Size"), QStringLiteral("Comment")},
        {100, 100, 100, 55, 2000}, this);
    inputs_->headerItem()->setTextAlignment(kInSize, Qt::AlignRight | Qt::AlignVCenter);
    converted_ = ListWithColumns({QStringLiteral("Name"), QStringLiteral("Start time"),
                                  QStringLiteral("Stop time"), QStringLiteral("Checksum errors")},
                                 {100, 100, 100, 2000}, this);
    add_ = new QPushButton(QStringLiteral("&Add file..."), this);
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    selectAll_ = new QPushButton(QStringLiteral("S&elect All"), this);
    preview_ = new QPushButton(QStringLiteral("&Preview..."), this);
    preview_->setEnabled(false);
    preview_->hide();
    checksum_ = new QCheckBox(QStringLiteral("&Checksum control"), this);
    // Checksum control starts on; its state governs both how ReadFileInfo reads files and
    // r.verifyChecksums at conversion.
    checksum_->setChecked(true);
    burstFiles_ = new QCheckBox(QStringLiteral("B&urst files"), this);
    showPaths_ = new QCheckBox(QStringLiteral("&Show pathnames"), this);
    netcdf_ = new QCheckBox(QStringLiteral("&NetCDF file (.nc)"), this);
    netcdf_->setToolTip(
        QStringLiteral("Also write NAME.nc (NetCDF-CF) of the velocity and "
                       "diagnostics tables"));
    prefix_ = new QLineEdit(this);
    postfix_ = new QLineEdit(this);
    convert_ = new QPushButton(QStringLiteral("Convert"), this);
    convert_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel stays disabled until a conversion runs, and View file until a converted row is
    // selected.
    cancel_->setEnabled(false);
    viewFile_ = new QComboBox(this);
    viewFile_->setEnabled(false);
    viewFile_->setMinimumContentsLength(22);
    folder_ = new QLineEdit(this);
    browse_ = new QPushButton(QStringLiteral("..."), this);
    browse_->setMaximumWidth(32);
    done_ = new QPushButton(QStringLiteral("Done"), this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);

    auto* inputButtons = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{add_, remove_, selectAll_, preview_}) {
        inputButtons->addWidget(w);
    }
    inputButtons->addStretch();
    auto* inputRow = new QHBoxLayout;
    inputRow->addWidget(inputs_, 1);
    inputRow->addLayout(inputButtons);

    auto* names = new QGridLayout;
    names->addWidget(checksum_, 0, 0);
    names->addWidget(burstFiles_, 0, 1);
    names->addWidget(showPaths_, 0, 2);
    names->addWidget(netcdf_, 0, 3);
    auto* prefixLabel = new QLabel(QStringLiteral("Add prefi&x:"), this);
    prefixLabel->setBuddy(prefix_);
    auto* postfixLabel = new QLabel(QStringLiteral("Add p&ostfix:"), this);
    postfixLabel->setBuddy(postfix_);
    names->addWidget(prefixLabel, 1, 0);
    names->addWidget(prefix_, 1, 1);
    names->addWidget(postfixLabel, 1, 2);
    names->addWidget(postfix_, 1, 3);

    auto* convertRow = new QHBoxLayout;
    convertRow->addWidget(convert_);
    convertRow->addWidget(progress_, 1);
    convertRow->addWidget(cancel_);

    auto* viewLabel = new QLabel(QStringLiteral("&View file:"), this);
    viewLabel->setBuddy(viewFile_);
    auto* folderLabel = new QLabel(QStringLiteral("Save in &folder:"), this);
    folderLabel->setBuddy(folder_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(viewLabel);
    bottom->addWidget(viewFile_);
    bottom->addWidget(folderLabel);
    bottom->addWidget(folder_, 1);
    bottom->addWidget(browse_);
    bottom->addWidget(done_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Files to convert:"), this));
    layout->addLayout(inputRow, 1);
    layout->addLayout(names);
    layout->addLayout(convertRow);
    layout->addWidget(new QLabel(QStringLiteral("Converted files:"), this));
    layout->addWidget(converted_, 1);
    layout->addLayout(bottom);
    resize(720, 560);
}

void CDataConversionDlg::ConnectEvents() {
    connect(add_, &QPushButton::clicked, this, [this] { AddFiles(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(selectAll_, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(convert_, &QPushButton::clicked, this, [this] { ConvertSelected(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { CancelConversion(); });
    // Double-clicking an input row converts the whole current selection, not only the clicked row.
    connect(inputs_, &QTreeWidget::itemDoubleClicked, this, [this] { ConvertSelected(); });
    connect(converted_, &QTreeWidget::itemDoubleClicked, this, [this] { ViewFiles(); });
    // Any change of selection refills View file from the first selected row.
    connect(converted_, &QTreeWidget::itemSelectionChanged, this, [this] {
        viewFile_->setEnabled(!converted_->selectedItems().isEmpty());
        FillViewList();
    });
    connect(viewFile_, &QComboBox::activated, this, [this] { ViewFiles(); });
    connect(showPaths_, &QCheckBox::toggled, this, [this] { ShowPathnames(); });
    connect(browse_, &QPushButton::clicked, this, [this] { ChooseOutputFolder(); });
    // Done goes through reject, so it cancels a running conversion just as Escape or the close box
    // does.
    connect(done_, &QPushButton::clicked, this, [this] { reject(); });
    // Worker progress goes straight to the bar; the finished signal ends the run through
    // EndConversion.
    connect(worker_.get(), &ConversionWorker::progressed, progress_, &QProgressBar::setValue);
    connect(worker_.get(), &ConversionWorker::finished, this, [this] { EndConversion(); });
}

void CDataConversionDlg::reject() {
    // Closing stops a conversion still going; its file leaves no output.
    CancelConversion();
    QDialog::reject();
}

// --- Files to convert ---------------------------------------------------------------------------

void CDataConversionDlg::AddFiles() {
    // The dialog opens in the output folder; cancelling it adds nothing.
    const QStringList paths = QFileDialog::getOpenFileNames(
        this, QStringLiteral("Select data files"), folder_->text(),
        QStringLiteral("Hydrel Files (*.hyq);;"
                       "Data Files (*.hyq *.swv *.prf *.tqx *.wpb *.flq *.lgp *.mcq *.dat);;"
                       "All Files (*)"));
    AddPaths(paths);
}

void CDataConversionDlg::AddPaths(const QStringList& paths) {
    for (const QString& path : paths) {
        // The limit counts rows, not paths: once 2048 entries exist, the remaining paths are
        // dropped without a message.
        if (static_cast<int>(entries_.size()) >= kMaxEntries) break;
        AddPath(path.toStdString());
    }
    for (int column : {kInName, kInStart, kInStop}) inputs_->resizeColumnToContents(column);
    // The last row of the list, not necessarily one of the new files, becomes the selection.
    if (inputs_->topLevelItemCount() > 0) {
        SelectInputs({inputs_->topLevelItemCount() - 1});
        inputs_->setFocus();
    }
}

void CDataConversionDlg::AddPath(std::string path) {
    // A .nrc card file is first merged into one data file; an empty result means the merge failed,
    // which MergeCard has already reported, and nothing is added.
    if (path.ends_with(".nrc")) {
        path = MergeCard(path);
        if (path.empty()) return;
    }
    // The first file added sets the output folder when none is chosen yet.
    if (folder_->text().isEmpty()) folder_->setText(QString::fromStdString(FolderOf(path)));
    const QString shown = ShownInputName(path);
    // An existing row is found by its shown text, so with pathnames hidden, a file of the same
    // name from another folder takes over that row and is read again.
    int row = 0;
    while (row < inputs_->topLevelItemCount() && inputs_->topLevelItem(row)->text(kInName) != shown)
        ++row;
    if (row == inputs_->topLevelItemCount()) {
        auto* item = new QTreeWidgetItem(QStringList{shown});
        item->setTextAlignment(kInSize, Qt::AlignRight | Qt::AlignVCenter);
        inputs_->addTopLevelItem(item);
        // A new entry starts with empty times and the Hydrel type; ReadFileInfo fills them in.
        entries_.push_back({path, {}, {}, InstrumentType::Hydrel});
    }
    entries_[static_cast<std::size_t>(row)].path = path;
    ReadFileInfo(row, path);
}

std::string CDataConversionDlg::MergeCard(const std::string& path) {
    if (folder_->text().isEmpty()) folder_->setText(QString::fromStdString(FolderOf(path)));
    // The person picks the folder the card files go to, starting from the current output folder;
    // cancelling keeps that folder, and the merge runs into it either way.
    const QString chosen =
        chooseFolder(QStringLiteral("Copy and merge SD Memory Card files"), folder_->text());
    if (!chosen.isEmpty()) folder_->setText(chosen);
    std::string message;
    const std::string merged = MergeCardFiles(path, folder_->text().toStdString(), &message);
    // Returns the merged file's path, or an empty string after a message naming the card file and
    // the merge's reason.
    if (merged.empty()) showMessage(Shown(path + kFileNotOpened + "\r" + message));
    return merged;
}

bool CDataConversionDlg::ReadFileInfo(int row, const std::string& path) {
    // The wait cursor is restored before any showMessage box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BoxPrompt prompt(*this);
    const DataFileInfo info =
        ReadDataFileInfo(path, checksum_->isChecked(), environment_.geometry, &prompt);
    QApplication::restoreOverrideCursor();
    InputEntry& entry = entries_[static_cast<std::size_t>(row)];
    QTreeWidgetItem* item = inputs_->topLevelItem(row);
    // A file that does not open gets one message; the prompt's texts are dropped and the row's
    // time, size and comment columns stay as they were.
    if (!info.opened) {
        showMessage(Shown(path + kFileNotOpened));
        return false;
    }
    for (const std::string& text : prompt.shown) showMessage(Shown(text));
    // A repaired copy takes the original's place in the list.
    entry.path = info.path;
    item->setText(kInName, ShownInputName(info.path));
    entry.start = info.firstRecord;
    entry.stop = info.lastRecord;
    entry.type = info.type;
    const QString notFound = QStringLiteral("not found");
    item->setText(kInStart, Known(info.firstRecord) ? TimeText(info.firstRecord.date) : notFound);
    // The stop time falls back in three steps: the last record's time, else the first record's
    // time plus a year marked "(not found)", else "not found".
    if (Known(info.lastRecord)) {
        item->setText(kInStop, TimeText(info.lastRecord.date));
    } else if (Known(info.firstRecord)) {
        // OLE dates count days, so a first record at 45000.0 gives an assumed stop of 45365.0;
        // this stop is kept in the entry and offered to the options dialog.
        entry.stop = {info.firstRecord.date + kUnknownStopDays, true};
        item->setText(kInStop, TimeText(entry.stop.date) + QStringLiteral(" (not found)"));
    } else {
        item->setText(kInStop, notFound);
    }
    // The size is the reader's value as a plain number, right-aligned by the item's alignment.
    item->setText(kInSize, QString::number(info.size));
    item->setText(kInComment, QString::fromStdString(info.comment).trimmed());
    return true;
}

void CDataConversionDlg::RemoveSelected() {
    const std::vector<int> rows = SelectedInputRows();
    // SelectedInputRows is ascending, so removing from the last row backwards keeps the remaining
    // indexes valid; entries_ is erased at the same index to stay parallel.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        delete inputs_->takeTopLevelItem(*row);
        entries_.erase(entries_.begin() + *row);
    }
}

void CDataConversionDlg::SelectAll() {
    inputs_->selectAll();
    inputs_->setFocus();
}

void CDataConversionDlg::SelectInputs(const std::vector<int>& rows) {
    inputs_->clearSelection();
    for (int row : rows) {
        // Rows outside the list are skipped, since topLevelItem returns null for them.
        if (QTreeWidgetItem* item = inputs_->topLevelItem(row)) item->setSelected(true);
    }
}

// Rows come back in ascending order, which RemoveSelected and AskOptions' rows.front() rely on.
std::vector<int> CDataConversionDlg::SelectedInputRows() const {
    std::vector<int> rows;
    for (int row = 0; row < inputs_->topLevelItemCount(); ++row) {
        if (inputs_->topLevelItem(row)->isSelected()) rows.push_back(row);
    }
    return rows;
}

void CDataConversionDlg::ChooseOutputFolder() {
    const QString chosen = chooseFolder(QStringLiteral("Select Folder"), folder_->text());
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

// --- Conversion ---------------------------------------------------------------------------------

BatchOptions CDataConversionDlg::BaseOptions() const {
    // These are the options before the options dialog runs: naming, geometry, checksum and burst
    // choices come from the window and the environment, and the rest from kept_, the last accepted
    // options dialog.
    BatchOptions options;
    options.naming = {prefix_->text().toStdString(), postfix_->text().toStdString(),
                      folder_->text().toStdString()};
    options.customGeometry = environment_.geometry.customGeometry;
    options.beams = environment_.geometry.beams;
    options.cells = environment_.geometry.cells;
    options.profileInterpolation = kept_.profileInterpolation ? 1 : 0;
    ConversionRequest& r = options.request;
    // The default selection depends only on the switches; AskOptions replaces it when the dialog
    // runs.
    r.selection = DefaultConversionSelection(environment_.switches);
    r.verifyChecksums = checksum_->isChecked();
    r.burstFiles = burstFiles_->isChecked();
    r.includeVelocityTime = kept_.includeVelocityTime;
    r.ignoreTimeDiscrepancies = kept_.ignoreTimeDiscrepancies;
    r.analogScaling = kept_.analogScaling;
    r.delimiter = kept_.delimiter;
    r.production = environment_.production;
    r.shortWaveLines = environment_.shortWaveLines;
    r.command = environment_.command;
    return options;
}

// rows must not be empty. The dialog is set up for the first row's instrument type; only a single
// file gets that file's start and stop, while several files get valid zero dates.
bool CDataConversionDlg::AskOptions(const std::vector<int>& rows, BatchOptions& options) {
    InputEntry& first = entries_[static_cast<std::size_t>(rows.front())];
    const bool single = rows.size() == 1;
    const OleDate zero{0.0, true};
    CCustomConvertDlg dialog(first.type, single ? first.start : zero, single ? first.stop : zero,
                             kept_, environment_.switches, this);
    if (!runOptions(dialog)) return false;
    // kept_ is replaced on acceptance, so the next BaseOptions starts from these choices even if
    // validation later fails.
    kept_ = dialog.Kept();
    // For one file, the chosen span is stored back in the entry, so the next options dialog for
    // that file opens with it, and the span also limits the request; several files are converted
    // whole.
    if (single) {
        first.start = dialog.Start();
        first.stop = dialog.Stop();
        options.request.spanStart = first.start;
        options.request.spanEnd = first.stop;
    }
    const ConversionOptionValues values = dialog.Values();
    options.request.selection = SelectionFromOptions(values, first.type, environment_.switches);
    // The file mark is asked for only for Microla files with the wave spectrum box ticked.
    options.request.includeFileMark =
        first.type == InstrumentType::Microla && values[OptionBox::WaveSpectrum];
    // These repeat BaseOptions' assignments using the kept_ just accepted, because BaseOptions
    // read kept_ before the dialog ran.
    options.profileInterpolation = kept_.profileInterpolation ? 1 : 0;
    options.request.includeVelocityTime = kept_.includeVelocityTime;
    options.request.ignoreTimeDiscrepancies = kept_.ignoreTimeDiscrepancies;
    options.request.analogScaling = kept_.analogScaling;
    options.request.delimiter = kept_.delimiter;
    return true;
}

// Returns true only when a conversion was started. It returns false when a conversion is running,
// nothing is selected, the options dialog is cancelled, the converted list has no room, or
// ValidateBatch rejects the batch.
bool CDataConversionDlg::ConvertSelected() {
    if (Converting()) return false;
    const std::vector<int> rows = SelectedInputRows();
    if (rows.empty()) return false;
    std::vector<std::string> paths;
    for (int row : rows) paths.push_back(entries_[static_cast<std::size_t>(row)].path);
    BatchOptions options = BaseOptions();
    // Files of different types are converted whole with the default outputs.
    if (SameExtension(paths) && !AskOptions(rows, options)) return false;
    // NetCDF is added after the options dialog, so the check box applies whatever the dialog
    // chose.
    if (netcdf_->isChecked()) options.request.selection |= sel::kNetCdf;
    if (options.request.analogScaling) {
        // The request points into environment_, which the dialog owns.
        options.request.analogInput1 = &environment_.analog1;
        options.request.analogInput2 = &environment_.analog2;
    }
    // This is the room left in the converted list: with 2040 results and 10 selected files, only
    // the first 8 are converted. A full list leaves paths empty, and the call returns false with
    // no message.
    const std::size_t room = static_cast<std::size_t>(kMaxEntries) - results_.size();
    if (paths.size() > room) paths.resize(room);
    std::string message;
    if (paths.empty() || !ValidateBatch(paths, options, &message)) {
        if (!message.empty()) showMessage(Shown(message));
        return false;
    }
    // SetConverting(true) comes before Start; EndConversion, on the worker's finished signal,
    // undoes it.
    SetConverting(true);
    // ShowResult is called with each file's result.
    worker_->Start(std::move(paths), std::move(options),
                   [this](const BatchResult& result) { ShowResult(result); });
    return true;
}

void CDataConversionDlg::CancelConversion() { worker_->Stop(); }

bool CDataConversionDlg::Converting() const { return worker_->Running(); }

// While converting, the controls that change the input list or start another run are disabled and
// Cancel is enabled. Each true pushes one override cursor and each false pops one.
void CDataConversionDlg::SetConverting(bool converting) {
    for (QWidget* w : std::initializer_list<QWidget*>{convert_, add_, remove_, selectAll_}) {
        w->setEnabled(!converting);
    }
    cancel_->setEnabled(converting);
    if (converting) {
        progress_->setValue(0);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// Each successful result adds or updates one converted row.
void CDataConversionDlg::ShowResult(const BatchResult& result) {
    if (!result.ok) {
        // A stopped file says nothing: the person asked for it.
        if (!result.cancelled) showMessage(Shown(result.message));
        return;
    }
    // A converted file whose shown name is already listed updates that row, so converting a file
    // again adds no second row; results_ gains an entry only with a new row.
    const QString shown = ShownConvertedName(result.headerPath);
    int row = 0;
    while (row < converted_->topLevelItemCount() &&
           converted_->topLevelItem(row)->text(kOutName) != shown)
        ++row;
    if (row == converted_->topLevelItemCount()) {
        converted_->addTopLevelItem(new QTreeWidgetItem(QStringList{shown}));
        results_.push_back({result.headerPath});
    }
    QTreeWidgetItem* item = converted_->topLevelItem(row);
    const ConversionCounters& c = result.counters;
    const QString none = QStringLiteral("N/A");
    item->setText(kOutStart, c.firstConverted.valid ? TimeText(c.firstConverted.date) : none);
    item->setText(kOutStop, c.lastConverted.valid ? TimeText(c.lastConverted.date) : none);
    item->setText(kOutChecksumErrors, QString::number(c.checksumErrors));
    // The count is also stored as a number under Qt::UserRole beside its text.
    item->setData(kOutChecksumErrors, Qt::UserRole, c.checksumErrors);
    // A file that converted without finding any record also gets a message, after its row is
    // updated.
    if (c.noRecordFound) showMessage(Shown(result.input + kNoRecordsMessage));
}

void CDataConversionDlg::EndConversion() {
    SetConverting(false);
    const int count = converted_->topLevelItemCount();
    // The last row is selected and takes focus, and View file is enabled and refilled for it.
    if (count > 0) {
        converted_->clearSelection();
        converted_->topLevelItem(count - 1)->setSelected(true);
        converted_->setFocus();
        viewFile_->setEnabled(true);
        FillViewList();
    }
    for (int column : {kOutName, kOutStart, kOutStop}) converted_->resizeColumnToContents(column);
    // conversionFinished is emitted even when nothing was converted.
    emit conversionFinished();
}

// Header paths, in the order of the converted list.
std::vector<std::string> CDataConversionDlg::ConvertedHeaders() const {
    std::vector<std::string> headers;
    for (const ConvertedEntry& entry : results_) headers.push_back(entry.headerPath);
    return headers;
}

// --- Viewing the results ------------------------------------------------------------------------

void CDataConversionDlg::FillViewList() {
    viewFile_->clear();
    const QList<QTreeWidgetItem*> selected = converted_->selectedItems();
    if (selected.isEmpty()) return;
    // Only the first selected row decides which outputs the list offers.
    const int row = converted_->indexOfTopLevelItem(selected.front());
    for (const std::string& label :
         AvailableViewLabels(results_[static_cast<std::size_t>(row)].headerPath)) {
        viewFile_->addItem(QString::fromStdString(label));
    }
    // The first label is preselected, so View file acts on it straight away.
    viewFile_->setCurrentIndex(0);
}

// Reached by a double-click on a converted row or by a choice in View file.
void CDataConversionDlg::ViewFiles() {
    const QList<QTreeWidgetItem*> selected = converted_->selectedItems();
    if (selected.isEmpty()) {
        // Nothing chosen: the output folder itself.
        if (!folder_->text().isEmpty()) openFile(folder_->text());
        return;
    }
    // The label names a kind of output; an empty extension means nothing is opened.
    const std::string extension = ExtensionOfLabel(viewFile_->currentText().toStdString());
    if (extension.empty()) return;
    // Every selected row contributes all its outputs of that kind; the set keeps a path shared by
    // several rows from opening twice.
    std::set<std::string> opened;
    for (QTreeWidgetItem* item : selected) {
        const int row = converted_->indexOfTopLevelItem(item);
        for (const std::string& path :
             OutputsOfKind(results_[static_cast<std::size_t>(row)].headerPath, extension)) {
            if (opened.insert(path).second) openFile(QString::fromStdString(path));
        }
    }
}

// Both lists are renamed from their parallel vectors, so the check box changes only the text,
// never the stored paths.
void CDataConversionDlg::ShowPathnames() {
    for (int row = 0; row < inputs_->topLevelItemCount(); ++row) {
        inputs_->topLevelItem(row)->setText(
            kInName, ShownInputName(entries_[static_cast<std::size_t>(row)].path));
    }
    for (int row = 0; row < converted_->topLevelItemCount(); ++row) {
        converted_->topLevelItem(row)->setText(
            kOutName, ShownConvertedName(results_[static_cast<std::size_t>(row)].headerPath));
    }
    inputs_->resizeColumnToContents(kInName);
    converted_->resizeColumnToContents(kOutName);
}

QString CDataConversionDlg::ShownInputName(const std::string& path) const {
    return QString::fromStdString(showPaths_->isChecked() ? path : FileName(path));
}

QString CDataConversionDlg::ShownConvertedName(const std::string& headerPath) const {
    QString shown =
        QString::fromStdString(showPaths_->isChecked() ? headerPath : FileName(headerPath));
    // The .hdr suffix is dropped from the shown name, so run1.hdr shows as run1.
    if (shown.endsWith(QStringLiteral(".hdr"))) shown.chop(4);
    return shown;
}

}  // namespace hydrel::ui
