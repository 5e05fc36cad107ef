// The window of every contract's instalments: its filters, its search and its layout.
#include "client/foundation/datagrid.h"
#include "client/output/reportdata.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/queries/QuerySearch.h"
#include "client/queries/QueryWindow.h"
#include "client/queries/instalmentqueries.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The literal must be an amount Money can parse, because the result is unwrapped here with no
// fallback. The QVariant lets it be bound to a statement's placeholder.
QVariant amount(const char *text)
{
    return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value());
}

// Counts from today, so the plan keeps its place among past and coming dates whenever the tests
// run; a negative number lies in the past. Text of this form sorts in date order.
QString inDays(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

// HT-1 (receipts, 张三, 甲一): paid 10 days ago, overdue since yesterday, due in 5 days; HT-2
// (payments, 李四, 甲二): due in 20 and in 60 days; HT-3 without a plan.
struct PlanQueryFixture : ClientFixture
{
    PlanQueryFixture()
    {
        // Seven columns but six placeholders: htyf is the same fixed text for every contract.
        const char *const contract =
            "insert into pactinfo (htbh, htmc, htje, sfklx, ywy, htjf, htyf) values (?, ?, ?, ?, ?, ?, '乙方')";
        dm->db().exec(contract,
                      {"HT-1", QStringLiteral("服务一"), amount("1000"), QStringLiteral("收款"), QStringLiteral("张三"),
                       QStringLiteral("甲一")});
        dm->db().exec(contract,
                      {"HT-2", QStringLiteral("服务二"), amount("500"), QStringLiteral("付款"), QStringLiteral("李四"),
                       QStringLiteral("甲二")});
        dm->db().exec(contract,
                      {"HT-3", QStringLiteral("服务三"), amount("80"), QStringLiteral("收款"), QStringLiteral("张三"),
                       QStringLiteral("甲一")});
        const char *const instalment = "insert into htfkjh (htbh, qc, dqrq, je, yt) values (?, ?, ?, ?, ?)";
        // The second number is the due date as days from today. The amounts add up to 100 + 100 +
        // 300 + 200 + 250.5 = 950.5, which the footer test relies on.
        const std::tuple<const char *, int, int, const char *, const char *> plan[] = {
            {"HT-1", 1, -10, "100", "预付款"}, {"HT-1", 2, -1, "100", "进度款"}, {"HT-1", 3, 5, "300", "尾款"},
            {"HT-2", 1, 20, "200", "预付款"},  {"HT-2", 2, 60, "250.5", "尾款"},
        };
        for (const auto &[number, qc, days, je, yt] : plan)
            dm->db().exec(instalment, {QLatin1String(number), qc, inDays(days), amount(je), QString::fromUtf8(yt)});
        // A receipt names its contract but no instalment, so the window has to spread it. The 120
        // on HT-1 covers the first 100 and leaves 20 for the second. The 80 on HT-3 has no
        // instalment to go to and must not show up in any sum.
        dm->db().exec("insert into sfkjl (htbh, sfbh, sjje, sfrq) values ('HT-1', 'SF-1', ?, ?), "
                      "('HT-3', 'SF-2', ?, ?)",
                      {amount("120"), inDays(-12), amount("80"), inDays(-12)});
    }
};

// "contract:number" of each row.
QStringList listed(const Dataset &list)
{
    // Keeps the order of the dataset, so comparing the result checks the sorting as well as the
    // selection.
    QStringList rows;
    for (int r = 0; r < list.count(); ++r)
        rows << list.value(r, QStringLiteral("htbh")).toString() + u':' +
                list.value(r, QStringLiteral("qc")).toString();
    return rows;
}

}  // namespace

class TestInstalmentQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all") << "Rdo_All" << QStringList{"HT-1:1", "HT-1:2", "HT-1:3", "HT-2:1", "HT-2:2"};
        // HT-1:1 was due even earlier, but it is fully paid and therefore not overdue.
        QTest::newRow("overdue") << "Rdo_Overdue" << QStringList{"HT-1:2"};
        // The periods look forward from today: HT-1:2, due yesterday and still partly open,
        // belongs to none of them.
        QTest::newRow("within 7 days") << "Rdo_Due7" << QStringList{"HT-1:3"};
        QTest::newRow("within 30 days") << "Rdo_Due30" << QStringList{"HT-1:3", "HT-2:1"};
        QTest::newRow("within 90 days") << "Rdo_Due90" << QStringList{"HT-1:3", "HT-2:1", "HT-2:2"};
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, rows);
        PlanQueryFixture f;
        QueryWindow window(*f.dm, instalmentqueries::view());
        QCOMPARE(window.windowTitle(), QStringLiteral("付款计划查询"));
        // The radio button's object name comes from the data row, and the click alone must reload
        // the list.
        child<QRadioButton>(&window, filter.toLatin1())->click();
        QCOMPARE(listed(window.list()), rows);
        // Refreshing drops the chosen filter: whichever row ran, all five instalments are back.
        click(&window, "TBtnRefresh");
        QCOMPARE(listed(window.list()).size(), 5);
    }

    // What was paid and is owed, the status by the contract's type, overdue rows red, the sums.
    void settledAndOwed()
    {
        PlanQueryFixture f;
        QueryWindow window(*f.dm, instalmentqueries::view());
        const Dataset &list = window.list();
        QStringList rows;
        for (int r = 0; r < list.count(); ++r)
            rows << QStringLiteral("%1 %2/%3 %4")
                        .arg(list.value(r, "qc").toString(), list.value(r, "sfje").value<Money>().toPlain(),
                             list.value(r, "wsje").value<Money>().toPlain(), list.value(r, "ztmc").toString());
        // The 120 received is used up from the oldest instalment on: 100 settles the first, 20 of
        // 100 leaves 80 open on the second, nothing reaches the third. The second is overdue since
        // it was due yesterday with money still open.
        QCOMPARE(rows,
                 (QStringList{"1 100/0 已收", "2 20/80 逾期", "3 0/300 未到期", "1 0/200 未到期", "2 0/250.5 未到期"}));
        auto *grid = child<DataGrid>(&window, "DBGridEh1");
        QCOMPARE(grid->view()->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // The first row's due date has passed too, but it is settled, so the date alone must not
        // colour it.
        QVERIFY(grid->view()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
        // Footers 4 to 6 hold the planned, settled and open sums: 950.50 - 120.00 = 830.50. They
        // print two decimals, where toPlain above gives 250.5.
        QCOMPARE(grid->footerText(4), QStringLiteral("950.50"));
        QCOMPARE(grid->footerText(5), QStringLiteral("120.00"));
        QCOMPARE(grid->footerText(6), QStringLiteral("830.50"));
    }

    void searches_data()
    {
        // Each setting is "control=value" for a field, or the bare name of a button to be checked.
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("nothing entered") << QStringList{}
                                         << QStringList{"HT-1:1", "HT-1:2", "HT-1:3", "HT-2:1", "HT-2:2"};
        // Part of the name is enough to find the salesperson.
        QTest::newRow("a salesperson") << QStringList{"Cmbywy=李"} << QStringList{"HT-2:1", "HT-2:2"};
        QTest::newRow("a partner") << QStringList{"Cmbjfdw=甲一"} << QStringList{"HT-1:1", "HT-1:2", "HT-1:3"};
        QTest::newRow("a contract, exactly") << QStringList{"Edthtbh=HT-2", "Opt2"} << QStringList{"HT-2:1", "HT-2:2"};
        QTest::newRow("a purpose") << QStringList{"Edtyt=尾款"} << QStringList{"HT-1:3", "HT-2:2"};
        // Both ends are set: from today to 30 days ahead keeps the instalments due in 5 and 20
        // days and drops the past ones and the one in 60 days.
        QTest::newRow("due dates") << QStringList{"Check1", "DTP1=" + inDays(0), "DTP2=" + inDays(30)}
                                   << QStringList{"HT-1:3", "HT-2:1"};
    }
    void searches()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, rows);
        PlanQueryFixture f;
        QueryWindow window(*f.dm, instalmentqueries::view());
        // Must be queued before the click below, which does not return while the modal dialog is
        // open. The timer then fires inside the dialog's own event loop and fills it in.
        QTimer::singleShot(0, &window, [settings] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<QuerySearch *>(dialog));
            for (const QString &setting : settings) {
                // The value runs to the end of the setting, so it may itself contain "="; a bare
                // name gives an empty value.
                const QString name = setting.section(u'=', 0, 0), value = setting.section(u'=', 1);
                QWidget *control = child<QWidget>(dialog, name.toLatin1());
                // The control's type decides how it is set. Whatever is neither an edit nor a
                // combo box has to be a button, as the last cast is unchecked.
                if (auto *edit = qobject_cast<QLineEdit *>(control))
                    edit->setText(value);
                else if (auto *list = qobject_cast<QComboBox *>(control))
                    list->setEditText(value);
                else
                    static_cast<QAbstractButton *>(control)->setChecked(true);
            }
            // Starting the search ends the dialog, which lets the click on TBtnSearch return.
            child<QPushButton>(dialog, "SearchBtn")->click();
        });
        click(&window, "TBtnSearch");
        QCOMPARE(listed(window.list()), rows);
    }

    void layoutPrintsTheList()
    {
        PlanQueryFixture f;
        QueryWindow shown(*f.dm, instalmentqueries::view());
        ReportData data;
        // The dataset is handed over by address, so the window has to outlive the document built
        // from it.
        data.setDataset(QStringLiteral("RMDBDataSet1"), &shown.list());
        ReportDocument document(
            ReportLayout::load(ReportLayout::installedFile(QLatin1String(instalmentqueries::view().layout))), data);
        // The space between the pieces keeps neighbouring cells from running together into a false
        // match.
        QString text;
        for (const ReportText &piece : document.pageTexts(0))
            text += piece.text + u' ';
        // Covers the title, cells of both contracts, a computed status and the footer's count and
        // open sum; amounts print with two decimals.
        for (const char *expected : {"付款计划", "服务二", "250.50", "进度款", "逾期", "共 5 期", "未收/付 830.50"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)),
                     qPrintable(QString::fromUtf8(expected) + " in " + text));
    }
};

// The windows under test are widgets and need the QApplication that this macro sets up.
QTEST_MAIN(TestInstalmentQueries)
#include "tst_instalmentqueries.moc"
