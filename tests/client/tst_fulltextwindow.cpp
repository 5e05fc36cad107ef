/*
 * Tests the full-text search window by driving it as an operator would: keys are typed into its
 * search box, Enter runs the search, and the hits grid, the count label and the painted pixels are
 * checked. HitsFixture puts two contracts with one text file each into the database before a
 * window is built, and search() does the typing for each test. UrlOpener catches the file URL
 * handed to the desktop, so the opened copy can be read back.
 */
#include "client/foundation/datagrid.h"
#include "client/register/Tfrmhtqwss.h"
#include "common/db/contractfiles.h"
#include "common/db/fulltext.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QUrl>

namespace {

// The expected hits depend on this sentence: 违约金 follows the five characters 甲方应支付, and 百分之五
// occurs once. The other file's text holds neither, and 延期 is in no text, so the first two
// searches give one hit and the third none.
const QString Clause = QStringLiteral("甲方应支付违约金，按合同总额的百分之五计算。");

struct HitsFixture : ClientFixture
{
    HitsFixture()
    {
        Database &db = dm->db();
        db.exec("insert into pactinfo (htbh, htmc) values ('HT-1', ?), ('HT-2', ?)",
                {QStringLiteral("采购合同"), QStringLiteral("服务协议")});
        add("HT-1", QStringLiteral("条款.txt"), Clause.toUtf8());
        add("HT-2", QStringLiteral("附言.txt"), QStringLiteral("请于月底前付款。").toUtf8());
    }
    void add(const char *contract, const QString &name, const QByteArray &bytes)
    {
        // The extracted text is stored under the hash that add() returns, so the file has to be
        // added first.
        const auto file = contractfiles::add(dm->db(), contract, name, bytes, QStringLiteral("张三"));
        fulltext::store(dm->db(), file.sha256, textextract::extract(name, bytes));
    }
};

// Stands in for the desktop's program for a file.
class UrlOpener : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
    // Qt calls the handler by its name, so open() has to stay a slot taking a QUrl. The
    // registration holds for the whole process, hence its withdrawal in the destructor.
    UrlOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

QTableView *gridOf(QWidget *window)
{
    return child<DataGrid>(window, "GrdHits")->view();
}

// The columns of the passage cell of `row` painted in the hit background.
QList<int> highlightedColumns(QTableView *view, int row)
{
    const QRect cell = view->visualRect(view->model()->index(row, 3));
    const QImage shot = view->viewport()->grab(cell).toImage();
    QList<int> columns;
    // Each x is listed once, at its topmost matching pixel, so the list ascends: first() is the
    // left edge of the highlight and size() counts its pixel columns.
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            if (shot.pixelColor(x, y) == HitDelegate::HitBackground) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

void search(Tfrmhtqwss &window, const QString &typed)
{
    auto *edit = child<QLineEdit>(&window, "Edtnr");
    edit->clear();
    typeKeys(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace

class TestFullTextWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Typed and Enter: the file is listed with its contract, the word highlighted where it is.
    void typedWordIsListedAndHighlighted()
    {
        HitsFixture f;
        Tfrmhtqwss window(*f.dm);
        window.show();
        search(window, QStringLiteral("违约金"));
        QCOMPARE(window.hits().rowCount(), 1);
        QCOMPARE(window.hits().value(0, QStringLiteral("htbh")).toString(), QStringLiteral("HT-1"));
        QCOMPARE(window.hits().value(0, QStringLiteral("htmc")).toString(), QStringLiteral("采购合同"));
        QCOMPARE(window.hits().value(0, QStringLiteral("wjmc")).toString(), QStringLiteral("条款.txt"));
        QCOMPARE(child<QLabel>(&window, "LblCount")->text(), QStringLiteral("共有 1 个文件含有“违约金”"));
        QTableView *view = gridOf(&window);
        // Enter in the search box also moves the focus to the first hit, which lets a second Enter
        // open it.
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(window.focusWidget(), view);

        const QList<int> highlighted = highlightedColumns(view, 0);
        const QFontMetrics metrics(view->font());
        const int before = metrics.horizontalAdvance(QStringLiteral("甲方应支付"));
        const int hit = metrics.horizontalAdvance(QStringLiteral("违约金"));
        QVERIFY(!highlighted.isEmpty());
        // The highlight should start after the width of the five characters before the word; the 8
        // pixels leave room for the cell's margin.
        QVERIFY2(qAbs(highlighted.first() - before) <= 8, qPrintable(QString::number(highlighted.first())));
        QVERIFY(qAbs(highlighted.size() - hit) <= 2);
    }

    // Enter on the hit opens a copy of the file, as the contract's file list does.
    void enterOpensTheFile()
    {
        HitsFixture f;
        UrlOpener opener;
        Tfrmhtqwss window(*f.dm);
        window.show();
        search(window, QStringLiteral("百分之五"));
        QTest::keyClick(gridOf(&window), Qt::Key_Return);
        QCOMPARE(opener.opened.size(), 1);
        QFile copy(opener.opened.first().toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), Clause.toUtf8());
        QVERIFY(copy.fileName().endsWith(QStringLiteral("条款.txt")));
    }

    void nothingFoundOrNothingTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("count");
        QTest::newRow("not there") << QStringLiteral("延期") << QStringList() << QStringLiteral("没有文件含有“延期”");
        QTest::newRow("nothing typed") << QStringLiteral("  ")
                                       << QStringList{QStringLiteral("提示|请输入要查找的文字！")} << QString();
    }
    void nothingFoundOrNothingTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, count);
        HitsFixture f;
        Tfrmhtqwss window(*f.dm);
        window.show();
        // Empties the record of shown messages, so that the comparison after the search sees only
        // what the search brought up.
        shownTexts();
        const QString before = child<QLabel>(&window, "LblCount")->text();
        search(window, typed);
        QCOMPARE(window.hits().rowCount(), 0);
        QCOMPARE(shownTexts(), shown);
        // An empty count in the table means the label must keep the text it had before the search,
        // as for the two blanks.
        QCOMPARE(child<QLabel>(&window, "LblCount")->text(), count.isEmpty() ? before : count);
    }
};

QTEST_MAIN(TestFullTextWindow)
#include "tst_fulltextwindow.moc"
