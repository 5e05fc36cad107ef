/*
 * Shows a laid-out report in a modal dialog where the user turns pages, zooms, searches, changes
 * the paper, prints and saves a PDF. Page turns and zoom changes end in showPage, which hands the
 * page index and a scale in pixels per point to the page view; the view renders that page at its
 * next paint and keeps a few images. The dialog only borrows the pages, so they must outlive it.
 * New paper lays them out again, and everything derived from the old layout (images, search mark,
 * last hit, page count) has to be renewed with it.
 */
#include "client/output/reportpreview.h"

#include "client/foundation/finddialog.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/output/reportoutput.h"
#include "client/output/reportpages.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "common/widgets/singleinstance.h"
#include "ui_reportpreview.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Must stay in ascending order, since zoomBy searches it by bisection; the first and last entries
// also decide when the zoom buttons are disabled.
constexpr double ZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
constexpr int PageMargin = 16;  // grey around the page, in pixels
// Bounds the memory used: an A4 page at 400% on a 96 dpi screen is about 3173 x 4491 pixels of 4
// bytes, some 57 MB an image.
constexpr std::size_t CachedPages = 4;
ReportPreview::ShowHook showHook;  // tests take the pages instead of the window

QString shownTitle(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("报表预览") : title;
}

// A progress box for printing and saving, shown when the work takes a while; the user may stop it.
class PageProgress
{
public:
    PageProgress(QWidget *parent, const QString &label) : m_dialog(label, QStringLiteral("取消"), 0, 1, parent)
    {
        m_dialog.setWindowTitle(parent->windowTitle());
        // A modal progress dialog handles events inside setValue, which is how a click on the
        // cancel button gets noticed while the pages are being painted.
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        // With auto reset, reaching the maximum would also clear the cancelled state, which is
        // still asked for after the last page.
        m_dialog.setAutoReset(false);
    }

    // The function returned points back to this object, so the object must live until the printing
    // or saving is over.
    reportoutput::Progress callback()
    {
        return [this](int done, int total) {
            // The maximum comes first because the box starts with the range 0 to 1: the first of
            // 12 pages would otherwise count as 1 of 1, already complete.
            m_dialog.setMaximum(total);
            m_dialog.setValue(done);
            return !m_dialog.wasCanceled();
        };
    }

    bool cancelled() const { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

bool runPrintDialog(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// The paper chosen comes back in the printer's page layout, where setUpPage reads it.
bool runPageSetupDialog(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// The page shown, on grey with a shadow. Keeps the images of the last few pages shown at the
// current scale; a page is painted when it is first shown.
class ReportPreview::PageView : public QWidget
{
public:
    PageView(ReportPages &pages, QWidget *parent) : QWidget(parent), m_pages(pages) {}

    void setPage(int index, double pixelsPerPoint)
    {
        // The images are keyed by page index alone, so those of another scale must go before the
        // new scale is stored.
        if (pixelsPerPoint != m_scale)
            m_images.clear();
        m_index = index;
        m_scale = pixelsPerPoint;
        const QSizeF points = m_pages.pageLayout().fullRect(QPageLayout::Point).size();
        // A4 is 595 x 842 points; at 100% on a 96 dpi screen the scale is 4/3, giving 793 x 1123
        // pixels, and 825 x 1155 with the margin on both sides.
        resize(int(std::lround(points.width() * m_scale)) + 2 * PageMargin,
               int(std::lround(points.height() * m_scale)) + 2 * PageMargin);
        // Turning to a page of the same size changes no geometry, so the repaint has to be asked
        // for.
        update();
    }

    // After a new paper size every page is laid out anew, and a mark no longer stands where it was.
    void forgetPages()
    {
        m_images.clear();
        // Page -1 never matches in paintEvent, which returns early while no page is set.
        setMark(-1, {});
    }

    // A found text, marked on its page.
    void setMark(int page, const QRectF &points)
    {
        m_markPage = page;
        // Kept in points, so the mark stays on its text when the zoom changes.
        m_mark = points;
        update();
    }
    // Where the mark stands in the view, in pixels.
    QRect markInView() const
    {
        // Rounds outward so the text stays covered: at scale 4/3, a 50 x 12 point text at (72,
        // 100) becomes 67 x 17 pixels at (96, 133), then moves to (112, 149) for the margin.
        return QRectF(m_mark.topLeft() * m_scale, m_mark.size() * m_scale)
            .toAlignedRect()
            .translated(PageMargin, PageMargin);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_index < 0)
            return;
        QPainter painter(this);
        const QImage &page = image();
        // The image holds more pixels than it covers on a high-DPI screen; the device-independent
        // size is the area it takes in the view.
        const QRect paper(QPoint(PageMargin, PageMargin), page.deviceIndependentSize().toSize());
        painter.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
        painter.drawImage(paper.topLeft(), page);
        painter.setPen(QColor(140, 140, 140));
        // A one-pixel outline reaches one pixel past the rectangle's right and bottom, hence the
        // smaller rectangle.
        painter.drawRect(paper.adjusted(0, 0, -1, -1));
        // The mark is drawn over the image, not into it, so moving it never makes a cached page
        // stale.
        if (m_markPage == m_index) {
            painter.setPen(QPen(QColor(230, 120, 0), 2));
            painter.setBrush(QColor(255, 220, 0, 90));
            painter.drawRect(markInView().adjusted(-2, -1, 2, 1));
        }
    }

private:
    const QImage &image()
    {
        auto found = m_images.find(m_index);
        if (found == m_images.end()) {
            // Room is made before the new page is added, so the map never holds more than
            // CachedPages images.
            dropFarthest();
            found = m_images.emplace(m_index, reportoutput::renderPage(m_pages, m_index, m_scale, devicePixelRatioF()))
                        .first;
        }
        return found->second;
    }

    // Drops the image whose page is farthest from the current one: with pages 3, 5, 6 and 8 cached
    // and page 7 wanted, page 3 goes. On a tie the lower page goes, as max_element returns the
    // first.
    void dropFarthest()
    {
        if (m_images.size() < CachedPages)
            return;
        const auto farthest = std::max_element(m_images.begin(), m_images.end(), [this](const auto &a, const auto &b) {
            return std::abs(a.first - m_index) < std::abs(b.first - m_index);
        });
        m_images.erase(farthest);
    }

    ReportPages &m_pages;
    std::map<int, QImage> m_images;
    int m_index = -1;
    double m_scale = 0;
    int m_markPage = -1;
    QRectF m_mark;  // in points
};

void ReportPreview::setWhileShown(const ShowHook &hook)
{
    showHook = hook;
}

// Without a hook this returns only when the dialog is closed, so a caller may pass pages it holds
// in a local variable.
void ReportPreview::show(QWidget *parent, ReportPages &pages, const QString &title)
{
    if (showHook) {
        showHook(pages, title);
        return;
    }
    ReportPreview preview(pages, title, parent);
    preview.exec();
}

void ReportPreview::showLayout(QWidget *parent, const QString &baseName, const ReportData &data, const QString &title)
{
    std::unique_ptr<ReportDocument> document;
    // A copy, so the title added below does not appear in the caller's data.
    ReportData named = data;
    if (!named.hasValue(QStringLiteral("title")))
        named.setValue(QStringLiteral("title"), title);  // the shared page header names the report
    {
        // The block ends the busy cursor before the preview opens, while the document, declared
        // outside, lives on until it closes. A ReportError from load leaves here before any window
        // appears.
        const BusyCursor busy;
        document = std::make_unique<ReportDocument>(ReportLayout::load(ReportLayout::installedFile(baseName)), named);
    }
    show(parent, *document, title);
}

ReportPreview::ReportPreview(ReportPages &pages, const QString &title, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportPreview>()), m_pages(pages), m_title(shownTitle(title)),
      m_printDialog(runPrintDialog), m_pageSetupDialog(runPageSetupDialog)
{
    m_ui->setupUi(this);
    setWindowTitle(m_title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    fitScreen();
    m_ui->scrollArea->setBackgroundRole(QPalette::Dark);
    m_view = new PageView(m_pages, m_ui->scrollArea);
    m_ui->scrollArea->setWidget(m_view);
    const QStyle *s = style();
    m_ui->btnFirst->setIcon(s->standardIcon(QStyle::SP_MediaSkipBackward));
    m_ui->btnPrevious->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
    m_ui->btnNext->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
    m_ui->btnLast->setIcon(s->standardIcon(QStyle::SP_MediaSkipForward));
    m_ui->btnSavePdf->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    m_ui->btnClose->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    // Runs after the icons are set, because the style of each button depends on whether it has
    // one.
    for (QToolButton *button : m_ui->toolFrame->findChildren<QToolButton *>()) {
        button->setAutoRaise(true);
        button->setToolButtonStyle(button->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    }
    // Wheel events over the page reach the scroll area's viewport, so that is where eventFilter
    // has to watch.
    m_ui->scrollArea->viewport()->installEventFilter(this);
    // Kept as a member for navigation and searching; setUpPage reads it again, since other paper
    // can change the count.
    m_pageCount = m_pages.pageCount();
    connectControls();
    addShortcuts();
    updateNavigation();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::currentPage() const
{
    return m_page;
}

void ReportPreview::setCurrentPage(int index)
{
    // Callers may pass an index out of range; a report without pages gives 0.
    m_page = std::clamp(index, 0, std::max(0, m_pageCount - 1));
    showPage();
    m_ui->scrollArea->verticalScrollBar()->setValue(0);
}

void ReportPreview::setPrintDialog(const PrinterDialog &dialog)
{
    m_printDialog = dialog;
}

void ReportPreview::setPageSetupDialog(const PrinterDialog &dialog)
{
    m_pageSetupDialog = dialog;
}

// The wheel turns the page over when the page has no more to scroll.
bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != m_ui->scrollArea->viewport())
        return QDialog::eventFilter(watched, event);
    const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
    QScrollBar *bar = m_ui->scrollArea->verticalScrollBar();
    // A page that fits the view has equal minimum and maximum, so each wheel event turns it.
    // Returning true keeps the same event from also scrolling the new page.
    if (delta < 0 && bar->value() == bar->maximum() && m_page + 1 < m_pageCount) {
        setCurrentPage(m_page + 1);
        return true;
    }
    if (delta > 0 && bar->value() == bar->minimum() && m_page > 0) {
        setCurrentPage(m_page - 1);
        // setCurrentPage has just scrolled to the top; going backwards, reading continues from the
        // bottom of the previous page.
        bar->setValue(bar->maximum());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Most of the screen's height, a little wider than a portrait page.
void ReportPreview::fitScreen()
{
    // The parent's screen is taken because the dialog has not been shown yet when the constructor
    // calls this.
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    const QRect room = screen->availableGeometry();
    resize(std::min(width() + 100, room.width() * 9 / 10), room.height() * 9 / 10);
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_fitWidth)
        fitWidth();
}

void ReportPreview::connectControls()
{
    connect(m_ui->btnZoomIn, &QToolButton::clicked, this, [this] { zoomBy(1); });
    connect(m_ui->btnZoomOut, &QToolButton::clicked, this, [this] { zoomBy(-1); });
    connect(m_ui->btnFitWidth, &QToolButton::clicked, this, [this] {
        m_fitWidth = true;
        fitWidth();
    });
    connect(m_ui->btnActualSize, &QToolButton::clicked, this, [this] { setZoom(1.0); });
    connect(m_ui->btnFirst, &QToolButton::clicked, this, [this] { setCurrentPage(0); });
    connect(m_ui->btnPrevious, &QToolButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(m_ui->btnNext, &QToolButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(m_ui->btnLast, &QToolButton::clicked, this, [this] { setCurrentPage(m_pageCount - 1); });
    // updateNavigation sets the number with signals blocked, so this answers the user's own
    // changes. The box counts from 1, m_page from 0.
    connect(m_ui->pageNumber, &QSpinBox::valueChanged, this, [this](int number) {
        if (number - 1 != m_page)
            setCurrentPage(number - 1);
    });
    connect(m_ui->btnPrint, &QToolButton::clicked, this, &ReportPreview::printPages);
    connect(m_ui->btnPageSetup, &QToolButton::clicked, this, &ReportPreview::setUpPage);
    connect(m_ui->btnSavePdf, &QToolButton::clicked, this, &ReportPreview::savePdf);
    connect(m_ui->btnFind, &QToolButton::clicked, this, &ReportPreview::openFind);
    connect(m_ui->btnClose, &QToolButton::clicked, this, &ReportPreview::reject);
}

void ReportPreview::addShortcuts()
{
    const auto add = [this](const QKeySequence &keys, QToolButton *button) {
        // Going through click() means that a disabled button disables its keys too: Page Down does
        // nothing on the last page.
        connect(new QShortcut(keys, this), &QShortcut::activated, button, &QToolButton::click);
    };
    add(QKeySequence(Qt::Key_PageUp), m_ui->btnPrevious);
    add(QKeySequence(Qt::Key_PageDown), m_ui->btnNext);
    add(QKeySequence(Qt::Key_Home), m_ui->btnFirst);
    add(QKeySequence(Qt::Key_End), m_ui->btnLast);
    add(QKeySequence::Print, m_ui->btnPrint);
    add(QKeySequence::Save, m_ui->btnSavePdf);
    add(QKeySequence::Find, m_ui->btnFind);
    add(QKeySequence::ZoomIn, m_ui->btnZoomIn);
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), m_ui->btnZoomIn);
    add(QKeySequence::ZoomOut, m_ui->btnZoomOut);
}

void ReportPreview::setZoom(double zoom)
{
    // Leaves fit width, so later window resizes keep the zoom chosen here.
    m_fitWidth = false;
    m_zoom = zoom;
    showPage();
}

// To the next step of the zoom ladder above or below the zoom shown (which fit width may have
// left between steps).
void ReportPreview::zoomBy(int steps)
{
    const auto *begin = std::begin(ZoomSteps);
    const auto *end = std::end(ZoomSteps);
    // Only the sign of `steps` counts. From 1.1, up gives 1.25 and down gives 1.0; from 1.0 they
    // give 1.25 and 0.75. The small tolerance treats a zoom a rounding error away from a step as
    // being on it.
    const double *next =
        steps > 0 ? std::upper_bound(begin, end, m_zoom + 1e-6) : std::lower_bound(begin, end, m_zoom - 1e-6) - 1;
    setZoom(*std::clamp(next, begin, end - 1));
}

void ReportPreview::fitWidth()
{
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The scroll bar's width is taken off whether or not it is visible, so its appearing cannot
    // change the zoom. With a 900 pixel viewport and a 16 pixel bar, 852 remain; A4 at 96 dpi is
    // 793.3 wide, so the zoom becomes about 1.07.
    const int room = m_ui->scrollArea->maximumViewportSize().width() - scrollBar - 2 * PageMargin;
    const double paperPixels = m_pages.pageLayout().fullRect(QPageLayout::Point).width() * logicalDpiX() / 72.0;
    // Has a lower limit but no upper one, so a wide window may go beyond the last zoom step.
    m_zoom = std::max(ZoomSteps[0], room / paperPixels);
    showPage();
}

void ReportPreview::showPage()
{
    // Zoom 1.0 means real size by the screen's logical resolution: 96 dpi gives 1.33 pixels per
    // point. m_page must already be in range, as nothing is clamped here.
    if (m_pageCount > 0)
        m_view->setPage(m_page, m_zoom * logicalDpiX() / 72.0);
    updateNavigation();
}

void ReportPreview::updateNavigation()
{
    // Without the blocker, the new maximum or value would emit valueChanged and call
    // setCurrentPage from within the update.
    const QSignalBlocker blocker(m_ui->pageNumber);
    m_ui->pageNumber->setMaximum(std::max(1, m_pageCount));
    m_ui->pageNumber->setValue(m_page + 1);
    m_ui->pageNumber->setMinimumWidth(
        m_ui->pageNumber->fontMetrics().horizontalAdvance(QString::number(m_pageCount) + QStringLiteral("00")));
    m_ui->pageTotal->setText(QStringLiteral("/ %1").arg(m_pageCount));
    m_ui->zoomLabel->setText(QStringLiteral("%1%").arg(std::lround(m_zoom * 100)));
    m_ui->btnFirst->setEnabled(m_page > 0);
    m_ui->btnPrevious->setEnabled(m_page > 0);
    m_ui->btnNext->setEnabled(m_page + 1 < m_pageCount);
    m_ui->btnLast->setEnabled(m_page + 1 < m_pageCount);
    m_ui->btnZoomOut->setEnabled(m_zoom > ZoomSteps[0] + 1e-6);
    m_ui->btnZoomIn->setEnabled(m_zoom < std::end(ZoomSteps)[-1] - 1e-6);
}

void ReportPreview::printPages()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // The dialog opens with the report's paper. reportoutput::print sets this layout again, so
    // what it takes from the dialog includes the page ranges but not another paper.
    printer.setPageLayout(m_pages.pageLayout());
    if (!m_printDialog(this, printer))
        return;
    guarded(this, [&] {
        PageProgress progress(this, QStringLiteral("正在打印…"));
        reportoutput::print(m_pages, printer, progress.callback());
    });
}

void ReportPreview::setUpPage()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_pages.pageLayout());
    if (!m_pageSetupDialog(this, printer))
        return;
    guarded(this, [&] {
        const BusyCursor busy;
        // The new layout comes first, since the count and the images depend on it. The last hit is
        // dropped because its index counts the texts of the old page. On page 10 of 10, a new
        // count of 6 leads to page 6.
        m_pages.setPageLayout(printer.pageLayout());
        m_view->forgetPages();
        m_hit = {};
        m_pageCount = m_pages.pageCount();
        m_page = std::clamp(m_page, 0, std::max(0, m_pageCount - 1));
    });
    // Another paper width needs another zoom to fit, so fitWidth works it out again before showing
    // the page.
    if (m_fitWidth)
        fitWidth();
    else
        showPage();
}

void ReportPreview::savePdf()
{
    QString file = FileDialog::saveFileName(this, QStringLiteral("另存为PDF"), m_title + QStringLiteral(".pdf"),
                                            QStringLiteral("PDF 文件 (*.pdf)"));
    if (file.isEmpty())
        return;
    // Only a name without a suffix is completed: "list" becomes "list.pdf", while "list.txt" stays
    // as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".pdf");
    guarded(this, [&] {
        PageProgress progress(this, QStringLiteral("正在保存PDF…"));
        // writePdf returns false for a stop as well as for a failure; a message is due only when
        // the user did not stop it.
        if (!reportoutput::writePdf(m_pages, file, m_title, progress.callback()) && !progress.cancelled())
            Msg::error(this, QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(file)));
    });
}

void ReportPreview::openFind()
{
    if (!m_find)
        m_find = new FindDialog(this, [this](const cellsearch::Query &query) { return find(query); });
    bringToFront(m_find);
}

bool ReportPreview::find(const cellsearch::Query &query)
{
    // The check for no pages also protects the remainder taken with m_pageCount below.
    if (query.text.isEmpty() || m_pageCount == 0)
        return false;
    const BusyCursor busy;
    const int step = query.forward ? 1 : -1;
    // The search goes on from the last hit only while its page is shown; after the user turns to
    // another page, it starts at that page's first text, or its last when going backwards.
    const bool fromHit = m_hit.page == m_page;
    int page = m_page;
    // the page of the last hit is searched again at the end, for the texts before the hit
    for (int n = 0; n <= m_pageCount; ++n) {
        const std::vector<ReportText> texts = m_pages.pageTexts(page);
        const int count = int(texts.size());
        // With the hit at index 4, a forward search starts at 5. A start beyond either end skips
        // the inner loop and moves on to the next page.
        int i = n == 0 && fromHit ? m_hit.index + step : (query.forward ? 0 : count - 1);
        for (; i >= 0 && i < count; i += step) {
            if (cellsearch::matches(texts[size_t(i)].text, query)) {
                showHit(page, i, texts[size_t(i)].rect);
                return true;
            }
        }
        // Wraps round both ends; adding m_pageCount keeps the remainder from going negative: back
        // from page 0 of 5 gives (0 - 1 + 5) % 5 = 4.
        page = (page + step + m_pageCount) % m_pageCount;
    }
    return false;
}

void ReportPreview::showHit(int page, int index, const QRectF &rect)
{
    m_hit = {page, index};
    // A hit on the page already shown must not go through setCurrentPage, which would scroll to
    // the top first.
    if (page != m_page)
        setCurrentPage(page);
    m_view->setMark(page, rect);
    const QRect mark = m_view->markInView();
    // The margins are half the mark plus 40 pixels, so the whole mark comes into view with some
    // space around it: a 67 x 17 mark gives margins of 73 and 48.
    m_ui->scrollArea->ensureVisible(mark.center().x(), mark.center().y(), mark.width() / 2 + 40,
                                    mark.height() / 2 + 40);
}
