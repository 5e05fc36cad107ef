/*
 * Drives ReportPreview and the reportoutput functions with a fake report and checks what was
 * painted, printed or saved. FakePages writes its number on each page and records the paint and
 * layout calls, so a test can compare what the user sees with what the report was asked for.
 * Dialogs are answered by values or callbacks set before the key or click that opens them. PDFs
 * are read back as text, word boxes and paper size, which ties the screen, the printer and the
 * file to the same measure in points.
 */
#include "client/output/reportoutput.h"
#include "client/output/reportpages.h"
#include "client/output/reportpreview.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/msg.h"
#include "tests/support/pdftext.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Pages that say which they are, recording what is asked of them. Landscape paper takes twice
// the pages, as a report laid out anew would.
struct FakePages : ReportPages
{
    // The count for portrait paper; pageCount() derives the real one from the current layout.
    int portraitCount;
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter};
    // Page indexes from 0 in the order painted, with repaints included, so the size counts calls
    // and not distinct pages.
    QList<int> painted;
    // The layouts received through setPageLayout(). A test that assigns layout directly leaves
    // this list alone.
    QList<QPageLayout> laidOut;

    explicit FakePages(int count) : portraitCount(count) {}

    // Takes an index from 0 but writes a number from 1, padded to four digits: index 0 gives
    // 报表第0001页.
    static QString textOf(int index) { return QStringLiteral("报表第%1页").arg(index + 1, 4, 10, QLatin1Char('0')); }

    QPageLayout pageLayout() const override { return layout; }
    void setPageLayout(const QPageLayout &l) override
    {
        layout = l;
        laidOut << l;
    }
    int pageCount() override
    {
        return layout.orientation() == QPageLayout::Landscape ? 2 * portraitCount : portraitCount;
    }
    // Coordinates are points from the paper's corner, so the caller must scale the painter to its
    // device. The text's baseline lies 12 points below the top margin, which puts the glyphs just
    // inside the paint area.
    void paintPage(QPainter &painter, int index) override
    {
        painted << index;
        painter.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 12));
        painter.drawText(layout.paintRectPoints().topLeft() + QPointF(0, 12), textOf(index));
    }
    // Two texts per page, one unique and one shared by all pages, let a search be told to hit one
    // page or to step through them. The boxes start 20 points apart and are 14 high, so they do
    // not overlap.
    std::vector<ReportText> pageTexts(int index) override
    {
        const QPointF top = layout.paintRectPoints().topLeft();
        return {{textOf(index), QRectF(top, QSizeF(100, 14))},
                {QStringLiteral("共同文字"), QRectF(top + QPointF(0, 20), QSizeF(100, 14))}};
    }
};

// Blocks until the program ends. One that cannot be started or takes over 60 seconds gives an
// empty string, which callers then see as a failed match.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page of a PDF.
QStringList pdfPages(const QString &file)
{
    QStringList pages = pdfText(file, {}).split(u'\f');
    // A form feed after the last page leaves an empty piece behind it, which would count as one
    // page too many. Empty output also ends up as an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The box of the first word of a PDF, in points from the paper's top-left corner.
QRectF firstWord(const QString &file)
{
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                                          "yMax=\"([-0-9.]+)\""))
            .match(pdfText(file, {QStringLiteral("-bbox")}));
    // Without a word the box is null, and its height of 0 fails the check in checkTextAtMargins().
    if (!word.hasMatch())
        return {};
    return QRectF(QPointF(word.captured(1).toDouble(), word.captured(2).toDouble()),
                  QPointF(word.captured(3).toDouble(), word.captured(4).toDouble()));
}

// The fake's 12-point text stands at the margins' corner in 12 points, on every device alike.
void checkTextAtMargins(const QString &file, const QPageLayout &layout)
{
    const QRectF word = firstWord(file);
    const QPointF margins = layout.paintRectPoints().topLeft();
    // The height limits catch a wrong scale even where the corner happens to fit: text drawn at
    // double size would be over 20 points high. The position has a few points of play, since a
    // word's box is not exactly its ink.
    QVERIFY2(qAbs(word.left() - margins.x()) < 2 && qAbs(word.top() - margins.y()) < 4 && word.height() > 10 &&
                 word.height() < 20,
             qPrintable(
                 QStringLiteral("%1,%2 %3x%4").arg(word.left()).arg(word.top()).arg(word.width()).arg(word.height())));
}

// The pages' texts, numbered from 1, one per page.
QStringList texts(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << FakePages::textOf(i - 1);
    return list;
}

// Works on its own copy of the list. Line breaks around a page's text come from the text
// extraction and not from the report, so they are removed before comparing.
QStringList trimmed(QStringList pages)
{
    for (QString &page : pages)
        page = page.trimmed();
    return pages;
}

// Shortcuts such as Ctrl+F reach only the active window, so tests that send keys must wait here
// first. A failed check is recorded and leaves this helper, not the test that called it.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

// Searches all descendants by object name and gives null if there is none. The names are therefore
// part of what the preview must keep.
QToolButton *button(QWidget &window, const char *name)
{
    return window.findChild<QToolButton *>(QString::fromLatin1(name));
}

}  // namespace

class TestReportPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Discarding the messages
    // shown so far keeps them out of later checks that count or expect none.
    void init()
    {
        Msg::setAnswerUnasked(true);
        Msg::takeShown();
    }

    // The limit of three leaves room for repaints while the window is shown and sized; painting
    // the whole report would give 1000.
    void paintsOnlyThePageInView()
    {
        FakePages pages(1000);
        ReportPreview preview(pages);
        showActive(preview);
        // Lets pending paint events run before the record is read.
        QCoreApplication::processEvents();
        QCOMPARE(preview.windowTitle(), QStringLiteral("报表预览"));
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("pageTotal"))->text(), QStringLiteral("/ 1000"));
        QVERIFY(!pages.painted.isEmpty());
        QCOMPARE(pages.painted.first(), 0);
        QVERIFY2(pages.painted.size() <= 3, qPrintable(QString::number(pages.painted.size())));
    }

    void findStepsThroughTheTextsAndWraps()
    {
        FakePages pages(5);
        ReportPreview preview(pages);
        // Gives the page of the hit, or -1 if nothing was found. Note that the search takes
        // wholeCell before forward, the reverse of this lambda's parameters.
        const auto find = [&](const QString &text, bool forward = true, bool wholeCell = false) {
            return preview.find({text, wholeCell, forward}) ? preview.currentPage() : -1;
        };
        QCOMPARE(find(QStringLiteral("第0003页")), 2);
        QCOMPARE(find(QStringLiteral("共同文字")), 2);  // the next text on the page of the last hit
        QCOMPARE(find(QStringLiteral("共同文字")), 3);
        // The last hit is the second text of page index 3, so going back first finds the other
        // text on that same page, and only the next step reaches index 2.
        QCOMPARE(find(QStringLiteral("报表"), false), 3);
        QCOMPARE(find(QStringLiteral("报表"), false), 2);
        QCOMPARE(find(QStringLiteral("报表"), true, true), -1);  // no text is just that
        // A failed search must not move the page.
        QCOMPARE(preview.currentPage(), 2);
        QCOMPARE(find(QStringLiteral("第0002页")), 1);  // round the end and back
        preview.setCurrentPage(4);                      // a page turned by hand: the search starts there
        // Turning the page drops the old hit as the starting point: continuing from the hit on
        // index 1 would find the shared text there instead of on index 4.
        QCOMPARE(find(QStringLiteral("共同文字")), 4);
        QCOMPARE(find(QStringLiteral("第0001页")), 0);
    }

    void findDialogOpensWithCtrlF()
    {
        FakePages pages(5);
        ReportPreview preview(pages);
        showActive(preview);
        QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
        auto *text = preview.findChild<QLineEdit *>(QStringLiteral("EdtText"));
        QVERIFY(text && text->isVisible());
        text->setText(QStringLiteral("第0004页"));
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(preview.currentPage(), 3);
        text->setText(QStringLiteral("没有的字"));
        QTest::keyClick(text, Qt::Key_Return);
        // value(0) gives an empty entry if no message was shown, so the comparison fails instead
        // of reading past the list.
        QCOMPARE(Msg::takeShown().value(0).text, QStringLiteral("没有找到“没有的字”。"));
        QCOMPARE(preview.currentPage(), 3);
    }

    void navigation_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::newRow("page down") << QList<int>{Qt::Key_PageDown} << QString() << 1;
        QTest::newRow("down, down, up") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp} << QString()
                                        << 1;
        // Moving past either end stays on that page and does not wrap, unlike the search.
        QTest::newRow("up on the first") << QList<int>{Qt::Key_PageUp} << QString() << 0;
        QTest::newRow("end") << QList<int>{Qt::Key_End} << QString() << 999;
        QTest::newRow("down on the last") << QList<int>{Qt::Key_End, Qt::Key_PageDown} << QString() << 999;
        QTest::newRow("end then home") << QList<int>{Qt::Key_End, Qt::Key_Home} << QString() << 0;
        QTest::newRow("page number typed") << QList<int>{} << QStringLiteral("500") << 499;
    }

    void navigation()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, typed);
        QFETCH(int, page);
        FakePages pages(1000);
        ReportPreview preview(pages);
        showActive(preview);
        for (int key : keys)
            QTest::keyClick(&preview, Qt::Key(key));
        if (!typed.isEmpty()) {
            auto *number = preview.findChild<QSpinBox *>(QStringLiteral("pageNumber"));
            number->setFocus();
            // The typed digits must replace the number already in the box and not be added to it.
            number->selectAll();
            QTest::keyClicks(number, typed);
            QTest::keyClick(number, Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        QCOMPARE(preview.currentPage(), page);
        QCOMPARE(preview.findChild<QSpinBox *>(QStringLiteral("pageNumber"))->value(), page + 1);
        // Shows that the page was really painted and not just its number changed. The paint record
        // and currentPage() count from 0, the box from 1.
        QCOMPARE(pages.painted.last(), page);
    }

    // The wheel scrolls within the page and turns the page over only at its ends.
    void wheelTurnsPagesAtTheEnds()
    {
        FakePages pages(3);
        ReportPreview preview(pages);
        showActive(preview);
        // At page width the page is higher than the view, so there is something to scroll; the
        // check on the bar's maximum makes sure of it.
        button(preview, "btnFitWidth")->click();
        QScrollArea *area = preview.findChild<QScrollArea *>();
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Sends one notch straight to the viewport: 120 is a usual wheel step, and a negative
        // value scrolls down.
        const auto wheel = [&](int delta) {
            const QPointF at(10, 10);
            QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(area->viewport(), &event);
        };
        wheel(-120);
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(bar->value() > 0);
        bar->setValue(bar->maximum());
        wheel(-120);
        QCOMPARE(preview.currentPage(), 1);
        // Turning forward lands at the top of the new page, and turning back at the bottom of the
        // previous one, so reading goes on without a gap.
        QCOMPARE(bar->value(), 0);
        wheel(120);
        QCOMPARE(preview.currentPage(), 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    void zoomSteps()
    {
        FakePages pages(2);
        ReportPreview preview(pages);
        showActive(preview);
        auto *zoom = preview.findChild<QLabel *>(QStringLiteral("zoomLabel"));
        // The pointer is kept through the zoom steps, so the scroll area must resize its page
        // widget and not replace it.
        const QWidget *page = preview.findChild<QScrollArea *>()->widget();
        button(preview, "btnActualSize")->click();
        QCOMPARE(zoom->text(), QStringLiteral("100%"));
        const int actualWidth = page->width();
        QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(zoom->text(), QStringLiteral("125%"));
        const int largerWidth = page->width();
        QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(zoom->text(), QStringLiteral("75%"));
        // The page grows and shrinks with the zoom, a quarter of its width per step here.
        QVERIFY(largerWidth > actualWidth);
        // If the page is 800 pixels wide at 100%, it is 1000 at 125% and 600 at 75%, so both
        // differences are 200. One pixel is allowed for rounding.
        QVERIFY(qAbs((largerWidth - actualWidth) - (actualWidth - page->width())) <= 1);
    }

    void saveAsPdf()
    {
        QTemporaryDir dir;
        FakePages pages(3);
        ReportPreview preview(pages, QStringLiteral("合同资料列表"));
        showActive(preview);
        // Sets the dialog's answer before the shortcut asks for it. The name has no suffix, while
        // the file is read back with .pdf, so saving must add it.
        FileDialog::setNextFileName(dir.filePath(QStringLiteral("列表")));
        QTest::keyClick(&preview, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(trimmed(pdfPages(dir.filePath(QStringLiteral("列表.pdf")))), texts(1, 3));
        QVERIFY(Msg::takeShown().isEmpty());
    }

    void unwritablePdfIsReported()
    {
        FakePages pages(1);
        ReportPreview preview(pages);
        showActive(preview);
        FileDialog::setNextFileName(QStringLiteral("/nonexistent-folder/x.pdf"));
        button(preview, "btnSavePdf")->click();
        const QList<Msg::Shown> shown = Msg::takeShown();
        // Ends the test if the count is wrong, which keeps the index below within the list.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, Msg::Kind::Error);
        QVERIFY(shown[0].text.contains(QStringLiteral("x.pdf")));
    }

    void printsThePagesChosen_data()
    {
        QTest::addColumn<QPageRanges>("ranges");
        QTest::addColumn<QStringList>("printed");
        // Ranges count pages from 1 and include both ends. An empty set means the whole report,
        // and 4 to 9 of five pages is cut to 4 and 5.
        QPageRanges middle, apart, beyond;
        middle.addRange(2, 4);
        apart.addPage(1);
        apart.addRange(4, 5);
        beyond.addRange(4, 9);
        QTest::newRow("all") << QPageRanges() << texts(1, 5);
        QTest::newRow("from 2 to 4") << middle << texts(2, 4);
        QTest::newRow("1 and 4-5") << apart << texts(1, 1) + texts(4, 5);
        QTest::newRow("beyond the last") << beyond << texts(4, 5);
    }

    void printsThePagesChosen()
    {
        QFETCH(QPageRanges, ranges);
        QFETCH(QStringList, printed);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("printed.pdf"));
        FakePages pages(5);
        ReportPreview preview(pages);
        // Stands in for the print dialog. Giving the printer a .pdf file name makes it write a PDF
        // without a device, and returning true accepts. The lambda holds references to file and
        // ranges, which are declared before the preview and so outlive it.
        preview.setPrintDialog([&](QWidget *, QPrinter &printer) {
            printer.setOutputFileName(file);
            printer.setPageRanges(ranges);
            return true;
        });
        showActive(preview);
        QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(trimmed(pdfPages(file)), printed);
        checkTextAtMargins(file, pages.layout);
    }

    void pageSetup_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("laidOut");
        QTest::addColumn<QString>("total");
        QTest::newRow("landscape") << true << 1 << QStringLiteral("/ 20");
        QTest::newRow("cancelled") << false << 0 << QStringLiteral("/ 10");
    }

    void pageSetup()
    {
        QFETCH(bool, accepted);
        QFETCH(int, laidOut);
        QFETCH(QString, total);
        FakePages pages(10);
        ReportPreview preview(pages);
        // The printer is turned to landscape even when the dialog is cancelled, so that row proves
        // the change is dropped: no layout call and still 10 pages. Accepted, the fake doubles its
        // pages to 20.
        preview.setPageSetupDialog([&](QWidget *, QPrinter &printer) {
            printer.setPageOrientation(QPageLayout::Landscape);
            return accepted;
        });
        showActive(preview);
        // Going to the last page first, index 9, gives the final check a page other than the start
        // to hold on to.
        QTest::keyClick(&preview, Qt::Key_End);
        button(preview, "btnPageSetup")->click();
        QCOMPARE(pages.laidOut.size(), laidOut);
        if (accepted) {
            QCOMPARE(pages.laidOut[0].orientation(), QPageLayout::Landscape);
            QCOMPARE(pages.laidOut[0].pageSize().id(), QPageSize::A4);
        }
        QCOMPARE(preview.findChild<QLabel *>(QStringLiteral("pageTotal"))->text(), total);
        QCoreApplication::processEvents();
        QCOMPARE(pages.painted.last(), 9);  // the page shown stays where it was
    }

    // The screen shows the page as the paper does: a 12-point line is 12 points high at any zoom.
    void pageImageInPoints()
    {
        FakePages pages(1);
        const double pixelsPerPoint = 2.5;
        const QImage image = reportoutput::renderPage(pages, 0, pixelsPerPoint);
        // A4 is 595 by 842 points, which at 2.5 pixels per point makes an image of about 1488 by
        // 2105.
        QCOMPARE(image.size(), (pages.layout.fullRect(QPageLayout::Point).size() * pixelsPerPoint).toSize());
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        const QPointF margins = pages.layout.paintRectPoints().topLeft() * pixelsPerPoint;
        // The ink must be over 20 and at most 30 pixels high, less than the full 12-point line
        // because glyphs do not fill it.
        QVERIFY2(
            qAbs(ink.left() - margins.x()) < 2 * pixelsPerPoint && ink.top() >= margins.y() &&
                ink.height() > 8 * pixelsPerPoint && ink.height() <= 12 * pixelsPerPoint,
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    }

    // The writer tells its progress page by page; stopped, it leaves no part of a PDF behind.
    void pdfProgressStops()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("stopped.pdf"));
        FakePages pages(5);
        QList<QPair<int, int>> told;
        // The callback's result decides whether writing goes on. It is true after page 1 and false
        // after page 2, since 2 < 2 fails.
        const bool written = reportoutput::writePdf(pages, file, QString(), [&](int done, int total) {
            told.append({done, total});
            return done < 2;
        });
        QVERIFY(!written);
        QCOMPARE(told, (QList<QPair<int, int>>{{1, 5}, {2, 5}}));
        // Two pages painted for two calls shows that progress is told after a page is painted; the
        // third is never begun.
        QCOMPARE(pages.painted, (QList<int>{0, 1}));
        QVERIFY(!QFileInfo::exists(file));
    }

    // The PDF carries the pages' paper, whatever the orientation.
    void pdfPaper_data()
    {
        QTest::addColumn<QPageLayout>("layout");
        QTest::addColumn<QSize>("points");
        QTest::newRow("A4 portrait") << QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())
                                     << QSize(595, 842);
        // The margins are in points, the default unit of QPageLayout. A5 is 420 by 595 points
        // upright, so landscape swaps the two.
        QTest::newRow("A5 landscape") << QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                                     QMarginsF(10, 10, 10, 10))
                                      << QSize(595, 420);
    }

    void pdfPaper()
    {
        QFETCH(QPageLayout, layout);
        QFETCH(QSize, points);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("paper.pdf"));
        FakePages pages(2);
        // Set directly before writing, so the writer must take the paper from the pages
        // themselves.
        pages.layout = layout;
        QVERIFY(reportoutput::writePdf(pages, file));
        const QString info = run(QStringLiteral("pdfinfo"), {file});
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        // Rounds both sides, as the tool may print fractions of a point.
        QCOMPARE(QSize(qRound(size.captured(1).toDouble()), qRound(size.captured(2).toDouble())), points);
        // The count is asked of the fake, since landscape turns its 2 pages into 4.
        QCOMPARE(trimmed(pdfPages(file)), texts(1, pages.pageCount()));
        checkTextAtMargins(file, pages.layout);
    }
};

// Creates the application object that the widgets, fonts and event handling here need.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
