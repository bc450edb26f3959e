#pragma once
// "Data Conversion": the list of data files to convert (with their first and last record
// time, size and deployment comment), the merge of a memory card logger's files, the conversion
// of the selected files on a worker thread with progress and Cancel, the list of the results
// with their checksum errors, and the outputs opened by the desktop. The conversion itself is
// the batch conversion of the files library.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/deploy_doc.h"
#include "config/analog_input.h"
#include "data/system_time.h"
#include "files/batch_conversion.h"
#include "files/conversion_options.h"
#include "files/data_file_info.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace hydrel::ui {

class CCustomConvertDlg;
class ConversionWorker;

// What the conversion takes from the document and the program's command line.
struct ConversionEnvironment {
    ConversionSwitches switches;      // wp, x
    ReaderGeometrySwitches geometry;  // dvl, b4
    bool production = false;          // prod
    bool shortWaveLines = false;      // qw208
    CAnalogInput analog1;             // the document's analog input definitions
    CAnalogInput analog2;
    std::string command = "hydrel";  // names the program in the self-describing outputs
};

// The document's analog input definitions and the program's service switches.
ConversionEnvironment ConversionEnvironmentOf(const app::CDeployDoc& document);

class CDataConversionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDataConversionDlg(ConversionEnvironment environment, QWidget* parent = nullptr);
    ~CDataConversionDlg() override;

    // The file dialog's choice: each path is added (a logger's .nrc merged first).
    void AddPaths(const QStringList& paths);
    // Selects exactly the input entries `rows`.
    void SelectInputs(const std::vector<int>& rows);
    // Converts the selected input entries; false when nothing was started.
    bool ConvertSelected();
    void CancelConversion();
    bool Converting() const;

    QTreeWidget* InputList() const { return inputs_; }
    QTreeWidget* ConvertedList() const { return converted_; }
    QComboBox* ViewFileBox() const { return viewFile_; }
    QCheckBox* ChecksumBox() const { return checksum_; }
    QCheckBox* BurstFilesBox() const { return burstFiles_; }
    QCheckBox* ShowPathnamesBox() const { return showPaths_; }
    QCheckBox* NetCdfBox() const { return netcdf_; }
    QLineEdit* PrefixEdit() const { return prefix_; }
    QLineEdit* PostfixEdit() const { return postfix_; }
    QLineEdit* FolderEdit() const { return folder_; }
    QPushButton* ConvertButton() const { return convert_; }
    QPushButton* CancelButton() const { return cancel_; }
    QProgressBar* Progress() const { return progress_; }
    ConversionWorker& Worker() const { return *worker_; }
    // The header path of each converted entry, in list order.
    std::vector<std::string> ConvertedHeaders() const;

    // How the dialog meets the person; tests replace them.
    std::function<bool(CCustomConvertDlg&)> runOptions;
    std::function<void(const QString& text)> showMessage;
    std::function<void(const QString& path)> openFile;
    std::function<QString(const QString& title, const QString& start)> chooseFolder;

signals:
    // A conversion action has ended (completed, failed or cancelled).
    void conversionFinished();

protected:
    void reject() override;

private:
    struct InputEntry {
        std::string path;
        OleDate start;
        OleDate stop;
        InstrumentType type = InstrumentType::Hydrel;
    };
    struct ConvertedEntry {
        std::string headerPath;
    };

    void BuildLayout();
    void ConnectEvents();
    void AddFiles();
    void AddPath(std::string path);
    std::string MergeCard(const std::string& path);
    bool ReadFileInfo(int row, const std::string& path);
    void RemoveSelected();
    void SelectAll();
    void ChooseOutputFolder();
    std::vector<int> SelectedInputRows() const;
    bool AskOptions(const std::vector<int>& rows, BatchOptions& options);
    BatchOptions BaseOptions() const;
    void ShowResult(const BatchResult& result);
    void EndConversion();
    void FillViewList();
    void ViewFiles();
    void ShowPathnames();
    QString ShownInputName(const std::string& path) const;
    QString ShownConvertedName(const std::string& headerPath) const;
    void SetConverting(bool converting);

    ConversionEnvironment environment_;
    KeptConversionOptions kept_;
    std::vector<InputEntry> entries_;
    std::vector<ConvertedEntry> results_;

    QTreeWidget* inputs_ = nullptr;
    QTreeWidget* converted_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* preview_ = nullptr;
    QCheckBox* checksum_ = nullptr;
    QCheckBox* burstFiles_ = nullptr;
    QCheckBox* showPaths_ = nullptr;
    QCheckBox* netcdf_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QLineEdit* postfix_ = nullptr;
    QPushButton* convert_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QComboBox* viewFile_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* done_ = nullptr;
    QProgressBar* progress_ = nullptr;
    // Last: it stops and joins its thread before anything the thread reads goes.
    std::unique_ptr<ConversionWorker> worker_;
};

}  // namespace hydrel::ui
