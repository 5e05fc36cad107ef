/*
 * Opens the query windows for execution notes, changes, breaches and claims on a small seeded
 * database and checks what they list, filter, total, search and print. Each test builds a
 * QueryFixture first and then a window on its dm, because the window fills its list while it is
 * constructed. The expected values come straight from the seeded rows, so changing one row shifts
 * the expectations of several tests. Searches pass through a modal dialog, which searchWith
 * operates from inside that dialog's event loop.
 */
#include "client/foundation/datagrid.h"
#include "client/queries/RecordQuerySearch.h"
#include "client/queries/RecordQueryWindow.h"
#include "client/output/reportdata.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using recordqueries::Kind;

namespace {

// Two contracts, archived HT-A and unarchived HT-B, with execution notes and breaches; one note
// belongs to no contract.
struct QueryFixture : ClientFixture
{
    QueryFixture()
    {
        // htsfgd carries the archive flag: 1 makes HT-A archived, 0 leaves HT-B unarchived. The
        // radio button and red row checks depend on this split.
        dm->db().exec("insert into pactinfo (htbh, htmc, htsfgd, htfl) values ('HT-A', ?, 1, ?), ('HT-B', ?, 0, ?)",
                      {QStringLiteral("采购合同"), QStringLiteral("采购类"), QStringLiteral("销售合同"),
                       QStringLiteral("销售类")});
        // HT-X has no row in pactinfo, so the join drops it and three of the four notes remain.
        // '50%以上' contains '50%', which lets one search value tell partial from exact matching.
        dm->db().exec("insert into htzxqk (htbh, rq, zxjd) values ('HT-A', '2026-02-01', '50%'), "
                      "('HT-B', '2026-03-01', '50%以上'), ('HT-X', '2026-03-02', '50%'), ('HT-B', '2026-04-01', '完成')");
        // The two amounts add up to 100.5 + 20 = 120.50, the sum expected both in the grid footer
        // and in the printed layout.
        dm->db().exec("insert into htwyqk (htbh, wybh, wyje) values ('HT-A', 'WY-1', ?), ('HT-B', 'WY-2', ?)",
                      {amount("100.5"), amount("20")});
    }
    static QVariant amount(const char *text) { return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value()); }
};

// Keeps the row order of the list, so comparing the result checks the sorting as well as the
// content.
QStringList column(const Dataset &list, const char *field)
{
    QStringList values;
    for (int r = 0; r < list.count(); ++r)
        values << list.value(r, QLatin1String(field)).toString();
    return values;
}

// Runs `fill` on the search dialog, then presses its 查询.
void searchWith(RecordQueryWindow &window, const std::function<void(QWidget *)> &fill)
{
    // Must be queued before the click, which does not return until the dialog closes. The zero
    // timer then fires inside the dialog's own event loop, when the dialog is the active modal
    // widget; queued after the click, it would come too late to fill or close it.
    QTimer::singleShot(0, &window, [fill] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(qobject_cast<RecordQuerySearch *>(dialog));
        fill(dialog);
        child<QPushButton>(dialog, "SearchBtn")->click();
    });
    click(&window, "TBtnSearch");
}

}  // namespace

class TestRecordQueries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Newest first, joined with the contract; a record of no contract is not listed; the archive
    // filters; records of unarchived contracts in red.
    void listsAndFilters()
    {
        QueryFixture f;
        RecordQueryWindow window(*f.dm, Kind::Execution);
        QCOMPARE(window.objectName(), QStringLiteral("Tfrmhtzxqkinfo"));
        QCOMPARE(window.windowTitle(), QStringLiteral("合同执行情况查询"));
        QCOMPARE(column(window.list(), "rq"), QStringList({"2026-04-01", "2026-03-01", "2026-02-01"}));
        QCOMPARE(column(window.list(), "htfl"), QStringList({"销售类", "销售类", "采购类"}));
        auto *grid = child<DataGrid>(&window, "DBGridEh1");
        // Row 0 is a note of the unarchived HT-B and therefore red. Row 2 belongs to HT-A and has
        // no foreground value at all, which leaves it in the view's default colour.
        QCOMPARE(grid->view()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!grid->view()->model()->index(2, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(grid->footerText(1), QStringLiteral("3"));

        child<QRadioButton>(&window, "Rdo_Wgd")->click();
        QCOMPARE(column(window.list(), "htbh"), QStringList({"HT-B", "HT-B"}));
        child<QRadioButton>(&window, "Rdo_Ygd")->click();
        QCOMPARE(column(window.list(), "htbh"), QStringList{"HT-A"});
        // Refreshing also resets the archive filter, so the list grows from the one HT-A row back
        // to all three.
        click(&window, "TBtnRefresh");
        QVERIFY(child<QRadioButton>(&window, "Rdo_All")->isChecked());
        QCOMPARE(window.list().count(), 3);
    }

    void searches_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("nothing: every record") << QStringList() << QStringList({"2026-04-01", "2026-03-01", "2026-02-01"});
        QTest::newRow("progress in part") << QStringList{"Edtzxjd=50%"} << QStringList({"2026-03-01", "2026-02-01"});
        // Opt2 switches to comparing the whole value, so '50%以上' of 2026-03-01 drops out and only
        // the note with exactly '50%' stays.
        QTest::newRow("progress exact") << QStringList{"Edtzxjd=50%", "Opt2"} << QStringList{"2026-02-01"};
        QTest::newRow("contract class") << QStringList{"Cmbhtfl=销售"} << QStringList({"2026-04-01", "2026-03-01"});
        // The one date found equals DTP1, which shows that the lower end of the range is included.
        QTest::newRow("date range")
            << QStringList{"Check1", "DTP1=2026-03-01", "DTP2=2026-03-31"} << QStringList{"2026-03-01"};
    }
    void searches()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, dates);
        QueryFixture f;
        RecordQueryWindow window(*f.dm, Kind::Execution);
        searchWith(window, [&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("Tfrmhtzxqkinfo_search"));
            for (const QString &setting : settings) {
                // Splits at the first '='. A bare name such as Check1 yields an empty value, which
                // the button branch does not use.
                const QString name = setting.section(u'=', 0, 0), value = setting.section(u'=', 1);
                QWidget *control = child<QWidget>(dialog, name.toLatin1());
                // The last branch casts without a check and takes whatever is left for a check box
                // or radio button, so a setting for another type of control needs a branch of its
                // own.
                if (auto *edit = qobject_cast<QLineEdit *>(control))
                    edit->setText(value);
                else if (auto *list = qobject_cast<QComboBox *>(control))
                    list->setEditText(value);
                else if (auto *date = qobject_cast<QDateEdit *>(control))
                    date->setDate(QDate::fromString(value, Qt::ISODate));
                else
                    static_cast<QAbstractButton *>(control)->setChecked(true);
            }
        });
        QCOMPARE(column(window.list(), "rq"), dates);
    }

    // Each window's layout prints its list: the title, the records and, for amounts, the sum.
    void layoutsPrintTheList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("execution") << int(Kind::Execution) << QStringList({"合同执行情况", "HT-A", "50%以上"});
        QTest::newRow("change") << int(Kind::Change) << QStringList({"合同变更情况", "没有合同变更情况记录。"});
        QTest::newRow("breach") << int(Kind::Breach) << QStringList({"合同违约情况", "WY-2", "合计 120.50"});
        QTest::newRow("claim") << int(Kind::Claim) << QStringList({"合同索赔情况"});
    }
    void layoutsPrintTheList()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, printed);
        QueryFixture f;
        RecordQueryWindow window(*f.dm, Kind(kind));
        ReportData data;
        // The report data is given the address of the window's list, so the window has to outlive
        // both the data and the document.
        data.setDataset(QStringLiteral("RMDBDataSet1"), &window.list());
        ReportDocument document(
            ReportLayout::load(ReportLayout::installedFile(QLatin1String(recordqueries::of(Kind(kind)).layout))), data);
        // Joining the pieces with spaces finds "合计 120.50" whether it was laid out as one piece or
        // as two. Only the first page is read, which is enough for lists of at most three rows.
        QString text;
        for (const ReportText &piece : document.pageTexts(0))
            text += piece.text + u' ';
        for (const QString &expected : printed)
            QVERIFY2(text.contains(expected), qPrintable(expected + " in " + text));
    }

    void breachSumsAndEmptyRefusals()
    {
        QueryFixture f;
        RecordQueryWindow breaches(*f.dm, Kind::Breach);
        QCOMPARE(child<DataGrid>(&breaches, "DBGridEh1")->footerText(5), QStringLiteral("120.50"));
        RecordQueryWindow claims(*f.dm, Kind::Claim);
        // No claims are seeded, so both buttons answer with a message. The messages are compared
        // in the order of the clicks, each as title, bar and text.
        click(&claims, "TBtnExport");
        click(&claims, "TBtnPrint");
        QCOMPARE(shownTexts(), QStringList({"提示|没有要导出的合同索赔情况数据！", "提示|没有要打印的合同索赔情况数据！"}));
    }
};

QTEST_MAIN(TestRecordQueries)
#include "tst_recordqueries.moc"
