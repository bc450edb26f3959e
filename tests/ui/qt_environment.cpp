// The Qt application every window test needs, created once for the whole run the way the
// program creates it, under a language whose decimal separator is a comma (when this computer
// can build one), so that the tests see what a user in such a locale sees.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "ui/application.h"
#include "ui_test_support.h"

extern char** environ;

namespace hydrel::ui::test {

namespace {

bool commaLocale = false;

// Builds the German locale into `folder` with the C library's own tool; false when the tool or
// the locale sources are missing.
bool BuildCommaLocale(const QString& folder) {
    const QByteArray target = (folder + QStringLiteral("/de_DE.UTF-8")).toLocal8Bit();
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.constData(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1;  // 1: warnings only
}

// The comma locale, built once per user and kept for later runs: building takes seconds and
// every test runs in a process of its own. Built aside and renamed into place, so that tests
// running side by side never see half a locale.
QString CommaLocaleFolder() {
    const QString folder =
        QDir::tempPath() + QStringLiteral("/hydrel-ui-tests-locale-%1").arg(getuid());
    if (QFileInfo::exists(folder + QStringLiteral("/de_DE.UTF-8/LC_NUMERIC"))) return folder;
    QTemporaryDir aside(folder + QStringLiteral("-XXXXXX"));
    if (!aside.isValid() || !BuildCommaLocale(aside.path())) return {};
    if (QDir().rename(aside.path(), folder)) {
        aside.setAutoRemove(false);
        return folder;
    }
    // Another test process put its copy in place first.
    return QFileInfo::exists(folder + QStringLiteral("/de_DE.UTF-8/LC_NUMERIC")) ? folder
                                                                                 : QString();
}

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings written by the tests stay in a folder of their own.
        qputenv("XDG_CONFIG_HOME", settingsFolder_.path().toLocal8Bit());
        const QString localeFolder = CommaLocaleFolder();
        if (!localeFolder.isEmpty()) {
            qputenv("LOCPATH", localeFolder.toLocal8Bit());
            qputenv("LC_ALL", "de_DE.UTF-8");
            commaLocale = true;
        }
        static int argc = 1;
        static char name[] = "hydrel_ui_tests";
        static char* argv[] = {name, nullptr};
        application_ = CreateApplication(argc, argv);
    }
    void TearDown() override { application_.reset(); }

private:
    QTemporaryDir settingsFolder_;
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

bool RunningUnderCommaLocale() { return commaLocale; }

}  // namespace hydrel::ui::test
