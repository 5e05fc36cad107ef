#include "client/maintenance/Tfrmdataclearall.h"
#include "client/maintenance/dataclear.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include "common/widgets/dateedit.h"
#include <QApplication>
#include <QCheckBox>
#include <QMap>
#include <QProgressBar>
#include <QTest>

#include <vector>

namespace {

// The range the tests clear, and the rows each dated table holds around it (keyed by their date;
// 无日期: left empty).
const QDate From(2026, 3, 1), To(2026, 3, 31);
const QStringList Dates{"2026-02-28", "2026-03-01", "2026-03-31", "2026-04-01", ""};
const QStringList Outside{"2026-02-28", "2026-04-01", "无日期"};

// Every table the window deletes from, written out here so a slip in the kinds shows: the column
// that tells its rows apart and the date column of a dated one.
struct Table
{
    const char *name, *key, *date;
};
const Table Tables[] = {
    {"sfkjl", "sfbh", "sfrq"},      {"htzxqk", "zxjd", "rq"},     {"htbgqk", "bgbh", "bgrq"},
    {"htwyqk", "wybh", "wyksrq"},   {"htspqk", "spbh", "sprq"},   {"tongzhi", "tzbh", "kstx_date"},
    {"pactinfo", "htbh", "htqdrq"}, {"wldwzl", "dwbh", nullptr},  {"dwfl", "fl_name", nullptr},
    {"htfl", "htfl_name", nullptr}, {"xmgl", "xm_name", nullptr}, {"departset", "departname", nullptr},
    {"zrrset", "zrr", nullptr},     {"ywyset", "ywy", nullptr},
};
const char *const Trees[] = {"dwfl", "htfl", "xmgl"};

// Rows in every table: the dated ones on each of Dates (the follow-up records of the contract
// signed on 2026-03-01), two nodes below each tree's root, two rows in the others.
void fill(Database &db)
{
    for (const Table &t : Tables) {
        const QString table = QLatin1String(t.name), key = QLatin1String(t.key);
        if (t.date) {
            const bool followUp = table != "pactinfo" && table != "tongzhi";
            for (const QString &date : Dates) {
                const QString sql =
                    QStringLiteral("insert into %1 (%2, %3%4) values (?, ?%5)")
                        .arg(table, key, QLatin1String(t.date), followUp ? ", htbh" : "", followUp ? ", ?" : "");
                QVariantList values{date.isEmpty() ? QStringLiteral("无日期") : date, date};
                if (followUp)
                    values << QStringLiteral("2026-03-01");
                db.exec(sql, values);
            }
        } else if (std::find(std::begin(Trees), std::end(Trees), table) != std::end(Trees)) {
            const QString sql = QStringLiteral("insert into %1 (id, pid, %2) values (?, ?, ?)").arg(table, key);
            db.exec(sql, {1, 0, QStringLiteral("甲")});
            db.exec(sql, {2, 1, QStringLiteral("乙")});
        } else {
            for (const char *name : {"甲", "乙"})
                db.exec(QStringLiteral("insert into %1 (%2) values (?)").arg(table, key), {QString::fromUtf8(name)});
        }
    }
}

// An instalment and a reminder dealt with for every contract.
void planAndAcknowledgeEach(Database &db)
{
    db.exec("insert into htfkjh (htbh, qc, dqrq) select htbh, 1, '2026-04-01' from pactinfo");
    db.exec("insert into httxcl (htbh, txlx, sjrq) select htbh, '合同到期', '2026-04-01' from pactinfo");
}

// What every table holds, by its rows' keys.
QMap<QString, QStringList> contents(Database &db)
{
    QMap<QString, QStringList> all;
    for (const Table &t : Tables) {
        QSqlQuery q = db.exec(QStringLiteral("select %1 from %2 order by %1").arg(t.key, t.name));
        QStringList keys;
        while (q.next())
            keys << q.value(0).toString();
        all.insert(QLatin1String(t.name), keys);
    }
    return all;
}

// Deletions from ywyset fail, on either engine.
void refuseSalespersonDeletes(TestDatabase &t)
{
    if (t.owner().dialect().engine() == Engine::SQLite) {
        t.owner().exec("create trigger refuse before delete on ywyset begin select raise(abort, 'refused'); end");
        return;
    }
    t.owner().exec("create function refuse() returns trigger language plpgsql as $$ begin "
                   "raise exception 'refused'; end $$");
    t.owner().exec("create trigger refuse before delete on ywyset for each row execute function refuse()");
}

const dataclear::Kind *kind(const QString &box)
{
    for (const dataclear::Kind &k : dataclear::kinds()) {
        if (box == QLatin1String(k.box))
            return &k;
    }
    qFatal("no kind %s", qPrintable(box));
}

QCheckBox *box(QWidget *window, const char *name)
{
    return child<QCheckBox>(window, name);
}

void setRange(QWidget *window, const QString &pickers, const QDate &from, const QDate &to)
{
    child<DateEdit>(window, qPrintable(pickers + u'1'))->setDate(from);
    child<DateEdit>(window, qPrintable(pickers + u'2'))->setDate(to);
}

// The window over a filled database; message boxes are answered by the test.
struct WindowFixture : ClientFixture
{
    QMap<QString, QStringList> before;
    Tfrmdataclearall w{*dm};

    WindowFixture()
    {
        fill(t.db());
        before = contents(t.db());
        w.show();
        Msg::takeShown();
    }
};

}  // namespace

class TestDataClear : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A kind takes the rows of its range, ends included, or its whole table, and nothing else:
    // contracts go by signing date and leave their follow-up records; the trees keep their root.
    void eachKind_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("payments") << "Chkhtsfk"
                                  << "sfkjl" << Outside;
        QTest::newRow("execution") << "Chkhtzx"
                                   << "htzxqk" << Outside;
        QTest::newRow("changes") << "Chkhtbg"
                                 << "htbgqk" << Outside;
        QTest::newRow("breaches") << "Chkhtwy"
                                  << "htwyqk" << Outside;
        QTest::newRow("claims") << "Chkhtsp"
                                << "htspqk" << Outside;
        QTest::newRow("notices") << "Chktongzhi"
                                 << "tongzhi" << Outside;
        QTest::newRow("contracts") << "Chkhtinfo"
                                   << "pactinfo" << Outside;
        QTest::newRow("partners") << "Chkwldwzl"
                                  << "wldwzl" << QStringList();
        QTest::newRow("partner classes") << "Chkwldwfl"
                                         << "dwfl" << QStringList{"往来单位分类"};
        QTest::newRow("contract classes") << "Chkhtfl"
                                          << "htfl" << QStringList{"合同分类"};
        QTest::newRow("projects") << "Chkssxm"
                                  << "xmgl" << QStringList{"项目分类"};
        QTest::newRow("departments") << "Chkzrbm"
                                     << "departset" << QStringList();
        QTest::newRow("responsible persons") << "Chkzrr"
                                             << "zrrset" << QStringList();
        QTest::newRow("salespersons") << "Chkywy"
                                      << "ywyset" << QStringList();
    }
    void eachKind()
    {
        QFETCH(QString, box);
        QFETCH(QString, table);
        QFETCH(QStringList, remaining);
        TestDatabase t;
        fill(t.db());
        QMap<QString, QStringList> expected = contents(t.db());
        expected[table] = remaining;
        dataclear::clear(t.db(), {{kind(box), From, To}});
        QCOMPARE(contents(t.db()), expected);
    }

    // Clearing contracts takes the history, plans and reminders dealt with of those it cleared; the
    // others keep theirs.
    void clearingContractsTakesTheirHistory()
    {
        TestDatabase t;
        fill(t.db());
        planAndAcknowledgeEach(t.db());
        dataclear::clear(t.db(), {{kind("Chkhtinfo"), From, To}});
        const qint64 left = t.db().count("select count(*) from pactinfo");
        QVERIFY(left > 0);
        for (const char *table : {"htls", "htfkjh", "httxcl"}) {
            QCOMPARE(
                t.db().count(QStringLiteral("select count(*) from %1 where htbh not in (select htbh from pactinfo)")
                                 .arg(QLatin1String(table))),
                0);
            QCOMPARE(t.db().count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), left);
        }
    }

    // The right to initialise the data is all an operator needs to clear every kind; on
    // PostgreSQL the database refuses an operator without it, whatever program asks.
    void theRightIsAllItTakes()
    {
        TestDatabase t;
        fill(t.db());
        planAndAcknowledgeEach(t.db());
        t.addOperator(QStringLiteral("张三"), QStringLiteral("pw"));
        const auto operatorOnly = t.openAs(QStringLiteral("张三"), QStringLiteral("pw"));
        std::vector<dataclear::Choice> all;
        for (const dataclear::Kind &k : dataclear::kinds())
            all.push_back({&k, QDate(2000, 1, 1), QDate(2100, 1, 1)});
        if (t.engine() == Engine::PostgreSQL)
            QVERIFY_THROWS_EXCEPTION(DbError, dataclear::clear(*operatorOnly, all));
        t.owner().exec("update operator set sjwh_sjcsh=1 where czy=?", {QStringLiteral("张三")});
        dataclear::clear(*operatorOnly, all);
        QCOMPARE(t.db().count("select count(*) from pactinfo where htqdrq<>''"), 0);  // undated ones stay
        QCOMPARE(t.db().count("select count(*) from htls"), t.db().count("select count(*) from pactinfo"));
        QCOMPARE(t.db().count("select count(*) from httxcl"), t.db().count("select count(*) from pactinfo"));
        QCOMPARE(t.db().count("select count(*) from ywyset"), 0);
    }

    // A failing statement, the last of fourteen, undoes the thirteen before it.
    void failureUndoesEveryKind()
    {
        TestDatabase t;
        fill(t.db());
        refuseSalespersonDeletes(t);
        const QMap<QString, QStringList> before = contents(t.db());
        std::vector<dataclear::Choice> all;
        for (const dataclear::Kind &k : dataclear::kinds())
            all.push_back({&k, From, To});
        int gone = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, dataclear::clear(t.db(), all, [&](int n) { gone = n; }));
        QCOMPARE(gone, 13);
        QVERIFY(!t.db().inTransaction());
        QCOMPARE(contents(t.db()), before);
        QCOMPARE(contents(*t.openAnother()), before);
    }

    // The fourteen boxes, their pickers a month back to today; 反选 inverts every box, twice
    // gives the selection back.
    void invert()
    {
        WindowFixture f;
        const char *const boxes[] = {"Chkhtsfk",   "Chkhtzx",   "Chkhtbg",   "Chkhtwy",   "Chkhtsp",
                                     "Chktongzhi", "Chkhtinfo", "Chkwldwzl", "Chkwldwfl", "Chkhtfl",
                                     "Chkssxm",    "Chkzrbm",   "Chkzrr",    "Chkywy"};
        QCOMPARE(f.w.findChildren<QCheckBox *>().size(), 14);
        for (const char *pickers :
             {"Chksfk_DT", "Chkhtzx_DT", "Chkhtbg_DT", "Chkhtwy_DT", "Chkhtsp_DT", "Chktongzhi_DT", "Chkhtinfo_DT"}) {
            QCOMPARE(child<DateEdit>(&f.w, qPrintable(pickers + QStringLiteral("1")))->date(),
                     QDate::currentDate().addDays(-30));
            QCOMPARE(child<DateEdit>(&f.w, qPrintable(pickers + QStringLiteral("2")))->date(), QDate::currentDate());
        }
        box(&f.w, "Chkhtzx")->setChecked(true);
        box(&f.w, "Chkwldwfl")->setChecked(true);
        const auto checked = [&] {
            QStringList names;
            for (const char *name : boxes) {
                if (box(&f.w, name)->isChecked())
                    names << name;
            }
            return names;
        };
        click(&f.w, "BitBtn3");
        QCOMPARE(checked().size(), 12);
        QVERIFY(!checked().contains("Chkhtzx") && !checked().contains("Chkwldwfl"));
        click(&f.w, "BitBtn3");
        QCOMPARE(checked(), (QStringList{"Chkhtzx", "Chkwldwfl"}));
        QVERIFY(shownTexts().isEmpty());
    }

    void noAnswerDeletesNothing()
    {
        WindowFixture f;
        click(&f.w, "BitBtn3");
        Msg::setNextAnswer(QMessageBox::No);
        click(&f.w, "BitBtn1");
        QCOMPARE(shownTexts(), QStringList{"提示|确实要将上述选定的数据清除吗？"});
        QCOMPARE(contents(f.t.db()), f.before);
        QVERIFY(!f.w.cleared());
        QVERIFY(f.w.isVisible());
    }

    // Each checked row with its own range; the window closes saying so.
    void clearsCheckedKinds()
    {
        WindowFixture f;
        box(&f.w, "Chkhtsfk")->setChecked(true);
        setRange(&f.w, "Chksfk_DT", From, To);
        box(&f.w, "Chkhtinfo")->setChecked(true);
        setRange(&f.w, "Chkhtinfo_DT", QDate(2026, 2, 28), QDate(2026, 2, 28));
        box(&f.w, "Chkhtfl")->setChecked(true);
        setRange(&f.w, "Chkhtzx_DT", From, To);  // not checked
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&f.w, "BitBtn1");
        QCOMPARE(shownTexts(), (QStringList{"提示|确实要将上述选定的数据清除吗？", "提示|数据清除成功！"}));
        QMap<QString, QStringList> expected = f.before;
        expected["sfkjl"] = Outside;
        expected["pactinfo"].removeOne("2026-02-28");
        expected["htfl"] = QStringList{"合同分类"};
        QCOMPARE(contents(f.t.db()), expected);
        QVERIFY(f.w.cleared());
        QCOMPARE(f.w.result(), int(QDialog::Accepted));
        QVERIFY(!f.w.isVisible());
    }

    void nothingCheckedStillSucceeds()
    {
        WindowFixture f;
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&f.w, "BitBtn1");
        QCOMPARE(shownTexts(), (QStringList{"提示|确实要将上述选定的数据清除吗？", "提示|数据清除成功！"}));
        QCOMPARE(contents(f.t.db()), f.before);
        QVERIFY(f.w.cleared());
    }

    // The database's own text in the error box; nothing deleted, the window stays for another try.
    void failureKeepsTheWindow()
    {
        WindowFixture f;
        refuseSalespersonDeletes(f.t);
        box(&f.w, "Chkhtsfk")->setChecked(true);
        setRange(&f.w, "Chksfk_DT", From, To);
        box(&f.w, "Chkywy")->setChecked(true);
        Msg::setNextAnswer(QMessageBox::Yes);
        click(&f.w, "BitBtn1");
        const QList<Msg::Shown> shown = Msg::takeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(int(shown[1].kind), int(Msg::Kind::Error));
        QVERIFY2(shown[1].text.contains("refused"), qPrintable(shown[1].text));
        QCOMPARE(contents(f.t.db()), f.before);
        QVERIFY(!f.w.cleared());
        QVERIFY(f.w.isVisible());
        QVERIFY(!child<QProgressBar>(&f.w, "ProgressBar1")->isVisible());
    }

    // A checked row whose range runs backwards is named before anything is asked; an unchecked
    // one does not matter.
    void backwardsRange()
    {
        WindowFixture f;
        setRange(&f.w, "Chkhtzx_DT", To, From);
        box(&f.w, "Chkhtbg")->setChecked(true);
        setRange(&f.w, "Chkhtbg_DT", To, From);
        click(&f.w, "BitBtn1");
        QCOMPARE(shownTexts(), QStringList{"提醒|清除合同变更数据：“从”的日期不能晚于“到”的日期！"});
        QCOMPARE(f.w.focusWidget(), child<QWidget>(&f.w, "Chkhtbg_DT1"));
        setRange(&f.w, "Chkhtbg_DT", From, From);
        click(&f.w, "BitBtn1");  // unanswered: No
        QCOMPARE(shownTexts(), QStringList{"提示|确实要将上述选定的数据清除吗？"});
        QCOMPARE(contents(f.t.db()), f.before);
    }

    // Tab and Enter go down the rows (Tab in a date passes its year, month and day first); Enter
    // stops on 数据清除 without pressing it; Esc closes.
    void keyboard()
    {
        WindowFixture f;
        f.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.w));
        QCOMPARE(QApplication::focusWidget(), box(&f.w, "Chkhtsfk"));
        const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
        press(Qt::Key_Space);
        QVERIFY(box(&f.w, "Chkhtsfk")->isChecked());
        press(Qt::Key_Tab);
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Return);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"Chksfk_DT1", "Chksfk_DT2", "Chkhtzx", "Chkhtzx_DT1"}));
        box(&f.w, "Chkywy")->setFocus();
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&f.w, "BitBtn1"));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&f.w, "BitBtn3"));
        QVERIFY(shownTexts().isEmpty());
        QCOMPARE(contents(f.t.db()), f.before);
        press(Qt::Key_Escape);
        QCOMPARE(f.w.result(), int(QDialog::Rejected));
        QVERIFY(!f.w.isVisible());
    }
};

QTEST_MAIN(TestDataClear)
#include "tst_dataclear.moc"
