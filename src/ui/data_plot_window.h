#pragma once
// File > Open Data File...: the quick-look page of a recorded data file or of its NetCDF file
// in a window of its own, the same page hydrel-cli plot draws. Reading a long deployment takes
// a while (a recorded file is converted first), so the file is read and the page drawn on a
// worker thread while the window shows that it is busy; the window thread never waits for it.

#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace hydrel::ui {

class PageCanvas;

// What the worker hands back: the page, or why there is none.
struct DataPlotResult {
    bool ok = false;
    QImage page;
    QString problems;  // the page's problems line
    QString error;     // the reason, lines separated by "\n"
};

class CDataPlotWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CDataPlotWindow(QWidget* parent = nullptr);
    ~CDataPlotWindow() override;

    // Reads and draws `path` off the window thread. A bad file is reported in a message box
    // over the window's parent and the window closes.
    void Load(const QString& path);

    // From Load until the page or the message is shown.
    bool Busy() const { return busy_; }
    const QImage& Page() const { return page_; }
    QString ProblemsText() const;
    // Writes the page as a PNG file under a temporary name renamed at the end. False after a
    // message box that names the file.
    bool SaveAs(const QString& path);

signals:
    // The page is shown (true) or the file could not be read (false, after the message).
    void finished(bool ok);

private:
    void OnLoaded();
    void OnSaveAs();
    void SetBusy(bool busy);
    void ShowError(const QString& text);

    QString path_;
    bool busy_ = false;
    QImage page_;
    QFutureWatcher<DataPlotResult> watcher_;
    QLabel* problems_;
    QProgressBar* progress_;
    QScrollArea* scroll_;
    PageCanvas* canvas_;
    QCheckBox* fit_;
    QPushButton* saveAs_;
};

// Asks for a data file (.hyq and the family's other recorded files, or .nc) and opens its page
// in a new window, which deletes itself when closed. Returns that window, or null when the
// person chose no file.
CDataPlotWindow* OpenDataFile(QWidget* parent);

// Opens `path` in a new quick-look window (deleted when closed).
CDataPlotWindow* OpenDataFileWindow(QWidget* parent, const QString& path);

}  // namespace hydrel::ui
