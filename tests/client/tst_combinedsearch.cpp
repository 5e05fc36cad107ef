/*
 * Checks the combined contract search, which turns the criteria set in its window into the query
 * behind the contract list. SearchFixture fills a database with three contracts, two partners, one
 * class under the root and one stored text file, chosen so that near matches tell part mode from
 * exact mode. Each data row of the main test gives control settings and the contract numbers that
 * must remain: set() applies the settings, the search button runs the query, and listed() reads
 * dm->UniQry1(), the dataset that fixture and window share. Two more tests cover the starting
 * values with Cancel and the completion of initials.
 */
#include "client/queries/Tfrmhtzhsearch.h"
#include "common/db/contractfiles.h"
#include "common/db/fulltext.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

struct SearchFixture : ClientFixture
{
    SearchFixture()
    {
        const QString insert = QStringLiteral("insert into pactinfo (htbh, htmc, htjf, htfl, sfklx, htsfgd, htqdrq, "
                                              "start_date, htzynr) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The first two rows overlap on purpose: 001 is in both numbers and 采购类 in both classes,
        // so part mode finds both, while exact mode with the full value finds the first alone.
        dm->db().exec(insert,
                      {"HT-001", QStringLiteral("设备采购"), QStringLiteral("华星公司"), QStringLiteral("采购类"),
                       QStringLiteral("收款"), 1, "2026-03-01", "2026-03-05", QStringLiteral("含安装调试")});
        dm->db().exec(insert,
                      {"HT-0010", QStringLiteral("设备维修"), QStringLiteral("华月公司"), QStringLiteral("采购类二"),
                       QStringLiteral("付款"), 0, "2026-03-02", QVariant(), ""});
        dm->db().exec(insert,
                      {"HT-002", QStringLiteral("O'Brien代理"), QStringLiteral("甲"), QStringLiteral("办公用品"),
                       QStringLiteral("收款"), 0, QVariant(), "2026-04-01", ""});
        dm->db().exec("insert into wldwzl (dwbh, dwmc, pyjm) values ('1', ?, 'HXGS'), ('2', ?, 'HYGS')",
                      {QStringLiteral("华星公司"), QStringLiteral("华月公司")});
        // Gives the root initials of its own; without them the test that types htfl would pass
        // merely for want of a match.
        dm->db().exec("update htfl set pyjm='HTFL' where pid=-1");  // the root
        dm->db().exec("insert into htfl (id, pid, htfl_name, pyjm) values (2, 0, ?, 'CGL')",
                      {QStringLiteral("采购类")});
        const QByteArray letter = QStringLiteral("逾期交货的违约金为每日千分之一").toUtf8();
        const auto file = contractfiles::add(dm->db(), "HT-002", QStringLiteral("补充协议.txt"), letter, "张三");
        // Adding the file yields the hash under which its extracted text is stored, so the order
        // of these calls is fixed.
        fulltext::store(dm->db(), file.sha256, textextract::extract(file.name, letter));
        // A known query to start from: the Cancel test checks that this text is still there.
        dm->UniQry1().open(QStringLiteral("select * from pactinfo"));
    }
    QStringList listed()
    {
        QStringList numbers;
        for (int r = 0; r < dm->UniQry1().count(); ++r)
            numbers << dm->UniQry1().value(r, QStringLiteral("htbh")).toString();
        // Sorted, as the expected list is, so that the query's row order doesn't matter.
        numbers.sort();
        return numbers;
    }
};

// "control=value" for a field, a list or a date; a bare name checks a box or a radio button.
void set(QWidget *window, const QString &setting)
{
    // Opt2 has no equals sign, so its value is empty and it ends in the last branch. The cast
    // there is unchecked: a bare name must belong to a button.
    const QString name = setting.section(u'=', 0, 0), value = setting.section(u'=', 1);
    QWidget *control = child<QWidget>(window, name.toLatin1());
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->isEditable() ? combo->setEditText(value) : combo->setCurrentText(value);
    else
        static_cast<QAbstractButton *>(control)->setChecked(true);
}

}  // namespace

class TestCombinedSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void criteriaFilterTheList_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("listed");
        const QStringList all{"HT-0010", "HT-001", "HT-002"};
        QTest::newRow("nothing: every contract") << QStringList() << all;
        QTest::newRow("number, in part") << QStringList{"Edthtbh=001"} << QStringList{"HT-0010", "HT-001"};
        QTest::newRow("number, exact") << QStringList{"Edthtbh=HT-001", "Opt2"} << QStringList{"HT-001"};
        QTest::newRow("party, in part") << QStringList{"Cmbhtjf=华"} << QStringList{"HT-0010", "HT-001"};
        QTest::newRow("class, exact") << QStringList{"Cmbhtfl=采购类", "Opt2"} << QStringList{"HT-001"};
        QTest::newRow("class, in part") << QStringList{"Cmbhtfl=采购类"} << QStringList{"HT-0010", "HT-001"};
        QTest::newRow("main content") << QStringList{"Edthtzynr=安装"} << QStringList{"HT-001"};
        // HT-0010 has 付款, which contains 付, yet it must not be found.
        QTest::newRow("type is matched whole even in part mode") << QStringList{"Cmbsflx=付"} << QStringList();
        QTest::newRow("type") << QStringList{"Cmbsflx=收款"} << QStringList{"HT-001", "HT-002"};
        QTest::newRow("only not archived") << QStringList{"Cmbsfgd=未归档"} << QStringList{"HT-0010", "HT-002"};
        QTest::newRow("only archived") << QStringList{"Cmbsfgd=已归档"} << QStringList{"HT-001"};
        QTest::newRow("signed on one day")
            << QStringList{"Check_htqdrq", "DTP1_qdrq=2026-03-02", "DTP2_qdrq=2026-03-02"} << QStringList{"HT-0010"};
        // The two start dates in the data, 2026-03-05 and 2026-04-01, lie between these ends, so
        // an empty result shows that the ends are not swapped.
        QTest::newRow("a range the wrong way round")
            << QStringList{"Check_htksrq", "DTP1_ksrq=2026-04-30", "DTP2_ksrq=2026-03-01"} << QStringList();
        QTest::newRow("dates of an unchecked range are ignored")
            << QStringList{"DTP1_jsrq=2030-01-01", "DTP2_jsrq=2030-01-01"} << all;
        QTest::newRow("two criteria together") << QStringList{"Edthtmc=设备", "Cmbsflx=收款"} << QStringList{"HT-001"};
        QTest::newRow("an apostrophe is searched for") << QStringList{"Edthtmc=O'Brien"} << QStringList{"HT-002"};
        QTest::newRow("a stored file's text") << QStringList{"Edtwjnr=违约金"} << QStringList{"HT-002"};
        // HT-002 holds the file, but its name lacks 设备: a contract has to meet both criteria.
        QTest::newRow("a file's text with another criterion")
            << QStringList{"Edtwjnr=违约金", "Edthtmc=设备"} << QStringList();
        // 安装调试 stands in the main content of HT-001, not in a file, so the file criterion must not
        // find it.
        QTest::newRow("text in no file") << QStringList{"Edtwjnr=安装调试"} << QStringList();
    }
    void criteriaFilterTheList()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, listed);
        listed.sort();
        SearchFixture f;
        Tfrmhtzhsearch window(*f.dm);
        for (const QString &setting : settings)
            set(&window, setting);
        click(&window, "SearchBtn");
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(f.listed(), listed);
        // The list must run the very text that query() still gives for the same settings.
        QVERIFY(f.dm->UniQry1().sql() == window.query().sql);
    }

    void startsFromTheLastThirtyDaysInPartMode()
    {
        SearchFixture f;
        Tfrmhtzhsearch window(*f.dm);
        QVERIFY(child<QRadioButton>(&window, "Opt1")->isChecked());
        QCOMPARE(child<DateEdit>(&window, "DTP2_ksrq")->date(), QDate::currentDate());
        QCOMPARE(child<DateEdit>(&window, "DTP1_ksrq")->date(), QDate::currentDate().addDays(-30));
        QVERIFY(!child<QCheckBox>(&window, "Check_htjsrq")->isChecked());
        QCOMPARE(child<QComboBox>(&window, "Cmbhtfl")->count(), 1);  // not the root
        QCOMPARE(child<QComboBox>(&window, "Cmbhtjf")->count(), 2);
        QCOMPARE(child<QComboBox>(&window, "Cmbhtzt")->currentText(), QString());
        click(&window, "CancelBtn");
        QCOMPARE(f.dm->UniQry1().sql(), QStringLiteral("select * from pactinfo"));
    }

    // Leaving a box with initials puts the first matching name there; the tree's root is no choice.
    void leavingABoxCompletesInitials_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // hy is the start of HYGS, whatever the case, and HXGS doesn't match, so the second
        // partner is the one put in.
        QTest::newRow("partner") << "Cmbhtjf"
                                 << "hy"
                                 << "华月公司";
        QTest::newRow("class") << "Cmbhtfl"
                               << "cgl"
                               << "采购类";
        QTest::newRow("root of the classes") << "Cmbhtfl"
                                             << "htfl"
                                             << "htfl";
        // An apostrophe has to pass through the lookup as plain text: the box keeps what was typed
        // and, as the test checks, no message appears.
        QTest::newRow("apostrophe") << "Cmbhtyf"
                                    << "h'x"
                                    << "h'x";
    }
    void leavingABoxCompletesInitials()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        SearchFixture f;
        Tfrmhtzhsearch window(*f.dm);
        window.show();
        // Focus moves only in an active window, and it is the box losing the focus that starts the
        // completion.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *combo = child<QComboBox>(&window, box.toLatin1());
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), typed);
        child<QWidget>(&window, "Edthtbh")->setFocus();
        QCOMPARE(combo->currentText(), shown);
        QCOMPARE(shownTexts(), QStringList());
    }
};

QTEST_MAIN(TestCombinedSearch)
#include "tst_combinedsearch.moc"
