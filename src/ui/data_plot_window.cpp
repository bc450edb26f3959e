/*
 * Shows one data file's quick-look page in a window of its own. Load hands the path to ReadAndDraw
 * on a pool thread through QtConcurrent. The watcher's finished signal brings the DataPlotResult
 * back to OnLoaded on the window thread. OnLoaded either keeps the page in page_, which PageCanvas
 * paints through a pointer, or shows the error, emits finished(false) and closes the window.
 * SetBusy ties the progress bar, the cursor and the Save As button to busy_. OpenDataFile and
 * OpenDataFileWindow create windows that delete themselves when closed, and start the load only
 * after the window is shown.
 */
#include "ui/data_plot_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <string>

#include "files/ts_file_type.h"
#include "plot/deployment_series.h"
#include "plot/quick_look_page.h"

namespace hydrel::ui {

// The page at its own size inside the scroll area, or scaled down to the area's size with its
// proportions kept.
class PageCanvas final : public QWidget {
public:
    explicit PageCanvas(QWidget* parent) : QWidget(parent) {}

    // The canvas only borrows the image, and its owner keeps it alive; the window passes its own
    // page_. updateGeometry lets the scroll area pick up the new size hint.
    void SetPage(const QImage* page) {
        page_ = page;
        updateGeometry();
        update();
    }
    // With no page the hint is an invalid size, so an unfitted canvas has nothing to take its size
    // from.
    QSize sizeHint() const override { return page_ != nullptr ? page_->size() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (page_ == nullptr || page_->isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The page is scaled to fit with its proportions kept, centred across and anchored at the
        // top. For example, a 1000x1400 page in an 800x800 canvas is drawn at 571x800 with its
        // corner at x = 114.
        const QSize scaled = page_->size().scaled(size(), Qt::KeepAspectRatio);
        const QPoint corner((width() - scaled.width()) / 2, 0);
        painter.drawImage(QRect(corner, scaled), *page_);
    }

private:
    const QImage* page_ = nullptr;
};

namespace {

// Every carriage return becomes a newline, so the message box and the label break the reason into
// lines.
QString LinesOf(const std::string& reason) {
    // The files layer separates the lines of a message with "\r".
    return QString::fromStdString(reason).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Runs on a pool thread, so it touches no widget and returns everything by value. A failed read
// gives ok false with the reader's reason. An empty pixel buffer is reported as a lack of memory.
DataPlotResult ReadAndDraw(const QString& path) {
    DataPlotResult result;
    plot::DeploymentSeries series;
    std::string reason;
    // The plot library takes the netCDF library's process-wide lock around its reads, and the
    // conversion of a recorded file around its writes.
    if (!plot::ReadDeploymentFile(path.toStdString(), series, &reason)) {
        result.error = LinesOf(reason);
        return result;
    }
    const plot::QuickLookImage image =
        plot::RenderQuickLookPage(series, QFileInfo(path).fileName().toStdString());
    if (image.pixels.empty()) {
        result.error = path + QStringLiteral("\nThere is not enough memory to draw the page.");
        return result;
    }
    // A deep copy: the image outlives the buffer it was drawn into.
    result.page =
        QImage(image.pixels.data(), image.width, image.height, image.stride, QImage::Format_RGB32)
            .copy();
    // The problems text comes from the series, not the image; OnLoaded chooses its style by its
    // first word.
    result.problems = QString::fromStdString(plot::ProblemsText(series));
    result.ok = true;
    return result;
}

// If the extension list held only ".hyq", the first entry would read "Data files (*.hyq *.nc)".
// arg fills both %1 places with the same pattern list.
QString DataFileFilter() {
    QStringList patterns;
    for (const std::string_view extension : DataFileExtensions()) {
        patterns << QLatin1Char('*') + QString::fromLatin1(extension.data(), static_cast<qsizetype>(
                                                                                 extension.size()));
    }
    return QStringLiteral(
               "Data files (%1 *.nc);;Recorded data files (%1);;NetCDF files (*.nc);;"
               "All files (*)")
        .arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

// The canvas is created as a child of the scroll area and then set as its widget.
CDataPlotWindow::CDataPlotWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      problems_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      scroll_(new QScrollArea(this)),
      canvas_(new PageCanvas(scroll_)),
      fit_(new QCheckBox(QStringLiteral("&Fit to window"), this)),
      saveAs_(new QPushButton(QStringLiteral("&Save As PNG..."), this)) {
    setObjectName(QStringLiteral("CDataPlotWindow"));
    setWindowTitle(QStringLiteral("Quick look"));
    problems_->setWordWrap(true);
    problems_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_->setRange(0, 0);  // busy: no share to show while one file is read
    progress_->setTextVisible(false);
    progress_->hide();
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignCenter);
    fit_->setChecked(true);
    saveAs_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fit_);
    buttons->addStretch();
    buttons->addWidget(saveAs_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(problems_);
    layout->addWidget(progress_);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);

    // In fit mode the scroll area sizes the canvas to its viewport and paintEvent scales the page.
    // Otherwise the canvas takes the page's own size and the area scrolls.
    const auto applyFit = [this](bool fit) {
        scroll_->setWidgetResizable(fit);
        if (!fit) canvas_->resize(canvas_->sizeHint());
    };
    // Applied by hand because setChecked(true) ran before the connect, so its toggled signal never
    // reached this lambda.
    applyFit(true);
    connect(fit_, &QCheckBox::toggled, this, applyFit);
    connect(saveAs_, &QPushButton::clicked, this, &CDataPlotWindow::OnSaveAs);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(&watcher_, &QFutureWatcher<DataPlotResult>::finished, this, &CDataPlotWindow::OnLoaded);
    resize(900, 1000);
}

CDataPlotWindow::~CDataPlotWindow() {
    // A read still running finishes on its own thread; its result is dropped.
    watcher_.disconnect(this);
}

// Setting a new future makes the watcher follow only this read. The previous page stays in page_
// until OnLoaded replaces it.
void CDataPlotWindow::Load(const QString& path) {
    path_ = path;
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Quick look"));
    problems_->setText(QStringLiteral("Reading %1 ...").arg(QFileInfo(path).fileName()));
    SetBusy(true);
    watcher_.setFuture(QtConcurrent::run(ReadAndDraw, path));
}

// Save As is offered only when the window is idle and holds a page. A failed load nulls page_, so
// the button stays disabled.
void CDataPlotWindow::SetBusy(bool busy) {
    busy_ = busy;
    progress_->setVisible(busy);
    saveAs_->setEnabled(!busy && !page_.isNull());
    if (busy) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

// result() is ready here because finished has fired. On failure the page is dropped and the canvas
// pointer cleared before the message. close() then deletes a window opened with WA_DeleteOnClose.
void CDataPlotWindow::OnLoaded() {
    const DataPlotResult result = watcher_.result();
    if (!result.ok) {
        page_ = QImage();
        canvas_->SetPage(nullptr);
        SetBusy(false);
        problems_->setText(result.error);
        ShowError(result.error);
        emit finished(false);
        close();
        return;
    }
    page_ = result.page;
    canvas_->SetPage(&page_);
    // With fit off the scroll area does not resize the canvas, so the canvas takes the new page's
    // size here.
    if (!fit_->isChecked()) canvas_->resize(canvas_->sizeHint());
    problems_->setText(result.problems);
    // Only a problems line that starts with "Problems" is shown in bold red. Any other text, an
    // empty one included, uses the default style.
    const bool clean = !result.problems.startsWith(QLatin1String("Problems"));
    problems_->setStyleSheet(clean ? QString()
                                   : QStringLiteral("color: #c01818; font-weight: bold"));
    SetBusy(false);
    emit finished(true);
}

QString CDataPlotWindow::ProblemsText() const { return problems_->text(); }

void CDataPlotWindow::ShowError(const QString& text) {
    // Over the main window when there is one: this window closes after a failed read.
    QWidget* owner = parentWidget() != nullptr ? parentWidget() : this;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quick look"), text,
                                QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("DataPlotError"));
    // open() returns at once and the box deletes itself when closed, so a caller can go on, for
    // example to close the window.
    box->open();
}

// The checks run in order: a null page fails before the file is opened. Any failed step skips
// commit, and QSaveFile discards an uncommitted write, leaving an existing file at the path
// unchanged.
bool CDataPlotWindow::SaveAs(const QString& path) {
    QSaveFile file(path);
    if (page_.isNull() || !file.open(QIODevice::WriteOnly) || !page_.save(&file, "PNG") ||
        !file.commit()) {
        ShowError(path + QStringLiteral("\nUnable to write file."));
        return false;
    }
    return true;
}

// Suggests the data file's folder and name with .png. For example, /data/dep1.hyq gives
// /data/dep1.png. completeBaseName keeps inner dots, so a.b.nc gives a.b.png.
void CDataPlotWindow::OnSaveAs() {
    const QString suggested = QFileInfo(path_).dir().filePath(QFileInfo(path_).completeBaseName() +
                                                              QStringLiteral(".png"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save As PNG"),
                                                      suggested, QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty()) SaveAs(path);
}

CDataPlotWindow* OpenDataFileWindow(QWidget* parent, const QString& path) {
    auto* window = new CDataPlotWindow(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Shown before Load, so the busy state is visible while the read runs.
    window->show();
    window->Load(path);
    return window;
}

CDataPlotWindow* OpenDataFile(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Open Data File"),
                                                      QString(), DataFileFilter());
    if (path.isEmpty()) return nullptr;
    return OpenDataFileWindow(parent, path);
}

}  // namespace hydrel::ui
