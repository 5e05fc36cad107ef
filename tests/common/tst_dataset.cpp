/*
 * Tests Dataset, an editable list filled by a select, against a database that every test makes for
 * itself. A test typically fills a table with SQL, opens a list on it, and compares what the list
 * holds with what was stored or what a separate statement reads. Changes run from edit() or
 * append() through setField() to post(), postIfUnique() or cancel(), and several tests check where
 * a failed step leaves that chain. With a first screen set, open() may load a part, and the rest
 * comes from the event loop or from a call that needs the whole list, so rowCount() and count()
 * are not interchangeable here.
 */
#include "common/db/dataset.h"
#include "tests/support/testdb.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTest>

#include <functional>
#include <limits>
#include <map>
#include <tuple>

namespace {

QVariant money(const char *text)
{
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text)));
}

// Contracts in entry order: number, name, amount.
void addContracts(Database &db, const QList<std::tuple<QString, QString, QVariant>> &rows)
{
    // An invalid QVariant as amount stands for none given; the first test reads such a row back as
    // zero Money. Ids are left to the database, so ordering by id gives the rows in the order
    // passed in.
    for (const auto &[number, name, amount] : rows)
        db.exec("insert into pactinfo (htbh, htmc, htje) values (?, ?, ?)", {number, name, amount});
}

// count() makes a partly read list read its rest, so calling this completes a list that had just
// its first screen. A NULL turns into an empty text through toString(), so tests on NULL ask
// isNull() on the value instead.
QStringList column(const Dataset &ds, const QString &field)
{
    QStringList values;
    for (int r = 0; r < ds.count(); ++r)
        values << ds.value(r, field).toString();
    return values;
}

}  // namespace

// Qt Test runs the private slots, and runs a slot once for each row that its _data partner adds.
// The tests share no state, since each makes its own TestDatabase: a table emptied in one leaves
// the others alone.
class TestDataset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadsEveryRowWithTypedValues()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("100.5")}, {"HT-2", "乙", QVariant()}});
        Dataset ds(&t.db(), "pactinfo");
        QSignalSpy current(&ds, &Dataset::currentRowChanged);
        ds.open("select * from pactinfo where htbh like ? order by id", {"HT-%"});
        QCOMPARE(ds.count(), 2);
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(current.count(), 1);
        QCOMPARE(ds.field("HTMC").toString(), QStringLiteral("甲"));
        QCOMPARE(ds.field("htje").value<Money>(), *Money::parse(u"100.5"));
        // The model's display text has two decimals, while value() and field() hand out the Money
        // itself: 100.5 is shown as 100.50.
        QCOMPARE(ds.data(ds.index(0, ds.fieldIndex("htje"))).toString(), QStringLiteral("100.50"));
        QCOMPARE(ds.value(1, "htje").value<Money>(), Money());  // the column default
        QCOMPARE(ds.value(0, "htsfgd").typeId(), int(QMetaType::LongLong));
        QCOMPARE(ds.value(0, "start_date").toString(), QString());
        QCOMPARE(ds.sum("htje"), *Money::parse(u"100.5"));
    }

    void appendEditCancelDelete()
    {
        TestDatabase t;
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo");
        QVERIFY(ds.isEmpty());
        QCOMPARE(ds.currentRow(), -1);

        // The new row is part of the list from append() on, though the table has nothing of it
        // until post().
        ds.append();
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QCOMPARE(ds.count(), 1);
        ds.setField("htbh", "HT-20260101-0001");
        ds.setField("htmc", "采购合同");
        ds.setField("htje", money("0.1"));
        ds.post();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        // No id was set, so this is the one the database gave out. post() has to bring it back
        // into the row, or the edit and the delete below would have no key to find the record by.
        const qint64 id = ds.field("id").toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(ds.field("htsfgd").toLongLong(), 0);  // defaults read back
        QCOMPARE(t.db().scalar("select htmc from pactinfo where id=?", {id}).toString(), QStringLiteral("采购合同"));

        ds.edit();
        ds.setField("htmc", "改名");
        ds.cancel();
        QCOMPARE(ds.field("htmc").toString(), QStringLiteral("采购合同"));

        ds.edit();
        ds.setField("htmc", "改名");
        ds.setField("htje", money("2.25"));
        ds.post();
        QCOMPARE(t.db().scalar("select htmc from pactinfo where id=?", {id}).toString(), QStringLiteral("改名"));
        QCOMPARE(t.db().scalar("select htje from pactinfo where id=?", {id}).value<Money>(), *Money::parse(u"2.25"));

        ds.append();
        ds.setField("htbh", "HT-2");
        // For an appended row cancel() takes the row itself away; the cancelled edit above kept
        // its row and restored the values.
        ds.cancel();
        QCOMPARE(ds.count(), 1);
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(1));

        // Deleting needs no post(): the row leaves the table and the list in this one call.
        ds.deleteCurrent();
        QCOMPARE(ds.count(), 0);
        QCOMPARE(ds.currentRow(), -1);
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(0));
    }

    void clientAssignedIdIsKept()
    {
        TestDatabase t;
        Dataset ds(&t.db(), "htfl");
        ds.open("select * from htfl order by id");
        ds.append();
        ds.setField("id", 7);
        ds.setField("pid", 0);
        ds.setField("htfl_name", "采购类");
        ds.post();
        QCOMPARE(ds.field("id").toLongLong(), 7);
        QCOMPARE(t.db().scalar("select htfl_name from htfl where id=7").toString(), QStringLiteral("采购类"));
    }

    // A plain post() that hits a number already taken throws and leaves the new row pending, so
    // the input can be mended and posted again. postIfUnique(), in the next test, gives the input
    // up instead.
    void duplicateKeepsTheChangePending()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo");
        ds.append();
        ds.setField("htbh", "HT-1");
        try {
            ds.post();
            QFAIL("duplicate posted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Duplicate);
        }
        QCOMPARE(ds.state(), Dataset::State::Insert);
        // Moving to another row is refused while a change is pending; the unsaved values belong to
        // the row they were typed in.
        QVERIFY(!ds.setCurrentRow(0));
        ds.setField("htbh", "HT-2");
        ds.post();
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(2));
    }

    // A refused append leaves no row behind in the list; a refused edit puts the old values back.
    void postIfUniqueDiscardsARefusedChange()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}, {"HT-2", "乙", money("2")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        QVERIFY(ds.setCurrentRow(1));
        ds.append();
        ds.setField("htbh", "HT-1");
        QVERIFY(!ds.postIfUnique());
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.count(), 2);
        QCOMPARE(ds.currentRow(), 1);  // back where it was
        QVERIFY(ds.setCurrentRow(0));

        QVERIFY(ds.setCurrentRow(1));
        ds.edit();
        ds.setField("htbh", "HT-1");
        QVERIFY(!ds.postIfUnique());
        QCOMPARE(ds.field("htbh").toString(), QStringLiteral("HT-2"));

        // The row vanishes through a second connection, so the list still shows it. A missing row
        // is no duplicate: postIfUnique() throws instead of returning false, yet it still drops
        // the change and goes back to Browse.
        t.openAnother()->exec("delete from pactinfo where htbh='HT-2'");
        ds.edit();
        ds.setField("htmc", "改");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.postIfUnique());
        QCOMPARE(ds.field("htmc").toString(), QStringLiteral("乙"));
        QCOMPARE(ds.state(), Dataset::State::Browse);
    }

    // Posted inside a transaction that then failed: the list shows the table again.
    void refetchAfterARollback()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        {
            // Nothing commits tx, so the end of its scope undoes both posts in the table, while
            // the list still holds the changed HT-1 and has the new HT-2 as its current row.
            Transaction tx(t.db());
            ds.edit();
            ds.setField("htmc", "改");
            ds.post();
            ds.append();
            ds.setField("htbh", "HT-2");
            ds.post();
        }  // rolled back
        // The current row is HT-2, which the table no longer has, so the first call takes it off
        // the list and HT-1 becomes current. The second call reads HT-1 and finds its old name.
        ds.refetchCurrent();
        QCOMPARE(ds.count(), 1);
        ds.refetchCurrent();
        QCOMPARE(ds.field("htmc").toString(), QStringLiteral("甲"));
    }

    void rowDeletedElsewhere()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}, {"HT-2", "乙", money("2")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        const auto other = t.openAnother();
        other->exec("delete from pactinfo");

        ds.edit();
        ds.setField("htmc", "改");
        try {
            ds.post();
            QFAIL("edited a vanished row");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::RowMissing);
        }
        // The failed post() left the edit pending; it is cancelled so that the delete starts from
        // a list in Browse.
        ds.cancel();
        try {
            ds.deleteCurrent();
            QFAIL("deleted a vanished row");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::RowMissing);
        }
        QCOMPARE(ds.count(), 2);
    }

    // The database restarted under a workstation: the first use after it fails, then the same
    // Database goes on as before: statements, lists read again and written through.
    void lostSessionFailsOnceThenWorks_data()
    {
        // Each value is a key into the map of actions in the test, so a new row here needs an
        // entry of the same name there.
        QTest::addColumn<QString>("failingFirst");
        QTest::newRow("statement") << "statement";
        QTest::newRow("list read again") << "reload";
        QTest::newRow("kept write") << "write";
    }

    void lostSessionFailsOnceThenWorks()
    {
        QFETCH(QString, failingFirst);
        TestDatabase t;
        if (t.db().dialect().engine() != Engine::PostgreSQL)
            QSKIP("an embedded database has no session to lose");
        addContracts(t.db(), {{"HT-1", "甲", money("1")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        ds.edit();  // its statement is prepared now and kept for the next write
        ds.setField("htmc", "改");
        ds.post();
        // The inner statement asks the session under test for its own process id, and the owner's
        // connection then ends that session. The id has to be read first, while the session still
        // lives.
        t.owner().exec("select pg_terminate_backend(?)", {t.db().scalar("select pg_backend_pid()")});

        const std::map<QString, std::function<void()>> uses = {
            {"statement", [&] { t.db().count("select count(*) from pactinfo"); }},
            {"reload", [&] { ds.open("select * from pactinfo order by id"); }},
            {"write",
             [&] {
                 ds.edit();
                 ds.setField("htmc", "再改");
                 ds.post();
             }},
        };
        try {
            uses.at(failingFirst)();
            QFAIL("a statement ran on an ended session");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Connection);
        }

        // The first failing statement has used up the error: from here the same Database must
        // connect again by itself, as nothing in the test reopens it.
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(1));
        // In the write case the change can still be pending after the error, and posting it again
        // needs no new input. The other two cases arrive in Browse and skip this.
        if (ds.state() == Dataset::State::Edit)
            ds.post();  // saved again
        ds.open("select * from pactinfo order by id");
        ds.edit();
        ds.setField("htmc", "再改");
        ds.post();
        ds.append();
        ds.setField("htbh", "HT-2");
        ds.post();
        // Read through the owner's connection, which was not ended, so the counts show what
        // reached the database.
        QCOMPARE(t.owner().scalar("select count(*) from pactinfo where htmc='再改'").toInt(), 1);
        QCOMPARE(t.owner().count("select count(*) from pactinfo"), qint64(2));
    }

    void sortsInMemory()
    {
        TestDatabase t;
        addContracts(t.db(),
                     {{"HT-1", "中", money("10")},
                      {"HT-2", "阿", money("2.5")},
                      {"HT-3", "白", money("10")},
                      {"HT-4", "Zeta", money("-1")},
                      {"HT-5", "", money("2.5")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        // A selection model holds persistent indexes, which the list has to move along when it
        // sorts. Row 2 is HT-3, for the selection and for the current row alike.
        QItemSelectionModel selection(&ds);
        selection.select(ds.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ds.setCurrentRow(2);                  // HT-3
        t.db().exec("delete from pactinfo");  // no query is sent again

        ds.sortBy("htmc", Qt::AscendingOrder);
        // Chinese in pinyin order (the locale's collation puts Han before Latin)
        QCOMPARE(column(ds, "htmc"), QStringList({"", "阿", "白", "中", "Zeta"}));
        QCOMPARE(ds.field("htbh").toString(), QStringLiteral("HT-3"));
        QCOMPARE(selection.selectedRows().first().row(), ds.currentRow());

        // equal amounts keep the order they had, in both directions
        ds.sortBy("htje", Qt::DescendingOrder);
        // The sort by name left HT-5, HT-2, HT-3, HT-1, HT-4. HT-3 stood before HT-1 among the 10s
        // and HT-5 before HT-2 among the 2.5s, and they stay so. Turning an ascending result round
        // would swap both pairs.
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-3", "HT-1", "HT-5", "HT-2", "HT-4"}));
        ds.sortBy("htje", Qt::AscendingOrder);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-4", "HT-5", "HT-2", "HT-3", "HT-1"}));
        // HT-3 was at row 2 after the sort by name, the number it started with, and is at row 3
        // now. So it is here that a current row following its record differs from one that keeps
        // its number.
        QCOMPARE(ds.field("htbh").toString(), QStringLiteral("HT-3"));

        ds.sortBy("id", Qt::DescendingOrder);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-5", "HT-4", "HT-3", "HT-2", "HT-1"}));
    }

    // Records keep their own values however a column stores its texts: runs of one text, a few
    // texts repeated, or more distinct texts than it keeps once.
    void changingOneRecordLeavesTheOthers_data()
    {
        // distinct is the number of different names, run the number of neighbours sharing one. 2
        // and 4 make 16 rows, alike in fours; 2 and 1 make 4 rows that alternate; 600 and 1 make
        // 1200 rows, where a name comes back 600 rows later.
        QTest::addColumn<int>("distinct");
        QTest::addColumn<int>("run");
        QTest::newRow("runs of one text") << 2 << 4;
        QTest::newRow("few texts, alternating") << 2 << 1;
        QTest::newRow("many distinct texts") << 600 << 1;
    }

    void changingOneRecordLeavesTheOthers()
    {
        QFETCH(int, distinct);
        QFETCH(int, run);
        TestDatabase t;
        QList<std::tuple<QString, QString, QVariant>> rows;
        for (int i = 0; i < 2 * distinct * run; ++i) {
            rows.append(std::make_tuple(QStringLiteral("HT-%1").arg(i),
                                        QStringLiteral("名称%1").arg(i / run % distinct), money("1")));
        }
        addContracts(t.db(), rows);
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        const QStringList before = column(ds, "htmc");

        // In the case with runs, row 1 shares its name with rows 0, 2 and 3, so a shared text
        // changed in place would show up in those rows too.
        ds.setCurrentRow(1);
        ds.edit();
        ds.setField("htmc", "改名");
        ds.post();
        QStringList expected = before;
        expected[1] = QStringLiteral("改名");
        QCOMPARE(column(ds, "htmc"), expected);

        ds.setCurrentRow(0);
        ds.edit();
        ds.setField("htmc", "又改");
        ds.cancel();
        QCOMPARE(column(ds, "htmc"), expected);

        ds.open("select * from pactinfo order by id");  // into the storage of the list before
        QCOMPARE(column(ds, "htmc"), expected);
    }

    // A list opened again takes over the storage of the one before: nothing of the old values,
    // kinds or NULLs may show through.
    void reopenWithOtherColumns()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}});
        t.db().exec("insert into pactinfo (htbh, htmc) values (?, ?)", {"HT-2", QVariant()});
        Dataset ds(&t.db(), "pactinfo");
        // The next query shifts the kinds: position 0 goes from text to number and position 2 from
        // amount to text, while position 1 held a NULL in the second row.
        ds.open("select htbh, htmc, htje from pactinfo order by id");
        QVERIFY(ds.value(1, 1).isNull());

        ds.open("select id, htbh, htmc from pactinfo where htbh=?", {"HT-1"});
        QCOMPARE(ds.count(), 1);
        QCOMPARE(ds.value(0, 0).typeId(), int(QMetaType::LongLong));
        QCOMPARE(ds.value(0, 0), t.db().scalar("select id from pactinfo where htbh=?", {"HT-1"}));
        QCOMPARE(ds.value(0, 1).toString(), QStringLiteral("HT-1"));
        QCOMPARE(ds.value(0, 2).toString(), QStringLiteral("甲"));
        QVERIFY(!ds.value(0, 2).isNull());
        // A text column sums to zero Money. The amounts that stood at this position in the list
        // before must not come through.
        QCOMPARE(ds.sum("htmc"), Money());
    }

    // Rows worked out by the program replace what a query loaded, sum their money and sort like
    // any list; a query after them loads its own columns again.
    void rowsGivenByTheProgram()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}});
        Dataset ds(&t.db(), QString());
        ds.open("select htbh, htje from pactinfo");
        // These columns differ from those of the query before, so the names have to be replaced
        // along with the values. The amounts are given as Money and add up to 2.5 + 7 = 9.5.
        ds.openRows({"htbh", "ts", "wswfje"}, {{"HT-9", qint64(-3), money("2.5")}, {"HT-8", qint64(12), money("7")}});
        QCOMPARE(ds.fieldNames(), QStringList({"htbh", "ts", "wswfje"}));
        QCOMPARE(ds.count(), 2);
        QCOMPARE(ds.currentRow(), 0);
        QCOMPARE(ds.value(0, "ts").toLongLong(), -3);
        QCOMPARE(ds.sum("wswfje"), money("9.5").value<Money>());
        ds.sortBy("ts", Qt::DescendingOrder);
        QCOMPARE(ds.value(0, "htbh").toString(), QStringLiteral("HT-8"));
        // A list without rows is still open: it has its column, and its current row is -1.
        ds.openRows({"htbh"}, {});
        QVERIFY(ds.isOpen());
        QVERIFY(ds.isEmpty());
        QCOMPARE(ds.currentRow(), -1);
        ds.open("select htbh, htje from pactinfo");
        QCOMPARE(ds.value(0, "htje"), money("1"));
    }

    // Amounts at the ends of the 64-bit range, and ids past 32 bits, come back exactly, sum, sort
    // and find their row again when it is written.
    void numbersStayExact_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<qint64>("id");
        // Counted in ten-thousandths this is 9223372036854769999, just below the largest signed
        // 64-bit number, 9223372036854775807.
        QTest::newRow("largest amount") << "922337203685476.9999" << qint64(2);
        QTest::newRow("smallest amount") << "-922337203685476.9999" << qint64(2);
        QTest::newRow("one ten-thousandth") << "0.0001" << qint64(2);
        QTest::newRow("minus one ten-thousandth") << "-0.0001" << qint64(2);
        QTest::newRow("id past 31 bits") << "1" << (qint64(1) << 31);
        // 2^53 + 1 is 9007199254740993. A double cannot hold it and rounds to 9007199254740992, so
        // an id that passed through a double anywhere would come back wrong.
        QTest::newRow("id past a double's precision") << "1" << (qint64(1) << 53) + 1;
        QTest::newRow("largest id") << "1" << std::numeric_limits<qint64>::max();
    }

    void numbersStayExact()
    {
        QFETCH(QString, amount);
        QFETCH(qint64, id);
        TestDatabase t;
        const Money m = *Money::parse(amount);
        const QString insert = QStringLiteral("insert into pactinfo (id, htbh, htje) values (?, ?, ?)");
        // The first row's amount is zero, which makes the sum equal to m and keeps it from
        // overflowing at either end of the range.
        t.db().exec(insert, {1, "HT-1", QVariant::fromValue(Money())});
        t.db().exec(insert, {id, "HT-2", QVariant::fromValue(m)});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        QCOMPARE(ds.value(1, "id").toLongLong(), id);
        QCOMPARE(ds.value(1, "htje").value<Money>(), m);
        QCOMPARE(ds.sum("htje"), m);

        ds.sortBy("htje", Qt::DescendingOrder);
        QCOMPARE(ds.value(0, "htbh").toString(), m < Money() ? QStringLiteral("HT-1") : QStringLiteral("HT-2"));
        ds.sortBy("id", Qt::DescendingOrder);
        QCOMPARE(ds.value(0, "id").toLongLong(), id);

        // Row 0 is the record with the long id. The write and the delete have to find it by that
        // exact id, as a rounded one would match no row.
        ds.setCurrentRow(0);
        ds.edit();
        ds.setField("htmc", "改");
        ds.post();
        QCOMPARE(t.db().scalar("select htmc from pactinfo where id=?", {id}).toString(), QStringLiteral("改"));
        QCOMPARE(ds.field("htje").value<Money>(), m);
        ds.deleteCurrent();
        QCOMPARE(t.db().count("select count(*) from pactinfo where id=?", {id}), qint64(0));
    }

    // A NULL and an empty text look the same through toString(), so isNull() tells them apart:
    // after loading, after a sort and after a write.
    void nullTextIsNotEmptyText()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}, {"HT-2", "", money("1")}});
        t.db().exec("insert into pactinfo (htbh, htmc) values (?, ?)", {"HT-3", QVariant()});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        QVERIFY(!ds.value(1, "htmc").isNull());
        QVERIFY(ds.value(2, "htmc").isNull());
        QCOMPARE(ds.value(2, "htmc").toString(), QString());

        ds.sortBy("htmc", Qt::AscendingOrder);  // no text and the empty text, in the order they had
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-2", "HT-3", "HT-1"}));
        QVERIFY(ds.value(1, "htmc").isNull());

        // Row 1 is HT-3 after the sort. Posting its amount must not turn its missing name into an
        // empty text.
        ds.setCurrentRow(1);
        ds.edit();
        ds.setField("htje", money("2"));
        ds.post();
        QVERIFY(ds.field("htmc").isNull());
    }

    void changesAfterASort()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}, {"HT-2", "乙", money("2")}, {"HT-3", "丙", money("3")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        ds.sortBy("htje", Qt::DescendingOrder);

        ds.append();
        ds.setField("htbh", "HT-4");
        ds.setField("htje", money("2.5"));
        ds.post();
        // An appended row stays at the end even of a sorted list: 2.5 belongs between HT-3 and
        // HT-2, but it gets there with the next sort.
        QCOMPARE(ds.currentRow(), 3);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-3", "HT-2", "HT-1", "HT-4"}));

        ds.setCurrentRow(1);
        ds.edit();
        ds.setField("htmc", "改");
        ds.cancel();
        QCOMPARE(ds.field("htmc").toString(), QStringLiteral("乙"));

        ds.setCurrentRow(0);
        // Row 0 is HT-3 here, though the query delivered HT-1 first, so a delete by loading
        // position would remove the wrong contract. The row number stays 0, which makes HT-2
        // current.
        ds.deleteCurrent();
        QCOMPARE(t.db().count("select count(*) from pactinfo where htbh=?", {"HT-3"}), qint64(0));
        QCOMPARE(ds.field("htbh").toString(), QStringLiteral("HT-2"));

        ds.sortBy("htje", Qt::DescendingOrder);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-4", "HT-2", "HT-1"}));
        QCOMPARE(ds.sum("htje"), *Money::parse(u"5.5"));
    }

    // A value of another kind than the column's others (an editor's number in a text field) is
    // kept as it was given, and the other records keep theirs.
    // The list reads the engine's rows itself; every value must be the one a read through the
    // driver gives, of the same type.
    void readsEveryValueAsTheDriverGivesIt_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("every column of a contract") << "select * from pactinfo order by id";
        // The sum is named htje because isMoneyColumn() is given the column's name and nothing
        // else to decide by.
        QTest::newRow("aggregates, money among them") << "select count(*) as n, sum(htje) as htje, max(htmc) as m, "
                                                         "min(id) as low from pactinfo";
        // The amount column appears under another name and the text 'abc' under the name htje;
        // whatever fromDb() makes of these, the list has to make too.
        QTest::newRow("expressions") << "select id * 2 as twice, htje as sjje, 1.5 as ratio, (1 = 1) as yes, "
                                        "cast(null as varchar(5)) as absent, 'abc' as htje, htmc || '！' as loud "
                                        "from pactinfo order by id";
        QTest::newRow("time stamps") << "select * from htls order by id";
        QTest::newRow("stored bytes") << "select * from htwjnr order by id";
        QTest::newRow("no rows") << "select * from pactinfo where id < 0";
    }

    void readsEveryValueAsTheDriverGivesIt()
    {
        QFETCH(QString, sql);
        TestDatabase t;
        Database &db = t.db();
        // Among the texts are a repeated one, an empty one and one with a character beyond 16
        // bits, which takes two units in a QString and four bytes in UTF-8.
        addContracts(db,
                     {{"HT-1", "甲方采购", money("100.5")},
                      {"HT-2", "", QVariant()},
                      {"HT-3", "Ünïcode 𠀀 mixed", money("-0.0001")},
                      {"HT-4", "甲方采购", money("92233720368.5477")}});
        db.exec("update pactinfo set start_date=?, htjf=? where htbh=?", {"2026-11-30", "张三", "HT-1"});
        // The length is given because the data starts with a zero byte, which would end it as a C
        // string. The 9 bytes are that zero, the byte 1, the six characters of " bytes" and the
        // last byte.
        db.exec("insert into htwjnr (sha256, nr) values (?, ?)", {"a", QByteArray("\0\x01 bytes\xff", 9)});
        db.exec("insert into htwjnr (sha256, nr) values (?, ?)", {"b", QByteArray()});
        Dataset ds(&db, "pactinfo");
        ds.open(sql);

        // The same select runs a second time through the driver, and its rows are compared with
        // the list's one by one. Queries that can give several rows carry an order by, without
        // which the two runs need not agree on the order.
        QSqlQuery query = db.exec(sql);
        int row = 0;
        while (query.next()) {
            QVERIFY(row < ds.count());
            for (int f = 0; f < query.record().count(); ++f) {
                const QString name = query.record().fieldName(f);
                const QVariant expected = db.dialect().fromDb(query.value(f), Dialect::isMoneyColumn(name));
                const QVariant actual = ds.value(row, f);
                const QByteArray where = QStringLiteral("row %1, %2: %3 for %4")
                                             .arg(row)
                                             .arg(name, actual.toString(), expected.toString())
                                             .toUtf8();
                // a NULL keeps the type of its column, as it did when every value came through the driver
                QVERIFY2(actual.isNull() == expected.isNull(), where.constData());
                if (expected.isNull())
                    continue;
                // The types are compared first because QVariant's == converts between number
                // types: a 32-bit 1 would pass for a 64-bit 1.
                QVERIFY2(actual.metaType() == expected.metaType(), where.constData());
                if (expected.typeId() == qMetaTypeId<Money>())
                    QCOMPARE(actual.value<Money>(), expected.value<Money>());
                else
                    QVERIFY2(actual == expected, where.constData());
            }
            ++row;
        }
        QCOMPARE(ds.count(), row);
    }

    void firstScreenThenTheRest()
    {
        TestDatabase t;
        addContracts(t.db(),
                     {{"HT-1", "甲", money("1")},
                      {"HT-2", "乙", money("2")},
                      {"HT-3", "丙", money("3")},
                      {"HT-4", "丁", money("4")},
                      {"HT-5", "戊", money("5")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.setFirstScreen(2);
        QSignalSpy resets(&ds, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&ds, &QAbstractItemModel::rowsInserted);
        QSignalSpy completed(&ds, &Dataset::completed);
        ds.open("select * from pactinfo where htje > ? order by htbh desc", {money("0")});
        // rowCount() tells how many rows are loaded so far. count() would read the rest at once
        // and leave no first screen to look at.
        QCOMPARE(ds.rowCount(), 2);
        QVERIFY(!ds.isComplete());
        QCOMPARE(ds.value(1, "htbh").toString(), QStringLiteral("HT-4"));
        QVERIFY(ds.setCurrentRow(1));

        // wait() runs the event loop, and the remaining three rows are read from there.
        QVERIFY(completed.wait(2000));
        QCOMPARE(ds.rowCount(), 5);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-5", "HT-4", "HT-3", "HT-2", "HT-1"}));
        QCOMPARE(resets.count(), 1);  // the rest was added below what is shown
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(ds.currentRow(), 1);
    }

    // Whatever works on the whole list reads the rest first, at once.
    void wholeListWorkReadsTheRest_data()
    {
        QTest::addColumn<std::function<void(Dataset &)>>("work");
        QTest::addColumn<QStringList>("numbers");
        const QStringList all{"HT-1", "HT-2", "HT-3"};
        QTest::newRow("count") << std::function([](Dataset &ds) { QCOMPARE(ds.count(), 3); }) << all;
        QTest::newRow("sum") << std::function([](Dataset &ds) { QCOMPARE(ds.sum("htje"), *Money::parse(u"6")); })
                             << all;
        QTest::newRow("sort") << std::function([](Dataset &ds) { ds.sortBy("htje", Qt::DescendingOrder); })
                              << QStringList{"HT-3", "HT-2", "HT-1"};
        QTest::newRow("a row further down") << std::function([](Dataset &ds) { QVERIFY(ds.setCurrentRow(2)); }) << all;
        // The new row goes below the full list, at index 3 after three contracts, and not below
        // the single row loaded so far.
        QTest::newRow("append") << std::function([](Dataset &ds) {
            ds.append();
            QCOMPARE(ds.currentRow(), 3);
            ds.cancel();
        }) << all;
    }

    void wholeListWorkReadsTheRest()
    {
        QFETCH(std::function<void(Dataset &)>, work);
        QFETCH(QStringList, numbers);
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}, {"HT-2", "乙", money("2")}, {"HT-3", "丙", money("3")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.setFirstScreen(1);
        ds.open("select * from pactinfo order by htbh");
        QVERIFY(!ds.isComplete());
        work(ds);
        // Asked before column(), whose call to count() would complete the list by itself and hide
        // work that had not done so.
        QVERIFY(ds.isComplete());
        QCOMPARE(column(ds, "htbh"), numbers);
    }

    void firstScreenChangedMeanwhile()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-2", "乙", money("2")}, {"HT-3", "丙", money("3")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.setFirstScreen(1);
        ds.open("select * from pactinfo order by htbh");
        QSignalSpy resets(&ds, &QAbstractItemModel::modelReset);
        // HT-1 sorts ahead of the HT-2 already shown, so the rows read later no longer continue
        // the first screen and cannot simply go below it. The list is replaced with one reset,
        // which this spy, set up after open(), counts alone.
        addContracts(*t.openAnother(), {{"HT-1", "甲", money("1")}});
        QCOMPARE(ds.count(), 3);
        QCOMPARE(column(ds, "htbh"), QStringList({"HT-1", "HT-2", "HT-3"}));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(ds.currentRow(), 0);
    }

    void shortListIsWholeAtOnce()
    {
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}});
        Dataset ds(&t.db(), "pactinfo");
        // A list as long as its first screen cannot be told from a longer one, so one row on a
        // screen of 1 is incomplete until count() looks further. One row on a screen of 5 leaves
        // room, which proves the list whole.
        ds.setFirstScreen(1);  // one more row is read than a screen would not show: there may be none
        ds.open("select * from pactinfo where htbh=?", {"HT-1"});
        QVERIFY(!ds.isComplete());
        QCOMPARE(ds.count(), 1);
        ds.setFirstScreen(5);
        ds.open("select * from pactinfo");
        QVERIFY(ds.isComplete());
        QCOMPARE(ds.rowCount(), 1);
    }

    void restThatCannotBeReadIsReported()
    {
        TestDatabase t;
        Database &db = t.owner();  // who may make and drop a table
        db.exec("create table scratch (id integer primary key, name varchar(10))");
        db.exec("insert into scratch (id, name) values (1, 'a'), (2, 'b')");
        Dataset ds(&db, "scratch");
        ds.setFirstScreen(1);
        ds.open("select * from scratch");
        // The spy can come after open() because the rest is not read until wait() runs the event
        // loop. The table is dropped in between, so that second read fails.
        QSignalSpy failed(&ds, &Dataset::completionFailed);
        db.exec("drop table scratch");
        QVERIFY(failed.wait(2000));
        QVERIFY(!failed.front().front().toString().isEmpty());
        QVERIFY(!ds.isOpen());  // not a part of the list shown as if it were all
    }

    void valueOfAnotherKind_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("number in a text") << "htmc" << QVariant(12);
        QTest::newRow("text in an amount") << "htje" << QVariant(QStringLiteral("1.5"));
        QTest::newRow("fraction in a bit") << "htsfgd" << QVariant(0.5);
    }

    void valueOfAnotherKind()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        TestDatabase t;
        addContracts(t.db(), {{"HT-1", "甲", money("1")}, {"HT-2", "乙", money("2")}});
        Dataset ds(&t.db(), "pactinfo");
        ds.open("select * from pactinfo order by id");
        const QVariantList before{ds.value(0, field), ds.value(1, field)};
        ds.append();
        ds.setField(field, value);
        // The value comes back as given, without conversion to the column's kind: 0.5 does not
        // become 0, and the text 1.5 does not become Money. Nothing is posted, so what the
        // database would make of it is not covered.
        QCOMPARE(ds.field(field), value);
        QCOMPARE(ds.field(field).typeId(), value.typeId());
        QCOMPARE(QVariantList({ds.value(0, field), ds.value(1, field)}), before);
        ds.cancel();
        QCOMPARE(QVariantList({ds.value(0, field), ds.value(1, field)}), before);
        QCOMPARE(ds.value(1, field).typeId(), before[1].typeId());
    }
};

// The lists need an event loop to read their rest, but no widgets, so the main function without a
// GUI is enough.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
