// File > Open Data File...: a recorded data file opens as its quick-look page, drawn off the
// window thread; a damaged file or a broken NetCDF file gives a message and no page; the page is
// saved as a PNG file.

#include "ui/data_plot_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/data_file_writer.h"
#include "ui/command_ids.h"
#include "ui/main_frame.h"

namespace hydrel::ui {
namespace {

namespace fs = std::filesystem;

// Long enough for a slow shared machine to read a small file; it only keeps a broken build
// from hanging the run.
constexpr int kGiveUpMs = 120000;

class DataPlotWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("hydrel-ui-plot-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    QString Path(const std::string& name) const {
        return QString::fromStdString((dir_ / name).string());
    }
    QString WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name).toStdString(), std::ios::binary) << bytes;
        return Path(name);
    }

    // Loads `path` and waits until the window says how it went.
    static bool LoadAndWait(CDataPlotWindow& window, const QString& path) {
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&window, &CDataPlotWindow::finished, &loop, [&](bool result) {
            ok = result;
            loop.quit();
        });
        QTimer::singleShot(kGiveUpMs, &loop, &QEventLoop::quit);
        window.Load(path);
        EXPECT_TRUE(window.Busy());
        loop.exec();
        EXPECT_FALSE(window.Busy());
        return ok;
    }

    // The text of the message box the window opened over `owner`, or empty.
    static QString MessageOver(QWidget& owner) {
        auto* box = owner.findChild<QMessageBox*>(QStringLiteral("DataPlotError"));
        return box != nullptr ? box->text() : QString();
    }

    fs::path dir_;
};

// True when the image holds more than one colour: something was drawn on the white page.
bool HasDrawing(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first) return true;
        }
    }
    return false;
}

TEST_F(DataPlotWindowTest, RecordedFileOpensAsItsPageWithTheProblemsNamed) {
    sim::DataFileOptions options;
    options.records = 600;
    options.damage = {sim::Damage::Checksum, sim::Damage::TimeJump};
    std::string error;
    ASSERT_TRUE(sim::WriteDataFile(Path("damaged.hyq").toStdString(), options, &error)) << error;
    QWidget owner;
    CDataPlotWindow window(&owner);
    ASSERT_TRUE(LoadAndWait(window, Path("damaged.hyq")));
    ASSERT_FALSE(window.Page().isNull());
    EXPECT_GE(window.Page().width(), 1000);
    EXPECT_TRUE(HasDrawing(window.Page()));
    EXPECT_TRUE(window.ProblemsText().startsWith(QStringLiteral("Problems:")))
        << window.ProblemsText().toStdString();
    EXPECT_TRUE(window.ProblemsText().contains(QStringLiteral("failed their checksum")));
    EXPECT_TRUE(MessageOver(owner).isEmpty());
}

TEST_F(DataPlotWindowTest, BadFilesGiveAMessageAndNoPage) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"garbage.hyq", std::string(5000, '\x5a')},
        {"empty.hyq", std::string()},
        {"broken.nc", std::string("CDF\x01 not really a NetCDF file", 30)},
        {"missing.nc", std::string()},  // not written at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            std::string(c.name) == "missing.nc" ? Path(c.name) : WriteBytes(c.name, c.bytes);
        QWidget owner;
        CDataPlotWindow window(&owner);
        EXPECT_FALSE(LoadAndWait(window, path));
        EXPECT_TRUE(window.Page().isNull());
        const QString message = MessageOver(owner);
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.name))) << message.toStdString();
    }
}

TEST_F(DataPlotWindowTest, PageIsSavedAsAPngFile) {
    sim::DataFileOptions options;
    options.records = 200;
    std::string error;
    ASSERT_TRUE(sim::WriteDataFile(Path("small.hyq").toStdString(), options, &error)) << error;
    QWidget owner;
    CDataPlotWindow window(&owner);
    ASSERT_TRUE(LoadAndWait(window, Path("small.hyq")));
    ASSERT_TRUE(window.SaveAs(Path("small.png")));
    QImageReader reader(Path("small.png"));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), window.Page().size());
    // A folder where the file should go: a message, nothing written.
    fs::create_directories(dir_ / "taken.png");
    EXPECT_FALSE(window.SaveAs(Path("taken.png")));
    EXPECT_TRUE(MessageOver(owner).contains(QStringLiteral("taken.png")));
}

TEST(DataPlotMenu, FileMenuOffersOpenDataFile) {
    CMainFrame frame({}, {});
    const QAction* action = frame.Action(cmd::kFileOpenData);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Open &Data File..."));
    EXPECT_TRUE(action->isEnabled());
}

}  // namespace
}  // namespace hydrel::ui
