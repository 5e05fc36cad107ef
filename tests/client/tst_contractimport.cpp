/*
 * Runs contract sheets through the import and checks both what it reports and what reaches
 * pactinfo. The first tests hand titles and rows straight to sheetimport::run: a valid row is
 * built, some cells are changed, and the outcome or the stored field is compared. Later ones go
 * through real workbooks, the export and the import window, ending with the main window's list. A
 * faulty row gives a refusal text in the outcome, while a missing column title throws an
 * ImportError. Each test starts with its own database, so contract numbers can be reused between
 * them.
 */
#include "client/foundation/datagrid.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/sheetimport.h"
#include "client/output/workbook.h"
#include "client/register/TfrmMain.h"
#include "client/register/Tfrmht_in_excel.h"
#include "client/register/contractimport.h"
#include "common/db/contractcolumns.h"
#include "common/db/dataset.h"
#include "common/db/money.h"
#include "common/db/seed.h"
#include "common/widgets/filedialog.h"
#include "tests/support/clientfixture.h"
#include "tests/support/testdb.h"
#include "tests/support/widgets.h"

#include <QDir>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Built on the first call and then shared, so the reference stays valid for the whole run. The
// position of a title in this list is also the position of its cell in every row made by goodRow.
const QStringList &titles()
{
    static const QStringList all = sheetimport::titles(contractimport::table());
    return all;
}

// A contract that passes every check, as a sheet row in the table's order.
QStringList goodRow(const QString &number)
{
    // Starts with one empty cell per title; columns not set below stay empty, which lets tests
    // rely on them being blank, for example 结束 dates and the renewal terms.
    QStringList cells(titles().size());
    // The title must be one of titles(): indexOf gives -1 for an unknown one, and that is not a
    // valid index into cells.
    const auto set = [&cells](const char *title, const QString &value) {
        cells[titles().indexOf(QString::fromUtf8(title))] = value;
    };
    set("合同编号", number);
    set("合同名称", QStringLiteral("办公楼施工合同"));
    set("收付类型", QStringLiteral("付款"));
    set("合同金额", QStringLiteral("120000.5"));
    set("合同状态", QStringLiteral("执行中"));
    set("合同甲方", QStringLiteral("岚拓科技"));
    set("合同乙方", QStringLiteral("华信建筑"));
    set("合同归档", QStringLiteral("否"));
    set("录入日期", QStringLiteral("2026-03-01"));
    set("录入人", QStringLiteral("系统管理员"));
    return cells;
}

// Takes the row by value, so the caller's row is left as it was. Keys are column titles and, as in
// goodRow, each must exist in titles(). An empty value blanks a cell that goodRow had filled.
QStringList changed(QStringList cells, const QVariantMap &changes)
{
    for (auto c = changes.cbegin(); c != changes.cend(); ++c)
        cells[titles().indexOf(c.key())] = c.value().toString();
    return cells;
}

// The field name is put into the SQL text because a column can't be a bound parameter, so pass
// only literal column names. The contract number is bound.
QVariant stored(Database &db, const char *field, const QString &number)
{
    return db.scalar(QStringLiteral("select %1 from pactinfo where htbh=?").arg(QLatin1String(field)), {number});
}

}  // namespace

// Qt Test calls each private slot as a test, and a slot with a matching _data slot once per row of
// that table. The column names and types in addColumn must agree with the QFETCH lines of the
// test.
class TestContractImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Line 4 (the third data row) carries the changes; the first two lines are good.
    void checksInOrder_data()
    {
        QTest::addColumn<QVariantMap>("line4");
        QTest::addColumn<QString>("refusal");  // empty: all three imported
        const auto row = [](const char *name, const QVariantMap &changes, const char *text) {
            QTest::newRow(name) << changes
                                << (*text ? QStringLiteral("要导入的EXCEL数据中，第4行的") + QString::fromUtf8(text)
                                          : QString());
        };
        row("good", {}, "");
        row("blanks around every value", {{"合同编号", " HT-3 "}, {"合同归档", " 是 "}, {"录入日期", " 2026-03-01 "}},
            "");
        row("no number", {{"合同编号", ""}}, "合同编号为空，不能导入！");
        row("number repeated in the sheet", {{"合同编号", "HT-1"}}, "合同编号在数据库中重复，请检查！");
        row("number already registered", {{"合同编号", "HT-0"}}, "合同编号在数据库中重复，请检查！");
        row("quote in the number", {{"合同编号", "HT'3"}}, "合同编号中有引号，不能导入！");
        // A single blank counts as empty, because values are trimmed before they are checked.
        row("no name", {{"合同名称", " "}}, "合同名称为空，不能导入！");
        row("no payment kind", {{"收付类型", ""}}, "收付类型为空，不能导入！");
        row("no amount", {{"合同金额", ""}}, "合同金额数据格式不是货币型，不能导入！");
        row("amount with a separator", {{"合同金额", "1,200"}}, "合同金额数据格式不是货币型，不能导入！");
        row("no state", {{"合同状态", ""}}, "合同状态为空，不能导入！");
        row("no party A", {{"合同甲方", ""}}, "合同甲方为空，不能导入！");
        row("no party B", {{"合同乙方", ""}}, "合同乙方为空，不能导入！");
        row("not archived either way", {{"合同归档", ""}}, "合同归档为空，不能导入！");
        row("archived Y", {{"合同归档", "Y"}}, "合同归档只能填“是”或“否”，请检查！");
        row("entry date with slashes", {{"录入日期", "2010/04/05"}},
            "录入日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
        row("no entry date", {{"录入日期", ""}}, "录入日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
        row("nobody entered it", {{"录入人", ""}}, "录入人为空，不能导入！");
        // several faults: the first check in order speaks
        row("repeated number before no name", {{"合同编号", "HT-0"}, {"合同名称", ""}},
            "合同编号在数据库中重复，请检查！");
        row("bad amount before no state", {{"合同金额", "x"}, {"合同状态", ""}},
            "合同金额数据格式不是货币型，不能导入！");
        row("no party B before archived Y", {{"合同乙方", ""}, {"合同归档", "Y"}}, "合同乙方为空，不能导入！");
        row("archived Y before a bad entry date", {{"合同归档", "Y"}, {"录入日期", "x"}},
            "合同归档只能填“是”或“否”，请检查！");
        row("bad entry date before nobody", {{"录入日期", "x"}, {"录入人", ""}},
            "录入日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
        // the terms, after the register's checks
        row("terms",
            {{"自动续约", "是"},
             {"续约周期", "1"},
             {"续约周期单位", "年"},
             {"通知期", "30"},
             {"通知期单位", "天"},
             {"提醒天数", "30，7"}},
            "");
        // The export writes the stored 1 for a renewing contract, so the import has to take 1 as
        // well as 是.
        row("renewal as exported", {{"自动续约", "1"}, {"续约周期", "6"}, {"续约周期单位", "月"}}, "");
        row("renewal Y", {{"自动续约", "Y"}}, "自动续约只能填“是”或“否”，请检查！");
        // The unit is valid, so only the fraction can cause the refusal.
        row("period not whole", {{"续约周期", "1.5"}, {"续约周期单位", "年"}}, "续约周期只能填0或正整数，不能导入！");
        row("renewals allowed negative", {{"可续约次数", "-1"}}, "可续约次数只能填0或正整数，不能导入！");
        row("renewals done text", {{"已续约次数", "两次"}}, "已续约次数只能填0或正整数，不能导入！");
        row("notice negative", {{"通知期", "-30"}, {"通知期单位", "天"}}, "通知期只能填0或正整数，不能导入！");
        row("period in weeks", {{"续约周期", "2"}, {"续约周期单位", "周"}}, "续约周期单位只能填“月”或“年”，请检查！");
        row("notice in years", {{"通知期", "1"}, {"通知期单位", "年"}}, "通知期单位只能填“天”或“月”，请检查！");
        // A period above zero needs a unit; the good row has neither, and that passes.
        row("period without unit", {{"续约周期", "2"}}, "续约周期单位为空，不能导入！");
        row("notice without unit", {{"通知期", "2"}}, "通知期单位为空，不能导入！");
        // Here the unit is given and the period is not, so the refusal comes from the renewal
        // needing a period.
        row("renewal without period", {{"自动续约", "是"}, {"续约周期单位", "年"}},
            "自动续约的合同续约周期为空，不能导入！");
        row("days not days", {{"提醒天数", "30;7"}},
            "提醒天数只能填写0到3660之间的整数，用逗号分开，例如“90,60,30,7”！");
        row("register before terms", {{"录入人", ""}, {"自动续约", "Y"}}, "录入人为空，不能导入！");
    }
    void checksInOrder()
    {
        QFETCH(QVariantMap, line4);
        QFETCH(QString, refusal);
        TestDatabase t;
        // Registers HT-0 first, so that the cases using this number meet a contract already in the
        // database. It also accounts for the 1 in the row count below.
        sheetimport::run(t.db(), contractimport::table(), titles(), {goodRow(QStringLiteral("HT-0"))});
        // the sheet's columns in another order than the register's
        QStringList sheetTitles = titles();
        sheetTitles.move(0, sheetTitles.size() - 1);
        // Must make the same move as for the titles, first cell to the end, or values would stand
        // under the wrong titles.
        const auto reordered = [](QStringList cells) {
            cells.move(0, cells.size() - 1);
            return cells;
        };
        const QList<QStringList> rows = {reordered(goodRow(QStringLiteral("HT-1"))),
                                         reordered(goodRow(QStringLiteral("HT-2"))),
                                         reordered(changed(goodRow(QStringLiteral("HT-3")), line4))};
        QList<int> progress;
        const sheetimport::Outcome outcome = sheetimport::run(t.db(), contractimport::table(), sheetTitles, rows,
                                                              [&](int done, int) { progress << done; });
        QCOMPARE(outcome.refusal, refusal);
        const int imported = refusal.isEmpty() ? 3 : 0;
        QCOMPARE(outcome.imported, imported);
        QCOMPARE(t.db().count("select count(*) from pactinfo"), 1 + imported);
        // Progress is reported once per row, counting from 1. After a refusal the calls are left
        // unchecked.
        if (imported)
            QCOMPARE(progress, (QList<int>{1, 2, 3}));
    }

    void storesConvertedValues_data()
    {
        QTest::addColumn<QVariantMap>("cells");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        const QVariant none;
        // Money counts in ten-thousandths: 12345678901.2345 is 123456789012345 units, so all four
        // decimals must survive.
        QTest::newRow("amount exact") << QVariantMap{{"合同金额", "12345678901.2345"}} << "htje"
                                      << QVariant::fromValue(Money::fromUnits(123456789012345));
        QTest::newRow("archived yes") << QVariantMap{{"合同归档", "是"}} << "htsfgd" << QVariant(1);
        QTest::newRow("archived no") << QVariantMap{{"合同归档", "否"}} << "htsfgd" << QVariant(0);
        QTest::newRow("archived as exported") << QVariantMap{{"合同归档", "1"}} << "htsfgd" << QVariant(1);
        QTest::newRow("entry date") << QVariantMap{{"录入日期", "2010-04-05"}} << "htlrrq" << QVariant("2010-04-05");
        QTest::newRow("signing date") << QVariantMap{{"签订日期", "2026-02-28"}} << "htqdrq" << QVariant("2026-02-28");
        // Unlike the entry date, a signing or start date that can't be read doesn't refuse the
        // row; the field is left empty. 2026-02-30 below has the right form but is no calendar
        // day.
        QTest::newRow("signing date no date") << QVariantMap{{"签订日期", "明年"}} << "htqdrq" << none;
        QTest::newRow("start date no date") << QVariantMap{{"开始日期", "2026-02-30"}} << "start_date" << none;
        QTest::newRow("end date empty") << QVariantMap{} << "end_date" << none;
        QTest::newRow("modified date") << QVariantMap{{"修改日期", "2026-12-31"}} << "htxgrq" << QVariant("2026-12-31");
        QTest::newRow("optional text trimmed") << QVariantMap{{"合同标的", "  钢材  "}} << "htbd" << QVariant("钢材");
        QTest::newRow("empty optional text") << QVariantMap{} << "money_type" << QVariant("");
        QTest::newRow("last column") << QVariantMap{{"备注", "备注文字"}} << "bz" << QVariant("备注文字");
        QTest::newRow("renews") << QVariantMap{{"自动续约", "是"}, {"续约周期", "1"}, {"续约周期单位", "年"}} << "zdxy"
                                << QVariant(1);
        QTest::newRow("renews not") << QVariantMap{{"自动续约", "否"}} << "zdxy" << QVariant(0);
        QTest::newRow("renews empty") << QVariantMap{} << "zdxy" << QVariant(0);
        QTest::newRow("period") << QVariantMap{{"续约周期", "18"}, {"续约周期单位", "月"}} << "xyzq" << QVariant(18);
        QTest::newRow("period unit") << QVariantMap{{"续约周期", "18"}, {"续约周期单位", "月"}} << "xyzqdw"
                                     << QVariant("月");
        QTest::newRow("no limit") << QVariantMap{} << "kxycs" << QVariant(0);
        QTest::newRow("renewals done") << QVariantMap{{"已续约次数", "4"}} << "yxycs" << QVariant(4);
        QTest::newRow("notice unit") << QVariantMap{{"通知期", "2"}, {"通知期单位", "月"}} << "tzqdw" << QVariant("月");
        // Mixed separators are accepted, and the days are stored with plain commas from the
        // largest to the smallest: 7, 30 and 90 become 90,30,7.
        QTest::newRow("days stored form") << QVariantMap{{"提醒天数", "7、30 90"}} << "txts" << QVariant("90,30,7");
    }
    void storesConvertedValues()
    {
        QFETCH(QVariantMap, cells);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        TestDatabase t;
        const QString number = QStringLiteral("HT-1");
        QVERIFY(sheetimport::run(t.db(), contractimport::table(), titles(), {changed(goodRow(number), cells)})
                    .refusal.isEmpty());
        // The byte array from toLatin1 is a temporary that lives until the end of this statement,
        // long enough for the call to use its pointer.
        const QVariant value = stored(t.db(), field.toLatin1().constData(), number);
        // A null expectation accepts either NULL or empty text. Money is compared as Money to keep
        // it exact, and the rest as text, so the integer type the database returns doesn't matter.
        if (expected.isNull())
            QVERIFY2(value.isNull() || value.toString().isEmpty(), qPrintable(value.toString()));
        else if (expected.typeId() == qMetaTypeId<Money>())
            QCOMPARE(value.value<Money>(), expected.value<Money>());
        else
            QCOMPARE(value.toString(), expected.toString());
    }

    void needsEveryTitle()
    {
        TestDatabase t;
        // Walks the table itself, so a required column added later is covered without changing
        // this test.
        for (const sheetimport::Column &column : contractimport::table().columns) {
            const QString title = QString::fromUtf8(column.title);
            if (column.optional)
                continue;
            QStringList sheetTitles = titles();
            // The row keeps its full number of cells; the missing title has to be noticed from the
            // title line alone.
            sheetTitles.removeAll(title);
            try {
                sheetimport::run(t.db(), contractimport::table(), sheetTitles, {goodRow(QStringLiteral("HT-1"))});
                // Reached only if run didn't throw. The refusal in the outcome isn't looked at,
                // since a missing title is reported by the exception.
                QFAIL(qPrintable(title + QStringLiteral(" was not required")));
            } catch (const sheetimport::ImportError &e) {
                QCOMPARE(QString::fromStdString(e.what()),
                         QStringLiteral("Excel文件的第1行缺少列标题“%1”，不能导入！").arg(title));
            }
        }
        QCOMPARE(t.db().count("select count(*) from pactinfo"), 0);
    }

    // A workbook made before the terms imports them empty.
    void termsMayBeMissing()
    {
        TestDatabase t;
        QStringList sheetTitles = titles(), cells = goodRow(QStringLiteral("HT-1"));
        for (const char *field : {"zdxy", "xyzq", "xyzqdw", "kxycs", "yxycs", "tzq", "tzqdw", "txts"}) {
            // The title is looked up from the field name, and the title and its cell are removed
            // at the same index, so the remaining columns stay aligned.
            const qsizetype at = sheetTitles.indexOf(contractFieldTitle(QLatin1String(field)));
            QVERIFY(at >= 0);
            sheetTitles.removeAt(at);
            cells.removeAt(at);
        }
        QCOMPARE(sheetimport::run(t.db(), contractimport::table(), sheetTitles, {cells}).imported, 1);
        // The comparisons also rule out NULL, which never equals 0 or '' in SQL: missing columns
        // must be stored as zeros and empty texts.
        QCOMPARE(t.db().count("select count(*) from pactinfo where zdxy=0 and xyzq=0 and xyzqdw='' and kxycs=0 and "
                              "yxycs=0 and tzq=0 and tzqdw='' and txts=''"),
                 1);
    }

    // The register exported with the import's columns imports again with the same terms.
    void exportedTermsImportAgain()
    {
        ClientFixture f;
        const auto cells = [](const char *number, const char *renews, const char *period, const char *unit,
                              const char *allowed, const char *done, const char *notice, const char *noticeUnit,
                              const char *days) {
            return changed(goodRow(QString::fromLatin1(number)),
                           {{"自动续约", renews},
                            {"续约周期", period},
                            {"续约周期单位", QString::fromUtf8(unit)},
                            {"可续约次数", allowed},
                            {"已续约次数", done},
                            {"通知期", notice},
                            {"通知期单位", QString::fromUtf8(noticeUnit)},
                            {"提醒天数", days}});
        };
        // Three shapes of terms: a renewing contract with everything filled, one that doesn't
        // renew but has periods, and one that is empty except for a reminder on day 0.
        const QList<QStringList> rows = {cells("HT-1", "是", "1", "年", "3", "2", "30", "天", "60,7"),
                                         cells("HT-2", "否", "6", "月", "0", "0", "2", "月", ""),
                                         cells("HT-3", "", "", "", "", "", "", "", "0")};
        QCOMPARE(sheetimport::run(f.t.db(), contractimport::table(), titles(), rows).imported, 3);
        const QString terms = QStringLiteral("select htbh, zdxy, xyzq, xyzqdw, kxycs, yxycs, tzq, tzqdw, txts, htsfgd "
                                             "from pactinfo order by htbh");
        // Runs the query anew on each call, so the same function gives the state before the export
        // and after the second import.
        const auto termsStored = [&] {
            QStringList all;
            QSqlQuery q = f.t.db().exec(terms);
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i).toString();
                all << row.join(u'|');
            }
            return all;
        };
        const QStringList before = termsStored();
        // Anchors the comparison to known values: 是 became the leading 1 after the number, and the
        // last 0 is the 否 of the archive column.
        QCOMPARE(before.first(), QStringLiteral("HT-1|1|1|年|3|2|30|天|60,7|0"));

        Dataset &list = f.dm->UniQry1();
        list.open(QStringLiteral("select * from pactinfo order by htbh"));
        QStringList fields, widths;
        // Fields, widths and titles() are parallel lists, all in the order of the table's columns;
        // a different order here would export values under the wrong titles.
        for (const sheetimport::Column &c : contractimport::table().columns) {
            fields << QLatin1String(c.field);
            widths << QStringLiteral("10");
        }
        TDBGridToExcel exporter;
        exporter.OpenAfterExport = false;
        QTemporaryDir dir;
        exporter.setFileName(dir.filePath(QStringLiteral("register.xlsx")));
        QCOMPARE(exporter.ExportDataSet(&list, fields, widths, titles()), 3);
        list.close();

        // Without this the second import would be refused, as all three numbers would already be
        // registered.
        f.t.db().exec("delete from pactinfo");
        // Has to happen while dir exists, because QTemporaryDir deletes its files when it goes out
        // of scope.
        const Sheet sheet = readFirstSheet(exporter.writtenFile());
        const sheetimport::Outcome again =
            sheetimport::run(f.t.db(), contractimport::table(), sheet.titles, sheet.rows);
        QCOMPARE(again.refusal, QString());
        QCOMPARE(termsStored(), before);
    }

    // What the button opens is what the import reads.
    void templateCarriesTheTitles()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("template.xlsx"));
        sheetimport::writeTemplate(file, titles());
        const Sheet sheet = readFirstSheet(file);
        QCOMPARE(sheet.titles, titles());
        QVERIFY(sheet.rows.isEmpty());
    }

    void readsRealWorkbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("contracts");  // afterwards, with the one already registered
        // Each workbook exists in both formats and must give the same result, so the seven cases
        // make fourteen rows.
        for (const char *kind : {"xls", "xlsx"}) {
            // Fills only the file column and returns the row, so that each call below streams in
            // the other two.
            const auto row = [kind](const char *name) -> QTestData & {
                return QTest::addRow("%s.%s", name, kind) << QStringLiteral("%1.%2").arg(name, kind);
            };
            // The part before the bar tells the outcomes apart: 提醒 stands for an import that went
            // through, even with 0 contracts, and 提示 for a refusal.
            row("contracts-ok") << "提醒|数据导入成功！本次共导入数据3条。" << 4;
            row("contracts-missing-name") << "提示|要导入的EXCEL数据中，第4行的合同名称为空，不能导入！" << 1;
            row("contracts-repeated-number")
                << "提示|要导入的EXCEL数据中，第4行的合同编号在数据库中重复，请检查！" << 1;
            row("contracts-archived-y") << "提示|要导入的EXCEL数据中，第3行的合同归档只能填“是”或“否”，请检查！" << 1;
            row("contracts-bad-signing-date") << "提醒|数据导入成功！本次共导入数据2条。" << 3;
            row("contracts-entry-date-slashes")
                << "提示|要导入的EXCEL数据中，第3行的录入日期格式不是日期型，日期格式为“yyyy-mm-dd”！" << 1;
            row("contracts-title-only") << "提醒|数据导入成功！本次共导入数据0条。" << 1;
        }
    }
    void readsRealWorkbooks()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QFETCH(int, contracts);
        ClientFixture f;
        sheetimport::run(f.t.db(), contractimport::table(), titles(), {goodRow(QStringLiteral("HT-0"))});
        Tfrmht_in_excel form(*f.dm);
        // Sets the dialog's answer before the clicks, so no real file dialog has to be operated.
        FileDialog::setNextFileName(QDir(QStringLiteral(TEST_DATA)).filePath(file));
        click(&form, "BitBtn1");
        click(&form, "Btnok");
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(f.t.db().count("select count(*) from pactinfo"), contracts);
        // HT-0 was registered before the window was used, so it is in the table's count but not in
        // the window's.
        QCOMPARE(form.imported(), contracts - 1);
        // the path stays after a refusal, and goes after an import
        QCOMPARE(child<QLineEdit>(&form, "Edtexcelpath")->text().isEmpty(), shown.startsWith(QStringLiteral("提醒")));
        // Matches both formats. 8800012345 units are 880001.2345, which shows that the four
        // decimals survive reading from a real workbook.
        if (file.startsWith(QStringLiteral("contracts-ok"))) {
            QCOMPARE(stored(f.t.db(), "htje", QStringLiteral("HT-20260301-0002")).value<Money>(),
                     Money::fromUnits(8800012345));
            QCOMPARE(stored(f.t.db(), "htqdrq", QStringLiteral("HT-20260301-0001")).toString(),
                     QStringLiteral("2026-02-15"));
        }
        // The contract itself was imported; only its unreadable signing date is missing.
        if (file.startsWith(QStringLiteral("contracts-bad-signing-date")))
            QVERIFY(stored(f.t.db(), "htqdrq", QStringLiteral("HT-20260301-0002")).toString().isEmpty());
    }

    // Opened from the main window: the imported contracts are in its list while the import window
    // is still open, for another file.
    void importedContractsShowInTheMainListAtOnce()
    {
        ClientFixture f;
        share::current_czy = QString::fromUtf8(AdministratorName);
        TfrmMain w(*f.dm);
        share::login_ok = 1;
        w.showContents();
        QCOMPARE(f.dm->UniQry1().count(), 0);
        QStringList listed;
        // Registered before the click that opens the window. The list is read inside the callback,
        // before reject, since the test is about the main grid being current while the import
        // window is still open.
        whenDialogOpens<Tfrmht_in_excel>(&w, [&](Tfrmht_in_excel *form) {
            FileDialog::setNextFileName(QDir(QStringLiteral(TEST_DATA)).filePath(QStringLiteral("contracts-ok.xlsx")));
            click(form, "BitBtn1");
            click(form, "Btnok");
            const QAbstractItemModel *grid = child<DataGrid>(&w, "DBGridEh1")->view()->model();
            for (int row = 0; row < grid->rowCount(); ++row)
                listed << grid->index(row, 0).data().toString();
            form->reject();
        });
        click(&w, "BtnHt_In_Excel");
        // Checked after the click, outside the callback, where a failed comparison returns from
        // the test itself. If the window never opened, listed would be empty and the comparison
        // below would fail.
        QCOMPARE(shownTexts(), QStringList{"提醒|数据导入成功！本次共导入数据3条。"});
        // Sorted because the order of the main list is not what is tested.
        listed.sort();
        QCOMPARE(listed, (QStringList{"HT-20260301-0001", "HT-20260301-0002", "HT-20260301-0003"}));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the class, for its slots to be found.
QTEST_MAIN(TestContractImport)
#include "tst_contractimport.moc"
