#include "client/output/sheetimport.h"
#include "client/output/sheetimportdialog.h"
#include "client/reference/Tfrmwldw_in_excel.h"
#include "client/reference/partnerimport.h"
#include "client/register/Tfrmht_in_excel.h"
#include "client/register/contractimport.h"
#include "common/db/money.h"
#include "common/db/schema.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/testdb.h"
#include "tests/support/widgets.h"
#include "tests/support/workbookwriter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

enum class Import { Contracts, Partners };

// How the file the operator picks is made.
enum class Book {
    Committed,           // a workbook from the test data, as it is
    Renamed,             // a workbook from the test data under another extension
    Empty,               // no bytes at all
    CsvOfTitles,         // the import's titles and a good row as comma-separated text
    NoTitleRow,          // good rows from line 1 on
    TitlesUnderHeading,  // a heading on line 1, the titles on line 2
    BadLastRow,          // 2,000 good rows and a bad one after them
    OverlongLastRow,     // the same, the last row's text longer than its column takes
};

}  // namespace

Q_DECLARE_METATYPE(Import)
Q_DECLARE_METATYPE(Book)

namespace {

QString testData(const QString &name)
{
    return QDir(QStringLiteral(TEST_DATA)).filePath(name);
}

const QStringList &titlesOf(Import import)
{
    static const QStringList contracts = sheetimport::titles(contractimport::table());
    static const QStringList partners = sheetimport::titles(partnerimport::table());
    return import == Import::Contracts ? contracts : partners;
}

// A row as cells of the sheet: QString a text cell, double a number cell, QDate a date cell.
using Cells = QVariantList;

Cells withCell(Import import, Cells cells, const char *title, const QVariant &value)
{
    const int at = titlesOf(import).indexOf(QString::fromUtf8(title));
    if (at < 0)
        qFatal("no title %s", title);
    cells[at] = value;
    return cells;
}

// Contract n: amounts with four decimals as number cells, dates as date cells.
qint64 amountUnits(int n)
{
    return qint64(n) * 10000000 + n % 10000;
}

QString contractNumber(int n)
{
    return QStringLiteral("HT-%1").arg(n, 6, 10, QLatin1Char('0'));
}

Cells goodContract(int n)
{
    Cells cells(titlesOf(Import::Contracts).size(), QString());
    const auto set = [&](const char *title, const QVariant &value) {
        cells = withCell(Import::Contracts, cells, title, value);
    };
    set("合同编号", contractNumber(n));
    set("合同名称", QStringLiteral("办公楼施工合同第%1号").arg(n));
    set("合同分类", QStringLiteral("工程类"));
    set("收付类型", QStringLiteral("付款"));
    set("合同金额", double(amountUnits(n)) / Money::Scale);
    set("货币类型", QStringLiteral("人民币"));
    set("签订日期", QDate(2026, 1, 1).addDays(n % 365));
    set("合同甲方", QStringLiteral("岚拓科技"));
    set("合同乙方", QStringLiteral("华信建筑"));
    set("合同状态", QStringLiteral("执行中"));
    set("合同归档", n % 2 ? QStringLiteral("是") : QStringLiteral("否"));
    set("录入日期", QDate(2026, 3, 1));
    set("录入人", QStringLiteral("系统管理员"));
    return cells;
}

Cells goodPartner(int n)
{
    Cells cells(titlesOf(Import::Partners).size(), QString());
    const auto set = [&](const char *title, const QVariant &value) {
        cells = withCell(Import::Partners, cells, title, value);
    };
    set("单位编号", QStringLiteral("W%1").arg(n, 5, 10, QLatin1Char('0')));
    set("单位名称", QStringLiteral("往来单位%1").arg(n));
    set("单位分类", QStringLiteral("客户"));
    set("联系人", QStringLiteral("张伟"));
    set("手机", 13800000000.0 + n);
    set("邮政编码", 100080.0);
    return cells;
}

Cells goodRow(Import import, int n)
{
    return import == Import::Contracts ? goodContract(n) : goodPartner(n);
}

Cells titleCells(Import import)
{
    Cells cells;
    for (const QString &title : titlesOf(import))
        cells << title;
    return cells;
}

// The titles, `rows` good rows and `last` after them.
void writeRowsThen(const QString &file, Import import, int rows, const Cells &last)
{
    writeWorkbook(file, rows + 2, [&](int line) {
        if (line == 1)
            return titleCells(import);
        return line == rows + 2 ? last : goodRow(import, line - 1);
    });
}

void writeText(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
}

// Rows in every table, but the workstation registry, which the server keeps for itself.
QMap<QString, qint64> rowCounts(Database &db)
{
    QMap<QString, qint64> counts;
    for (const TableDef &table : schema::tables())
        if (table.name != QLatin1String("cstate"))
            counts.insert(table.name, db.count(QStringLiteral("select count(*) from %1").arg(table.name)));
    return counts;
}

struct ImportFixture : ClientFixture
{
    std::unique_ptr<SheetImportDialog> window;
    QTemporaryDir files;

    explicit ImportFixture(Import import)
    {
        share::current_czy = QStringLiteral("系统管理员");
        // something registered already, which an import must neither lose nor double
        if (import == Import::Contracts) {
            t.db().exec("insert into pactinfo (htbh, htmc, htje) values ('HT-0', ?, ?)",
                        {QStringLiteral("已有合同"), t.db().dialect().toDb(QVariant::fromValue(Money::fromWhole(1)))});
            window = std::make_unique<Tfrmht_in_excel>(*dm);
        } else {
            t.db().exec("insert into wldwzl (dwbh, dwmc) values ('0001', ?)", {QStringLiteral("岚拓科技")});
            window = std::make_unique<Tfrmwldw_in_excel>(*dm);
        }
    }

    // Picks the file in the window and imports it; what the window showed.
    QStringList import(const QString &file)
    {
        FileDialog::setNextFileName(file);
        click(window.get(), "BitBtn1");
        click(window.get(), "Btnok");
        return shownTexts();
    }
};

QString succeeded(int rows)
{
    return QStringLiteral("提醒|数据导入成功！本次共导入数据%1条。").arg(rows);
}

QString refused(int line, const QString &why)
{
    return QStringLiteral("提示|要导入的EXCEL数据中，第%1行的%2").arg(line).arg(why);
}

QString unreadable(const char *why)
{
    return QStringLiteral("错误|无法读取Excel文件：") + QString::fromUtf8(why);
}

}  // namespace

class TestHostileWorkbooks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Whatever the file, the operator reads what is wrong with it, nothing is written, and the
    // window takes the next file.
    void refusesWithoutWriting_data()
    {
        QTest::addColumn<Import>("import");
        QTest::addColumn<Book>("book");
        QTest::addColumn<QString>("source");  // the test data a book starts from
        QTest::addColumn<QString>("name");    // as the operator picks it
        QTest::addColumn<QString>("shown");
        const QString notABook = unreadable("文件不是Excel工作簿（.xls或.xlsx）");
        for (Import import : {Import::Contracts, Import::Partners}) {
            const bool contracts = import == Import::Contracts;
            const char *what = contracts ? "contracts" : "partners";
            const QString prefix = QString::fromLatin1(what);
            const auto row = [&](const char *name, Book book, const QString &source, const QString &picked,
                                 const QString &shown) {
                QTest::addRow("%s: %s", what, name) << import << book << source << picked << shown;
            };
            const QString damaged = unreadable("文件不完整或已损坏");
            row("truncated .xls", Book::Committed, "truncated.xls", "truncated.xls", damaged);
            row("truncated .xlsx", Book::Committed, "truncated.xlsx", "truncated.xlsx", damaged);
            row("empty file .xls", Book::Empty, "", "empty.xls", notABook);
            row("empty file .xlsx", Book::Empty, "", "empty.xlsx", notABook);
            // an empty sheet has no rows to refuse: the operator is told none came in
            row("empty sheet .xls", Book::Committed, "partners-empty-sheet.xls", "empty-sheet.xls", succeeded(0));
            row("empty sheet .xlsx", Book::Committed, "partners-empty-sheet.xlsx", "empty-sheet.xlsx", succeeded(0));
            row("password", Book::Committed, "password-protected.xlsx", "password-protected.xlsx",
                unreadable("文件设有密码，请先在Excel中取消密码再导入"));
            // the content decides, not the name: the refusal is the sheet's own
            const QString line4 = refused(
                4, contracts ? QStringLiteral("合同名称为空，不能导入！") : QStringLiteral("单位编号为空，不能导入！"));
            const QString bad4 =
                prefix + (contracts ? QStringLiteral("-missing-name") : QStringLiteral("-empty-number"));
            row(".xlsx named .xls", Book::Renamed, bad4 + ".xlsx", "book.xls", line4);
            row(".xls named .xlsx", Book::Renamed, bad4 + ".xls", "book.xlsx", line4);
            row("text named .xls", Book::Committed, "not-a-workbook.xls", "not-a-workbook.xls", notABook);
            row("csv of good rows named .xls", Book::CsvOfTitles, "", "saved-as-csv.xls", notABook);
            const QString firstTitle = QStringLiteral("错误|Excel文件的第1行缺少列标题“%1”，不能导入！")
                                           .arg(contracts ? QStringLiteral("合同编号") : QStringLiteral("单位编号"));
            row("no title row", Book::NoTitleRow, "", "no-titles.xlsx", firstTitle);
            row("titles under a heading", Book::TitlesUnderHeading, "", "heading.xlsx", firstTitle);
            row("bad value in the last of 2,001 rows", Book::BadLastRow, "", "bad-last.xlsx",
                refused(2002,
                        contracts ? QStringLiteral("合同金额数据格式不是货币型，不能导入！")
                                  : QStringLiteral("单位编号在数据库中重复，请检查！")));
            row("over-long text in the last of 2,001 rows", Book::OverlongLastRow, "", "long-last.xlsx",
                refused(2002,
                        contracts ? QStringLiteral("合同名称超过200个字符，不能导入！")
                                  : QStringLiteral("联系人超过50个字符，不能导入！")));
        }
    }
    void refusesWithoutWriting()
    {
        QFETCH(Import, import);
        QFETCH(Book, book);
        QFETCH(QString, source);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        ImportFixture f(import);
        const QString file = f.files.filePath(name);
        const int goodRows = 2000;
        switch (book) {
        case Book::Committed:
        case Book::Renamed:
            QVERIFY(QFile::copy(testData(source), file));
            break;
        case Book::Empty:
            writeText(file, {});
            break;
        case Book::CsvOfTitles: {
            QStringList lines{titlesOf(import).join(u',')};
            QStringList cells;
            for (const QVariant &cell : goodRow(import, 1))
                cells << cell.toString();
            lines << cells.join(u',');
            writeText(file, lines.join(u'\n').toUtf8());
            break;
        }
        case Book::NoTitleRow:
            writeWorkbook(file, 3, [&](int line) { return goodRow(import, line); });
            break;
        case Book::TitlesUnderHeading:
            writeWorkbook(file, 4, [&](int line) {
                if (line == 1)
                    return Cells{QStringLiteral("导入数据")};
                return line == 2 ? titleCells(import) : goodRow(import, line);
            });
            break;
        case Book::BadLastRow:
            writeRowsThen(file, import, goodRows,
                          import == Import::Contracts
                              ? withCell(import, goodRow(import, goodRows + 1), "合同金额", QStringLiteral("1,200.00"))
                              : goodRow(import, 1));
            break;
        case Book::OverlongLastRow:
            writeRowsThen(file, import, goodRows,
                          import == Import::Contracts
                              ? withCell(import, goodRow(import, goodRows + 1), "合同名称", QString(201, u'合'))
                              : withCell(import, goodRow(import, goodRows + 1), "联系人", QString(51, u'张')));
            break;
        }
        const QMap<QString, qint64> before = rowCounts(f.t.owner());

        QCOMPARE(f.import(file), QStringList{shown});
        QVERIFY(!f.t.db().inTransaction());
        QCOMPARE(rowCounts(f.t.owner()), before);
        QCOMPARE(f.window->imported(), 0);
        // a refused file stays in the box, to be put right and tried again
        if (!shown.startsWith(QStringLiteral("提醒")))
            QCOMPARE(QDir::fromNativeSeparators(child<QLineEdit>(f.window.get(), "Edtexcelpath")->text()), file);

        // the same window then takes a good workbook
        const QString ok =
            testData(QLatin1String(import == Import::Contracts ? "contracts-ok.xlsx" : "partners-ok.xlsx"));
        QCOMPARE(f.import(ok), QStringList{succeeded(3)});
        const QString table = QLatin1String(import == Import::Contracts ? "pactinfo" : "wldwzl");
        QCOMPARE(rowCounts(f.t.owner()).value(table), before.value(table) + 3);
        QCOMPARE(f.window->imported(), 3);
    }

    // A name as long as its column takes makes a longer short code than the short code's column takes.
    void longPartnerNameStillImports()
    {
        ImportFixture f(Import::Partners);
        const QString file = f.files.filePath(QStringLiteral("long-name.xlsx"));
        const QString name(200, u'X');
        writeRowsThen(file, Import::Partners, 1, withCell(Import::Partners, goodPartner(2), "单位名称", name));

        QCOMPARE(f.import(file), QStringList{succeeded(2)});
        QCOMPARE(f.t.db().scalar("select dwmc from wldwzl where dwbh='W00002'").toString(), name);
        QCOMPARE(f.t.db().scalar("select pyjm from wldwzl where dwbh='W00002'").toString(), QString(100, u'X'));
    }

    // A workbook that opens on a chart still has its rows on the first worksheet.
    void chartSheetBeforeTheRows_data()
    {
        QTest::addColumn<Import>("import");
        QTest::newRow("contracts") << Import::Contracts;
        QTest::newRow("partners") << Import::Partners;
    }
    void chartSheetBeforeTheRows()
    {
        QFETCH(Import, import);
        ImportFixture f(import);
        const QString file = f.files.filePath(QStringLiteral("chart-first.xlsx"));
        writeWorkbook(
            file, 4, [&](int line) { return line == 1 ? titleCells(import) : goodRow(import, line - 1); }, true);
        const QString table = QLatin1String(import == Import::Contracts ? "pactinfo" : "wldwzl");
        const qint64 before = f.t.db().count(QStringLiteral("select count(*) from %1").arg(table));

        QCOMPARE(f.import(file), QStringList{succeeded(3)});
        QCOMPARE(f.t.db().count(QStringLiteral("select count(*) from %1").arg(table)), before + 3);
    }

    // A register's worth of contracts in one workbook: all of them, exactly, or none at all.
    void largeWorkbook_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("badLast");
        // Each row costs two round trips to a server: 100,000 rows there took over 30 s a case.
        const int rows = TestDatabase::engine() == Engine::PostgreSQL ? 20000 : 100000;
        QTest::newRow("all good") << rows << false;
        QTest::newRow("the last row bad") << rows << true;
    }
    void largeWorkbook()
    {
        QFETCH(int, rows);
        QFETCH(bool, badLast);
        ImportFixture f(Import::Contracts);
        const QString file = f.files.filePath(QStringLiteral("register.xlsx"));
        writeWorkbook(file, rows + 1, [&](int line) {
            if (line == 1)
                return titleCells(Import::Contracts);
            const Cells cells = goodContract(line - 1);
            return badLast && line == rows + 1 ? withCell(Import::Contracts, cells, "合同归档", QStringLiteral("Y"))
                                               : cells;
        });
        const QMap<QString, qint64> before = rowCounts(f.t.owner());

        const QStringList shown = f.import(file);
        if (badLast) {
            QCOMPARE(shown, QStringList{refused(rows + 1, QStringLiteral("合同归档只能填“是”或“否”，请检查！"))});
            QCOMPARE(rowCounts(f.t.owner()), before);
            return;
        }
        QCOMPARE(shown, QStringList{succeeded(rows)});
        Database &db = f.t.owner();
        QCOMPARE(db.count("select count(*) from pactinfo"), rows + 1);
        for (int n : {1, rows / 2 + 1, rows}) {
            const QVariantList number{contractNumber(n)};
            QCOMPARE(db.scalar("select htje from pactinfo where htbh=?", number).value<Money>(),
                     Money::fromUnits(amountUnits(n)));
            QCOMPARE(db.scalar("select htmc from pactinfo where htbh=?", number).toString(),
                     QStringLiteral("办公楼施工合同第%1号").arg(n));
            QCOMPARE(db.scalar("select htqdrq from pactinfo where htbh=?", number).toString(),
                     QDate(2026, 1, 1).addDays(n % 365).toString(Qt::ISODate));
            QCOMPARE(db.scalar("select htlrrq from pactinfo where htbh=?", number).toString(),
                     QStringLiteral("2026-03-01"));
            QCOMPARE(db.scalar("select htsfgd from pactinfo where htbh=?", number).toInt(), n % 2);
        }
        // every amount exact: their sum to the ten-thousandth
        qint64 total = Money::fromWhole(1).units();  // the contract registered before
        for (int n = 1; n <= rows; ++n)
            total += amountUnits(n);
        QCOMPARE(db.scalar("select sum(htje) as htje from pactinfo").value<Money>(), Money::fromUnits(total));
    }
};

QTEST_MAIN(TestHostileWorkbooks)
#include "tst_hostileworkbooks.moc"
