/*
 * Drives the query windows as a user would and checks what their grids, footers, search dialogs
 * and printed layouts show. QueryFixture fills the database, a window runs its query, and the
 * tests read the window's dataset, mostly through column(). The radio buttons, the refresh button
 * and a search refill that same dataset. searchWith() opens the modal search dialog, lets a
 * callback fill it through apply() and presses its search button, after which the window's list
 * holds the result.
 */
#include "client/foundation/datagrid.h"
#include "client/output/reportdata.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/queries/QuerySearch.h"
#include "client/queries/QueryWindow.h"
#include "client/queries/paymentstats.h"
#include "client/queries/recordqueries.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using Kind = RecordKind;

namespace {

// Two contracts, archived HT-A and unarchived HT-B, with execution notes and breaches; one note
// belongs to no contract.
struct QueryFixture : ClientFixture
{
    // The rows have to exist before a window is constructed, because the tests read its list
    // straight afterwards without a reload.
    QueryFixture()
    {
        dm->db().exec("insert into pactinfo (htbh, htmc, htsfgd, htfl) values ('HT-A', ?, 1, ?), ('HT-B', ?, 0, ?)",
                      {QStringLiteral("采购合同"), QStringLiteral("采购类"), QStringLiteral("销售合同"),
                       QStringLiteral("销售类")});
        // HT-X has no row in pactinfo, so the join with the contract drops its note. '50%' is also
        // the beginning of '50%以上', which makes a partial and an exact search give different
        // results.
        dm->db().exec(
            "insert into htzxqk (htbh, rq, zxjd) values ('HT-A', '2026-02-01', '50%'), "
            "('HT-B', '2026-03-01', '50%以上'), ('HT-X', '2026-03-02', '50%'), ('HT-B', '2026-04-01', '完成')");
        // 100.50 + 20.00 = 120.50, the sum that both the breach window's footer and its printed
        // layout have to show.
        dm->db().exec("insert into htwyqk (htbh, wybh, wyje) values ('HT-A', 'WY-1', ?), ('HT-B', 'WY-2', ?)",
                      {amount("100.5"), amount("20")});
        addPayments();
    }
    // HT-1, a receipt contract of 1000.00 with receipts of 300.00 and 300.00 invoiced 200.00 and
    // 300.00; HT-2 a payment; HT-3 of neither type; HT-4 without records. Records and contracts
    // are settled differently.
    void addPayments()
    {
        const QString contract = QStringLiteral("insert into pactinfo (htbh, htmc, htje, sfklx, jsfs, htsfgd, htqdrq, "
                                                "ywy, htfl, money_type, htjf, htyf) values (?, ?, ?, ?, ?, ?, ?, ?, "
                                                "'服务类', '人民币', ?, '乙方')");
        // This contract is settled by 转账 while its record SF-1 is settled by 现金; with HT-2 and
        // SF-3 it is the other way round. A search for 现金 therefore shows by its result whether it
        // filtered the record or the contract. HT-1 is also the one archived contract of these
        // four.
        dm->db().exec(contract,
                      {"HT-1", QStringLiteral("服务一"), amount("1000"), QStringLiteral("收款"), QStringLiteral("转账"),
                       1, "2026-01-10", QStringLiteral("张三"), QStringLiteral("甲一")});
        dm->db().exec(contract,
                      {"HT-2", QStringLiteral("服务二"), amount("500"), QStringLiteral("付款"), QStringLiteral("现金"),
                       0, "2026-05-01", QStringLiteral("李四"), QStringLiteral("甲二")});
        dm->db().exec(contract,
                      {"HT-3", QStringLiteral("服务三"), amount("200"), QString(""), QStringLiteral("转账"), 0,
                       "2026-06-01", QStringLiteral("李四"), QStringLiteral("甲二")});
        dm->db().exec(contract,
                      {"HT-4", QStringLiteral("服务四"), amount("80"), QStringLiteral("收款"), QStringLiteral("转账"),
                       0, "2026-06-01", QStringLiteral("张三"), QStringLiteral("甲一")});
        // The expected totals come from these records: 300 + 300 + 100 + 50 = 750 paid, and (1000
        // - 600) + (500 - 100) + (200 - 50) = 950 still owed.
        const QString record =
            QStringLiteral("insert into sfkjl (htbh, sfbh, fpje, sjje, jsfs, sfrq) values (?, ?, ?, ?, ?, ?)");
        dm->db().exec(record, {"HT-1", "SF-1", amount("200"), amount("300"), QStringLiteral("现金"), "2026-02-01"});
        dm->db().exec(record, {"HT-1", "SF-2", amount("300"), amount("300"), QStringLiteral("转账"), "2026-03-01"});
        dm->db().exec(record, {"HT-2", "SF-3", amount("100"), amount("100"), QStringLiteral("转账"), "2026-04-01"});
        dm->db().exec(record, {"HT-3", "SF-4", amount("50"), amount("50"), QStringLiteral("转账"), "2026-04-02"});
    }
    static QVariant amount(const char *text)
    {
        // The text has to parse as an amount; the Money is wrapped so that it can stand in the
        // value list of exec().
        return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value());
    }
};

QStringList column(const Dataset &list, const char *field)
{
    // The values come in the dataset's current order, so a comparison also checks the sorting. An
    // empty dataset gives an empty list.
    QStringList values;
    for (int r = 0; r < list.count(); ++r)
        values << list.value(r, QLatin1String(field)).toString();
    return values;
}

// "Name=value" fills a field, a list or a date picker; "Name" checks a box or a radio button.
void apply(QWidget *dialog, const QStringList &settings)
{
    for (const QString &setting : settings) {
        // "DTP1=2026-03-01" gives the name DTP1 and the value 2026-03-01. "Opt2" has no second
        // section, so its value stays empty and is not used.
        const QString name = setting.section(u'=', 0, 0), value = setting.section(u'=', 1);
        QWidget *control = child<QWidget>(dialog, name.toLatin1());
        // What is neither a line edit nor a combo box is taken for a button by an unchecked cast,
        // so a setting may name no other kind of widget. setEditText() needs an editable combo box
        // and accepts text that is not in its list, such as 销售 for the class 销售类.
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(value);
        else if (auto *list = qobject_cast<QComboBox *>(control))
            list->setEditText(value);
        else
            static_cast<QAbstractButton *>(control)->setChecked(true);
    }
}

const QueryView &viewNamed(const QString &window)
{
    // The loop runs over pointers, so the reference returned is to the view itself and not to a
    // copy that ends with the loop.
    for (const QueryView *view : queryview::all()) {
        if (QLatin1String(view->window) == window)
            return *view;
    }
    // qFatal() ends the program, so a misspelt window name stops the run here and no return value
    // is needed.
    qFatal("no window %s", qPrintable(window));
}

// Runs `fill` on the search dialog, then presses its 查询.
void searchWith(QueryWindow &window, const std::function<void(QWidget *)> &fill)
{
    // The click below stays in the modal dialog's event loop until the dialog closes, so the
    // filling has to be queued before it. The zero timer fires inside that loop, when the dialog
    // is the active modal widget. `fill` is copied into the timer's function.
    QTimer::singleShot(0, &window, [fill] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(qobject_cast<QuerySearch *>(dialog));
        fill(dialog);
        child<QPushButton>(dialog, "SearchBtn")->click();
    });
    // Returns after the dialog has closed, so a caller can read the window's list at once.
    click(&window, "TBtnSearch");
}

}  // namespace

class TestQueryWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Newest first, joined with the contract; a record of no contract is not listed; the archive
    // filters; records of unarchived contracts in red.
    void listsAndFilters()
    {
        QueryFixture f;
        QueryWindow window(*f.dm, recordqueries::of(Kind::Execution));
        QCOMPARE(window.objectName(), QStringLiteral("Tfrmhtzxqkinfo"));
        QCOMPARE(window.windowTitle(), QStringLiteral("合同执行情况查询"));
        // The note of HT-X, dated 2026-03-02, would stand second if it were listed.
        QCOMPARE(column(window.list(), "rq"), QStringList({"2026-04-01", "2026-03-01", "2026-02-01"}));
        QCOMPARE(column(window.list(), "htfl"), QStringList({"销售类", "销售类", "采购类"}));
        auto *grid = child<DataGrid>(&window, "DBGridEh1");
        QCOMPARE(grid->view()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Row 2 is the archived HT-A. Its cell gives no colour at all, which leaves the choice to
        // the view.
        QVERIFY(!grid->view()->model()->index(2, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(grid->footerText(1), QStringLiteral("3"));

        child<QRadioButton>(&window, "Rdo_Wgd")->click();
        QCOMPARE(column(window.list(), "htbh"), QStringList({"HT-B", "HT-B"}));
        // The filters replace one another: HT-A appears although the list held nothing but HT-B
        // before the click.
        child<QRadioButton>(&window, "Rdo_Ygd")->click();
        QCOMPARE(column(window.list(), "htbh"), QStringList{"HT-A"});
        // Refreshing also drops the filter, so the button for all records is checked again and the
        // three rows return.
        click(&window, "TBtnRefresh");
        QVERIFY(child<QRadioButton>(&window, "Rdo_All")->isChecked());
        QCOMPARE(window.list().count(), 3);
    }

    void searches_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("nothing: every record")
            << QStringList() << QStringList({"2026-04-01", "2026-03-01", "2026-02-01"});
        QTest::newRow("progress in part") << QStringList{"Edtzxjd=50%"} << QStringList({"2026-03-01", "2026-02-01"});
        // Opt2 switches the search from part of the text to the whole of it, which drops '50%以上'.
        QTest::newRow("progress exact") << QStringList{"Edtzxjd=50%", "Opt2"} << QStringList{"2026-02-01"};
        QTest::newRow("contract class") << QStringList{"Cmbhtfl=销售"} << QStringList({"2026-04-01", "2026-03-01"});
        // The first day of the range is included: the record found is dated 2026-03-01 itself.
        QTest::newRow("date range") << QStringList{"Check1", "DTP1=2026-03-01", "DTP2=2026-03-31"}
                                    << QStringList{"2026-03-01"};
    }
    void searches()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, dates);
        QueryFixture f;
        QueryWindow window(*f.dm, recordqueries::of(Kind::Execution));
        // Capturing by reference is enough here, since the callback runs before searchWith()
        // returns.
        searchWith(window, [&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("Tfrmhtzxqkinfo_search"));
            apply(dialog, settings);
        });
        QCOMPARE(column(window.list(), "rq"), dates);
    }

    // Each window's layout prints its list: the title, the records and, for amounts, the sum.
    void layoutsPrintTheList_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("execution") << "Tfrmhtzxqkinfo" << QStringList({"合同执行情况", "HT-A", "50%以上"});
        // The fixture holds no change records, so the layout has to print its sentence for an
        // empty list.
        QTest::newRow("change") << "Tfrmhtbgqkinfo" << QStringList({"合同变更情况", "没有合同变更情况记录。"});
        QTest::newRow("breach") << "Tfrmhtwyqkinfo" << QStringList({"合同违约情况", "WY-2", "合计 120.50"});
        QTest::newRow("claim") << "Tfrmhtspqkinfo" << QStringList({"合同索赔情况"});
        QTest::newRow("payments") << "Tfrmhtsfkmxtj"
                                  << QStringList({"合同收付款明细统计", "SF-4", "共 4 条记录", "实际金额 750.00"});
        // The amount owed is 400 + 400 + 150 for HT-1, HT-2 and HT-3; HT-4 has no records and adds
        // nothing.
        QTest::newRow("by contract") << "Tfrmhtsfkhztj"
                                     << QStringList({"合同收付款汇总统计", "服务一", "所欠金额 950.00"});
        QTest::newRow("by partners") << "Tfrmwldwsfkhztj"
                                     << QStringList({"往来单位收付款汇总统计", "甲二", "1,000.00"});
        // Not yet invoiced: (1000 - 500) + (500 - 100) + (200 - 50) = 1050.
        QTest::newRow("by salesperson") << "Tfrmywysfkhztj"
                                        << QStringList({"业务员业绩汇总", "张三", "未开票金额 1,050.00"});
    }
    void layoutsPrintTheList()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, printed);
        QueryFixture f;
        const QueryView &view = viewNamed(window);
        QueryWindow shown(*f.dm, view);
        ReportData data;
        // The report data gets the address of the window's own dataset, so the window has to live
        // until the page texts have been read.
        data.setDataset(QStringLiteral("RMDBDataSet1"), &shown.list());
        ReportDocument document(ReportLayout::load(ReportLayout::installedFile(QLatin1String(view.layout))), data);
        QString text;
        // The pieces are joined with blanks so that an expected text such as "合计 120.50" also
        // matches a label and a figure printed as separate pieces. The first page alone is read.
        for (const ReportText &piece : document.pageTexts(0))
            text += piece.text + u' ';
        for (const QString &expected : printed)
            QVERIFY2(text.contains(expected), qPrintable(expected + " in " + text));
    }

    // The contract summary: exact sums per contract, receipts in red, only contracts with records;
    // the type filters and the footers follow the rows shown.
    void paymentSummaryAndFilters()
    {
        QueryFixture f;
        QueryWindow window(*f.dm, paymentstats::of(paymentstats::View::ByContract));
        QCOMPARE(window.windowTitle(), QStringLiteral("合同收付款汇总统计"));
        // A reference to the window's dataset: after each click below it shows the new rows
        // without being fetched again.
        const Dataset &list = window.list();
        QCOMPARE(column(list, "htbh").size(), 3);
        // The row is looked up by its number, so the test does not depend on the order of the
        // summary.
        const int first = column(list, "htbh").indexOf("HT-1");
        QStringList sums;
        for (const char *field : {"htje", "sjzje", "sqje", "fpzje", "wkpje"})
            sums << list.value(first, QLatin1String(field)).value<Money>().toDisplay();
        QCOMPARE(sums, QStringList({"1000.00", "600.00", "400.00", "500.00", "500.00"}));
        auto *grid = child<DataGrid>(&window, "DBGridEh1");
        QCOMPARE(grid->view()->model()->index(first, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        const int payment = column(list, "htbh").indexOf("HT-2");
        QVERIFY(!grid->view()->model()->index(payment, 0).data(Qt::ForegroundRole).isValid());
        // Footer 3 adds the contract amounts, 1000 + 500 + 200 = 1700, and footer 6 the amounts
        // owed, 400 + 400 + 150 = 950.
        QCOMPARE(QStringList({grid->footerText(0), grid->footerText(1), grid->footerText(3), grid->footerText(6)}),
                 QStringList({"合计：", "3", "1700.00", "950.00"}));

        // HT-3 is of neither type and disappears under both type filters. The owed footer falls
        // from 950.00 to the 400.00 of HT-2.
        child<QRadioButton>(&window, "Rdo_FK")->click();
        QCOMPARE(column(list, "htbh"), QStringList{"HT-2"});
        QCOMPARE(QStringList({grid->footerText(1), grid->footerText(6)}), QStringList({"1", "400.00"}));
        child<QRadioButton>(&window, "Rdo_SK")->click();
        QCOMPARE(column(list, "htbh"), QStringList{"HT-1"});
        click(&window, "TBtnRefresh");
        QVERIFY(child<QRadioButton>(&window, "Rdo_All")->isChecked());
        QCOMPARE(list.count(), 3);
    }

    // The detail's search filters on the record's own settlement method and date; the summaries'
    // on the contract's, and gives the rows of the window that opened it.
    void paymentSearches_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("rows");
        using paymentstats::View;
        QTest::newRow("detail: nothing") << int(View::Detail) << QStringList() << "sfbh"
                                         << QStringList({"SF-1", "SF-2", "SF-3", "SF-4"});
        QTest::newRow("detail: the record's settlement")
            << int(View::Detail) << QStringList({"Cmbjsfs=现金", "Opt2"}) << "sfbh" << QStringList{"SF-1"};
        // Both ends of the range count: SF-2 is dated on the first day and SF-3 on the last, while
        // SF-4 comes one day later.
        QTest::newRow("detail: payment dates")
            << int(View::Detail) << QStringList({"Check1", "DTP1=2026-03-01", "DTP2=2026-04-01"}) << "sfbh"
            << QStringList({"SF-2", "SF-3"});
        QTest::newRow("detail: archived")
            << int(View::Detail) << QStringList{"Cmbsfgd=已归档"} << "sfbh" << QStringList({"SF-1", "SF-2"});
        QTest::newRow("summary: nothing")
            << int(View::ByContract) << QStringList() << "htbh" << QStringList({"HT-1", "HT-2", "HT-3"});
        QTest::newRow("summary: the contract's settlement")
            << int(View::ByContract) << QStringList({"Cmbjsfs=现金", "Opt2"}) << "htbh" << QStringList{"HT-2"};
        // Choosing 全部 is not the same as leaving the field alone: it keeps receipts and payments
        // and drops HT-3, which has no type.
        QTest::newRow("summary: every type drops neither")
            << int(View::ByContract) << QStringList{"Cmbsflx=全部"} << "htbh" << QStringList({"HT-1", "HT-2"});
        QTest::newRow("summary: every archive state")
            << int(View::ByContract) << QStringList{"Cmbsfgd=全部"} << "htbh" << QStringList({"HT-1", "HT-2", "HT-3"});
        // HT-2 was signed on 2026-05-01; HT-1 in January and HT-3 in June fall outside.
        QTest::newRow("summary: signing dates")
            << int(View::ByContract) << QStringList({"Check1", "DTP1=2026-04-01", "DTP2=2026-05-31"}) << "htbh"
            << QStringList{"HT-2"};
        // HT-2 and HT-3 have the same partners but differ in amount and type, so they stay two
        // rows and 甲二 appears twice.
        QTest::newRow("partners: their rows")
            << int(View::ByPartners) << QStringList{"Cmbywy=李四"} << "htjf" << QStringList({"甲二", "甲二"});
        // 张三 also has the receipt contract HT-4, but without records it adds no row.
        QTest::newRow("salespeople: receipts")
            << int(View::BySalesperson) << QStringList{"Cmbsflx=收款"} << "ywy" << QStringList{"张三"};
    }
    void paymentSearches()
    {
        QFETCH(int, view);
        QFETCH(QStringList, settings);
        QFETCH(QString, key);
        QFETCH(QStringList, rows);
        QueryFixture f;
        QueryWindow window(*f.dm, paymentstats::of(paymentstats::View(view)));
        searchWith(window, [&](QWidget *dialog) {
            // The three summary windows share one search dialog, and the detail has its own. The
            // shared dialog still has to return the rows of its own window, which the comparison
            // of keys checks.
            QCOMPARE(dialog->objectName(),
                     view == int(paymentstats::View::Detail) ? QStringLiteral("Tfrmhtsfkmxtj_search")
                                                             : QStringLiteral("Tfrmhtsfkhztj_search"));
            apply(dialog, settings);
        });
        QStringList found = column(window.list(), key.toLatin1().constData());
        found.sort();
        QCOMPARE(found, rows);
    }

    void breachSumsAndEmptyRefusals()
    {
        QueryFixture f;
        QueryWindow breaches(*f.dm, recordqueries::of(Kind::Breach));
        QCOMPARE(child<DataGrid>(&breaches, "DBGridEh1")->footerText(5), QStringLiteral("120.50"));
        // The fixture adds no claims, so export and print both have to refuse with a message that
        // names the list.
        QueryWindow claims(*f.dm, recordqueries::of(Kind::Claim));
        click(&claims, "TBtnExport");
        click(&claims, "TBtnPrint");
        QCOMPARE(shownTexts(),
                 QStringList({"提示|没有要导出的合同索赔情况数据！", "提示|没有要打印的合同索赔情况数据！"}));
    }
};

// QTEST_MAIN creates the QApplication that the windows and dialogs need.
QTEST_MAIN(TestQueryWindows)
#include "tst_querywindows.moc"
