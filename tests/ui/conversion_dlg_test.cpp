// The conversion dialog driven as a person would: files added, selected and converted on the
// dialog's worker thread, against the batch conversion of the files library.

#include "ui/conversion_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QLineEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "files/conversion_request.h"
#include "sim/data_file_writer.h"
#include "ui/conversion_worker.h"
#include "ui/custom_convert_dlg.h"

namespace hydrel::ui {
namespace {

namespace fs = std::filesystem;
namespace sel = output_selection;
using B = OptionBox;

// Writes a simulated data file of `records` records into `dir` and returns its path. The seed
// makes files of the same length differ, and diagnostics are placed among the records according to
// the two diagnostics settings.
std::string WriteDataFile(const QTemporaryDir& dir, const std::string& name, std::size_t records,
                          std::uint64_t seed) {
    sim::DataFileOptions options;
    options.records = records;
    options.seed = seed;
    options.diagnosticsEvery = 50;
    options.diagnosticsCount = 5;
    const std::vector<std::uint8_t> bytes = sim::BuildDataFile(options);
    const std::string path = (fs::path(dir.path().toStdString()) / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Every file of `folder` with its bytes.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
    // The map is ordered by file name, so two folders compare equal whatever order the directory
    // listing returns. Subfolders are not entered.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        contents[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return contents;
}

// Replaces the dialog's message boxes and its options window with recorders, so nothing modal
// blocks a test. runOptions always answers as if the person pressed OK, after applying editOptions
// when a test sets it.
struct DialogFixture : ::testing::Test {
    DialogFixture() : dialog(ConversionEnvironment{}) {
        dialog.showMessage = [this](const QString& text) { messages << text; };
        dialog.runOptions = [this](CCustomConvertDlg& options) {
            optionsShown = true;
            if (editOptions) editOptions(options);
            return true;
        };
    }
    // The finish signal is connected before ConvertSelected, so a conversion that ends at once is
    // still caught. The result is false when the dialog refuses to start or when the guard timer
    // ends the loop first.
    bool ConvertAndWait() {
        QEventLoop loop;
        bool finished = false;
        QObject::connect(&dialog, &CDataConversionDlg::conversionFinished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        if (!dialog.ConvertSelected()) return false;
        // A guard against a run that never ends; it is no measure of speed.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        return finished;
    }

    QTemporaryDir in;
    QTemporaryDir out;
    CDataConversionDlg dialog;
    QStringList messages;
    bool optionsShown = false;
    std::function<void(CCustomConvertDlg&)> editOptions;
};

TEST_F(DialogFixture, ListsEachFileOnceWithItsTimesSizeAndType) {
    const std::string a = WriteDataFile(in, "DEP01.hyq", 120, 1);
    // The same path given twice must produce one list entry. Column 0 holds the name, column 1 the
    // start time and column 3 the size in bytes, which must match the file on disk.
    dialog.AddPaths({QString::fromStdString(a), QString::fromStdString(a)});
    ASSERT_EQ(dialog.InputList()->topLevelItemCount(), 1);
    const QTreeWidgetItem* item = dialog.InputList()->topLevelItem(0);
    EXPECT_EQ(item->text(0), "DEP01.hyq");
    EXPECT_TRUE(item->text(1).contains("12:00:00")) << item->text(1).toStdString();
    EXPECT_EQ(item->text(3).toULongLong(), fs::file_size(a));
    EXPECT_EQ(dialog.FolderEdit()->text(), in.path());

    // A missing path is reported through showMessage, and the text ends with the reason.
    dialog.AddPaths({in.filePath("missing.hyq")});
    ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
    EXPECT_TRUE(messages.front().endsWith("File not found or invalid file type."));
}

TEST_F(DialogFixture, OptionsDialogFollowsTheTypeTable) {
    // The two times are passed as a value with a validity flag.
    CCustomConvertDlg hydrel(InstrumentType::Hydrel, {45000.5, true}, {45001.5, true}, {}, {});
    // Disabled but kept: a Hydrel conversion keeps Amplitude and Sensors.
    EXPECT_FALSE(hydrel.Box(B::Amplitude)->isEnabled());
    EXPECT_TRUE(hydrel.Box(B::Amplitude)->isChecked());
    EXPECT_FALSE(hydrel.Box(B::Wave)->isChecked());
    EXPECT_TRUE(hydrel.Box(B::Ihmt)->isHidden());
    EXPECT_TRUE(hydrel.FromEdit()->isEnabled());
    // Amplitude and Sensors appear in the selection because their boxes stay checked even though
    // disabled, while the unchecked Wave stays out.
    EXPECT_EQ(SelectionFromOptions(hydrel.Values(), InstrumentType::Hydrel, {}),
              sel::kSystemState | sel::kHeader | sel::kVelocity | sel::kAmplitude | sel::kSensors |
                  sel::kDiagnostics);

    // The same boxes are relabelled for this type, and the span edits give way to the all-data
    // text with no valid start.
    CCustomConvertDlg lab(InstrumentType::Microla, {45000.5, true}, {45001.5, true}, {}, {});
    EXPECT_EQ(lab.Box(B::Ihmt)->text(), "&NDV");
    EXPECT_EQ(lab.Box(B::WaveSpectrum)->text(), "Include file mark");
    EXPECT_TRUE(lab.Box(B::WaveSpectrum)->isEnabled());
    EXPECT_FALSE(lab.FromEdit()->isEnabled());
    EXPECT_TRUE(lab.ToEdit()->isHidden());
    EXPECT_FALSE(lab.AllDataText()->isHidden());
    EXPECT_FALSE(lab.Start().valid);

    // Several files: both span edits stand at the zero date, disabled.
    CCustomConvertDlg several(InstrumentType::Cirrova, {0.0, true}, {0.0, true}, {}, {});
    EXPECT_FALSE(several.FromEdit()->isEnabled());
    EXPECT_FALSE(several.ToEdit()->isEnabled());
    EXPECT_TRUE(several.Box(B::ProfileInterpolation)->isChecked());
}

// Two files converted through the dialog give byte for byte what the batch conversion that
// 'hydrel-cli convert' runs gives with the same options.
TEST_F(DialogFixture, TwoFilesConvertLikeTheCommandLine) {
    const std::string a = WriteDataFile(in, "DEP01.hyq", 300, 1);
    const std::string b = WriteDataFile(in, "DEP02.hyq", 200, 2);
    dialog.AddPaths({QString::fromStdString(a), QString::fromStdString(b)});
    dialog.FolderEdit()->setText(out.path());
    dialog.PrefixEdit()->setText("A_");
    dialog.PostfixEdit()->setText("_x");
    dialog.NetCdfBox()->setChecked(true);
    editOptions = [](CCustomConvertDlg& options) {
        EXPECT_FALSE(options.FromEdit()->isEnabled());  // two files: all data
        options.Box(B::Amplitude)->setChecked(false);
    };
    // With two files selected the options dialog shows whole-file conversion. Unchecking Amplitude
    // is why the library run below leaves out sel::kAmplitude.
    dialog.SelectInputs({0, 1});
    ASSERT_TRUE(ConvertAndWait());
    EXPECT_TRUE(optionsShown);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    const fs::path outFolder(out.path().toStdString());
    EXPECT_EQ(dialog.ConvertedHeaders(),
              (std::vector<std::string>{(outFolder / "A_DEP01_x.hdr").string(),
                                        (outFolder / "A_DEP02_x.hdr").string()}));
    ASSERT_EQ(dialog.ConvertedList()->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.ConvertedList()->topLevelItem(1)->text(0), "A_DEP02_x");
    // Converted entries are named prefix plus input stem plus postfix, A_ + DEP02 + _x, and are
    // listed in input order.
    EXPECT_EQ(dialog.ConvertedList()->topLevelItem(1)->text(3), "0");
    EXPECT_EQ(dialog.Progress()->value(), 100);
    EXPECT_TRUE(fs::exists(outFolder / "A_DEP01_x.nc"));
    EXPECT_TRUE(dialog.ViewFileBox()->isEnabled());
    EXPECT_EQ(dialog.ViewFileBox()->itemText(0), "Header (.hdr)");

    // The same run as: convert --select header,velocity,sensors,diagnostics,state --netcdf
    //   --prefix A_ --postfix _x -o OUT DEP01.hyq DEP02.hyq
    const std::map<std::string, std::string> fromDialog = FolderContents(outFolder);
    // The library writes into the same folder, over the dialog's files. Reading the folder again
    // afterwards and finding the same number of files shows neither run made a file the other did
    // not.
    BatchOptions options;
    options.naming = {"A_", "_x", outFolder.string()};
    options.request.selection = sel::kHeader | sel::kVelocity | sel::kSensors | sel::kDiagnostics |
                                sel::kSystemState | sel::kNetCdf;
    // Profile interpolation is set to 0 here to match the dialog's options for this run.
    options.profileInterpolation = 0;
    for (const BatchResult& r : ConvertBatch({a, b}, options)) ASSERT_TRUE(r.ok) << r.message;
    const std::map<std::string, std::string> fromLibrary = FolderContents(outFolder);
    ASSERT_EQ(fromDialog.size(), fromLibrary.size());
    for (const auto& [name, bytes] : fromLibrary) {
        // The NetCDF history names the program and the moment: its data are compared by the
        // NetCDF tests.
        if (name.ends_with(".nc")) continue;
        ASSERT_TRUE(fromDialog.count(name)) << name;
        EXPECT_EQ(fromDialog.at(name), bytes) << name;
    }
}

TEST_F(DialogFixture, FilesOfDifferentTypesConvertWholeWithoutOptions) {
    const std::string a = WriteDataFile(in, "DEP01.hyq", 60, 1);
    // A .hyq and a .prf file differ in type, so the dialog converts both whole and skips the
    // options window. optionsShown stays false, and the output still appears under the first
    // input's stem.
    const std::string b = WriteDataFile(in, "DEP01B.prf", 60, 2);
    dialog.AddPaths({QString::fromStdString(a), QString::fromStdString(b)});
    dialog.FolderEdit()->setText(out.path());
    dialog.SelectInputs({0, 1});
    ASSERT_TRUE(ConvertAndWait());
    EXPECT_FALSE(optionsShown);
    EXPECT_TRUE(fs::exists(fs::path(out.path().toStdString()) / "DEP01.dat"));
}

TEST_F(DialogFixture, ReversedSpanStopsBeforeAnythingIsConverted) {
    const std::string a = WriteDataFile(in, "DEP01.hyq", 60, 1);
    dialog.AddPaths({QString::fromStdString(a)});
    dialog.FolderEdit()->setText(out.path());
    editOptions = [](CCustomConvertDlg& options) {
        // From is set 60 s after To. ConvertSelected must refuse before starting the worker, show
        // one message and leave the output folder empty.
        options.FromEdit()->setDateTime(options.ToEdit()->dateTime().addSecs(60));
    };
    EXPECT_FALSE(dialog.ConvertSelected());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(),
              "Invalid time span.\nPlease ensure 'To time' is greater than 'From time'.");
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

// Cancel while a file is being converted: neither a final output nor a temporary one stays.
TEST_F(DialogFixture, CancelLeavesNoOutput) {
    // 4000 records a file make the conversion long enough for it to be cancelled partway through.
    const std::string a = WriteDataFile(in, "BIG1.hyq", 4000, 1);
    const std::string b = WriteDataFile(in, "BIG2.hyq", 4000, 2);
    dialog.AddPaths({QString::fromStdString(a), QString::fromStdString(b)});
    dialog.FolderEdit()->setText(out.path());
    dialog.SelectInputs({0, 1});
    // The first progress report, on the conversion's own thread, presses Cancel: the stop
    // then comes while the first file is half read.
    QObject::connect(
        &dialog.Worker(), &ConversionWorker::progressed, &dialog,
        [this] { dialog.CancelConversion(); }, Qt::DirectConnection);
    // conversionFinished still arrives after a cancel, so the wait returns true. Success here
    // means no message, no converted entry and an empty output folder, temporary files included.
    ASSERT_TRUE(ConvertAndWait());
    EXPECT_FALSE(dialog.Converting());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(dialog.ConvertedList()->topLevelItemCount(), 0);
    EXPECT_TRUE(QDir(out.path()).isEmpty()) << QDir(out.path()).entryList().join(",").toStdString();
}

}  // namespace
}  // namespace hydrel::ui
