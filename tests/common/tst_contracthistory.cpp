/*
 * Writes contracts to pactinfo and compares the rows that appear in htls with what a reader of the
 * history should see. Each test gets a new database from init(), with an owner connection for
 * preparation and a logged-in session for the writes under test. The helpers at the top derive
 * expected values from the schema, so the tests over the tracked columns follow the table's
 * definition. Since an insert leaves a row too, tests clear htls, count it beforehand or filter it
 * before judging an update.
 */
#include "common/db/contractcolumns.h"
#include "common/db/contracthistory.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/schema.h"
#include "common/provision/provision.h"
#include "tests/support/testdb.h"

#include <QDateTime>
#include <QSysInfo>
#include <QTest>

namespace {

// The columns whose changes the history keeps: all but the id and the modifier's stamps.
std::vector<ColumnDef> trackedColumns()
{
    // Keeps the schema's order, on which everyFieldChangedAtOnceInTheTablesOrder relies.
    std::vector<ColumnDef> tracked;
    for (const ColumnDef &c : schema::table(QStringLiteral("pactinfo"))->columns) {
        if (c.kind != ColumnKind::Identity && c.name != QLatin1String("xgr") && c.name != QLatin1String("htxgrq"))
            tracked.push_back(c);
    }
    return tracked;
}

// A value of the column that a contract added by addContract has not, and how the history shows it.
QVariant newValue(const ColumnDef &c)
{
    switch (c.kind) {
    case ColumnKind::Money:
        return QVariant::fromValue(Money::fromWhole(7));
    case ColumnKind::Bit:
        return 1;
    case ColumnKind::DateText:
        return QStringLiteral("2027-01-04");
    case ColumnKind::Integer:
        return 3;
    default:
        // The number gets a value of its own because the tests look the contract up under HT-9
        // after changing it.
        return c.name == QLatin1String("htbh") ? QStringLiteral("HT-9") : QStringLiteral("新值");
    }
}
QString shownNew(const ColumnDef &c)
{
    // Money shows two decimals, so 7 becomes "7.00", and a set bit shows as 是. Dates, integers and
    // texts show as they were written, 3 as "3".
    switch (c.kind) {
    case ColumnKind::Money:
        return QStringLiteral("7.00");
    case ColumnKind::Bit:
        return QStringLiteral("是");
    default:
        return newValue(c).toString();
    }
}
// What an added contract shows: its number, name and amount, and the defaults of the others.
QString shownBefore(const ColumnDef &c)
{
    // A text or date column missing here yields a null string, which QString treats as equal to
    // the empty text read back from the history.
    const QHash<QString, QString> added = {{QStringLiteral("htbh"), QStringLiteral("HT-1")},
                                           {QStringLiteral("htmc"), QStringLiteral("采购合同")},
                                           {QStringLiteral("htje"), QStringLiteral("100.00")}};
    switch (c.kind) {
    case ColumnKind::Bit:
        return c.defaultBit == 1 ? QStringLiteral("是") : QStringLiteral("否");
    case ColumnKind::Integer:
        return QStringLiteral("0");
    default:
        return added.value(c.name);
    }
}

}  // namespace

// The history is kept by the database itself: these tests write contracts with plain statements on
// the connection of a workstation where 张三 logged in, as any program would.
class TestContractHistory : public QObject
{
    Q_OBJECT

private:
    // The session is a connection into the database m_test holds. It is declared after it and so
    // destroyed first, the order cleanup() keeps too.
    std::unique_ptr<TestDatabase> m_test;
    std::unique_ptr<Database> m_session;
    Database &db() { return *m_session; }

    // The insert itself leaves a 新增 row in htls, which the tests below have to allow for. The
    // amount is 100 and htsfgd is 0, the starting values shownBefore counts on.
    void addContract(const QString &number, const QString &name)
    {
        db().exec(QStringLiteral("insert into pactinfo (htbh, htmc, htje, htsfgd) values (?, ?, ?, 0)"),
                  {number, name, QVariant::fromValue(Money::fromWhole(100))});
    }
    // czlx, zd, zdmc, jz, xz of the contract's rows, oldest first.
    QList<QStringList> rows(const QString &number)
    {
        // toString() turns NULL into an empty text, so "" in an expected row stands for either.
        // The ids give the order of writing, which also separates rows written by one statement.
        QList<QStringList> all;
        QSqlQuery q =
            db().exec(QStringLiteral("select czlx, zd, zdmc, jz, xz from htls where htbh=? order by id"), {number});
        while (q.next())
            all << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString()};
        return all;
    }
    // Counts across all contracts, so a row filed under a wrong number is noticed too.
    qint64 historyRows() { return db().count(QStringLiteral("select count(*) from htls")); }

private slots:
    // The operator has to exist, with the flag set, before openAs can log in under that name. The
    // owner's connection does the preparing, so the session under test starts without writes of
    // its own.
    void init()
    {
        m_test = std::make_unique<TestDatabase>();
        m_test->addOperator(QStringLiteral("张三"), QStringLiteral("pw3"));
        m_test->owner().exec(QStringLiteral("update operator set htgl_deleteht=1 where czy=?"),
                             {QStringLiteral("张三")});
        m_session = m_test->openAs(QStringLiteral("张三"), QStringLiteral("pw3"));
    }
    void cleanup()
    {
        // The connection closes before the database it points into goes away.
        m_session.reset();
        m_test.reset();
    }

    void addingAndDeletingAreOneRowEach()
    {
        // An added contract has its name as new value, a deleted one as old value, and both leave
        // the field and its caption empty. The rows must outlive the contract: they are read after
        // the delete.
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        db().exec(QStringLiteral("delete from pactinfo where htbh=?"), {QStringLiteral("HT-1")});
        const QList<QStringList> expected = {{QStringLiteral("新增"), "", "", "", QStringLiteral("采购合同")},
                                             {QStringLiteral("删除"), "", "", QStringLiteral("采购合同"), ""}};
        QCOMPARE(rows(QStringLiteral("HT-1")), expected);
    }

    void aChangeIsRecordedFieldByFieldAsShown_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shownBefore");
        QTest::addColumn<QString>("shownAfter");
        const auto money = [](const char *text) {
            return QVariant::fromValue(Money::parse(QString::fromLatin1(text)).value());
        };
        QTest::newRow("text") << "htmc" << QVariant("旧名称") << QVariant("新名称") << "合同名称"
                              << "旧名称"
                              << "新名称";
        // An invalid QVariant is bound as NULL, and the history shows it as an empty text.
        QTest::newRow("text from nothing") << "htbd" << QVariant() << QVariant("设备") << "合同标的"
                                           << ""
                                           << "设备";
        // The history rounds to two decimals: -0.005 lies halfway between -0.01 and 0.00 and goes
        // to -0.01, away from zero, while 1234.5 is just filled up to 1234.50.
        QTest::newRow("money rounds half away from zero") << "htje" << money("1234.5") << money("-0.005") << "合同金额"
                                                          << "1234.50"
                                                          << "-0.01";
        // 0.0049 is under half a cent and shows as 0.00; 99.995 is halfway and carries over to
        // 100.00.
        QTest::newRow("money below a cent") << "htje" << money("0.0049") << money("99.995") << "合同金额"
                                            << "0.00"
                                            << "100.00";
        QTest::newRow("date") << "end_date" << QVariant("") << QVariant("2026-12-31") << "结束日期"
                              << ""
                              << "2026-12-31";
        QTest::newRow("archive flag") << "htsfgd" << QVariant(0) << QVariant(1) << "合同归档"
                                      << "否"
                                      << "是";
        QTest::newRow("number") << "htbh" << QVariant("HT-1") << QVariant("HT-2") << "合同编号"
                                << "HT-1"
                                << "HT-2";
    }
    void aChangeIsRecordedFieldByFieldAsShown()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        // The first update only brings the field to its starting value and may leave a row itself.
        // Clearing htls afterwards leaves the second update's row as the only one the query can
        // find. The column name goes in by arg() because a placeholder can stand for a value but
        // not for a name.
        db().exec(QStringLiteral("update pactinfo set %1=?").arg(column), {before});
        m_test->owner().exec(QStringLiteral("delete from htls"));
        db().exec(QStringLiteral("update pactinfo set %1=?").arg(column), {after});
        QSqlQuery q = db().exec(QStringLiteral("select htbh, czlx, zd, zdmc, jz, xz, czy, gzz, czsj from htls"));
        QVERIFY(q.next());
        // When the number itself changes, its row is filed under the new number: HT-2 for the
        // change from HT-1 to HT-2.
        QCOMPARE(q.value(0).toString(), column == QLatin1String("htbh") ? after.toString() : QStringLiteral("HT-1"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("修改"));
        QCOMPARE(q.value(2).toString(), column);
        QTEST(q.value(3).toString(), "caption");
        QTEST(q.value(4).toString(), "shownBefore");
        QTEST(q.value(5).toString(), "shownAfter");
        QCOMPARE(q.value(6).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(7).toString(), QSysInfo::machineHostName());
        const QVariant when = q.value(8);
        // Depending on the database driver, the time arrives as a date-time or as text, so both
        // are read.
        const QDateTime at = when.typeId() == QMetaType::QDateTime
            ? when.toDateTime()
            : QDateTime::fromString(when.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Ten minutes either way allow for a slow run and for a database clock that differs from
        // this machine's.
        QVERIFY2(qAbs(at.secsTo(QDateTime::currentDateTime())) < 600, qPrintable(when.toString()));
        // One changed field, one row.
        QVERIFY(!q.next());
    }

    // Every kept field, changed alone, leaves its own row and no other.
    void eachFieldChangedAloneLeavesItsRow_data()
    {
        QTest::addColumn<QString>("column");
        // The rows come from the schema, so a column newly added to the table is tested without an
        // edit here.
        for (const ColumnDef &c : trackedColumns())
            QTest::newRow(qPrintable(c.name)) << c.name;
    }
    void eachFieldChangedAloneLeavesItsRow()
    {
        QFETCH(QString, column);
        const ColumnDef &c = *schema::table(QStringLiteral("pactinfo"))->column(column);
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        // Changing htbh moves the contract's earlier rows to the new number too. The count before
        // is therefore taken under HT-1 and the one after under HT-9: 1 for the insert, then 2.
        const QString number = column == QLatin1String("htbh") ? QStringLiteral("HT-9") : QStringLiteral("HT-1");
        const qsizetype before = rows(QStringLiteral("HT-1")).size();
        db().exec(QStringLiteral("update pactinfo set %1=?").arg(column), {newValue(c)});
        const QList<QStringList> all = rows(number);
        QCOMPARE(all.size(), before + 1);
        // The caption written by the database has to equal the title the programs show for the
        // column, so the two sources cannot drift apart unnoticed.
        const QStringList expected = {QStringLiteral("修改"), column, contractFieldTitle(column), shownBefore(c),
                                      shownNew(c)};
        QCOMPARE(all.last(), expected);
    }

    // A save that changes every kept field writes their rows in the order of the table's columns.
    void everyFieldChangedAtOnceInTheTablesOrder()
    {
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        QStringList assignments, expected;
        QVariantList values;
        // One pass fills all three lists, which keeps each placeholder in step with its bound
        // value and its expected line, such as "htje|100.00|7.00".
        for (const ColumnDef &c : trackedColumns()) {
            assignments << c.name + QStringLiteral("=?");
            values << newValue(c);
            expected << c.name + u'|' + shownBefore(c) + u'|' + shownNew(c);
        }
        db().exec(QStringLiteral("update pactinfo set %1").arg(assignments.join(u',')), values);
        QStringList written;
        // The statement changes htbh as well, so the whole history is now found under HT-9. The
        // filter drops the 新增 row of the insert.
        for (const QStringList &row : rows(QStringLiteral("HT-9"))) {
            if (row[0] == QStringLiteral("修改"))
                written << row[1] + u'|' + row[3] + u'|' + row[4];
        }
        QCOMPARE(written, expected);
    }

    // Nothing (NULL) and its shown form are the same value: no change.
    void nothingAndItsShownFormAreNoChange_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("text") << "htbd" << QVariant(QString(""));
        QTest::newRow("date") << "end_date" << QVariant(QString(""));
        // The contract starts with 100, so writing 0 first is a real change; the count is taken
        // after it.
        QTest::newRow("money") << "htje" << QVariant::fromValue(Money::fromWhole(0));
        QTest::newRow("archive flag") << "htsfgd" << QVariant(0);
    }
    void nothingAndItsShownFormAreNoChange()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, shown);
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        db().exec(QStringLiteral("update pactinfo set %1=?").arg(column), {shown});
        const qint64 before = historyRows();
        // Both directions are tried: from the shown form to NULL, then from NULL back. Neither may
        // add a row, although the stored value differs each time.
        db().exec(QStringLiteral("update pactinfo set %1=null").arg(column));
        db().exec(QStringLiteral("update pactinfo set %1=?").arg(column), {shown});
        QCOMPARE(historyRows(), before);
    }

    // A new number takes the contract's history along, and no other contract's.
    void aNewNumberTakesTheHistoryAlong()
    {
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        // A bystander: its rows are noted before the renumbering and must be the same afterwards.
        addContract(QStringLiteral("HT-2"), QStringLiteral("销售合同"));
        db().exec(QStringLiteral("update pactinfo set htmc=? where htbh=?"),
                  {QStringLiteral("第二名"), QStringLiteral("HT-1")});
        const QList<QStringList> other = rows(QStringLiteral("HT-2"));
        db().exec(QStringLiteral("update pactinfo set htbh=?, htmc=? where htbh=?"),
                  {QStringLiteral("HT-9"), QStringLiteral("第三名"), QStringLiteral("HT-1")});
        QVERIFY(rows(QStringLiteral("HT-1")).isEmpty());
        // The first two rows were written under HT-1 and must now be found under HT-9. The
        // renumbering leaves two more, htbh ahead of htmc as in the table, though one statement
        // set both. The old number stays readable as the old value of the htbh row.
        const QList<QStringList> expected = {
            {QStringLiteral("新增"), "", "", "", QStringLiteral("采购合同")},
            {QStringLiteral("修改"), "htmc", QStringLiteral("合同名称"), QStringLiteral("采购合同"),
             QStringLiteral("第二名")},
            {QStringLiteral("修改"), "htbh", QStringLiteral("合同编号"), "HT-1", "HT-9"},
            {QStringLiteral("修改"), "htmc", QStringLiteral("合同名称"), QStringLiteral("第二名"),
             QStringLiteral("第三名")}};
        QCOMPARE(rows(QStringLiteral("HT-9")), expected);
        QCOMPARE(rows(QStringLiteral("HT-2")), other);
    }

    // One statement over several contracts: each its own row, by the same operator.
    void oneStatementOverSeveralContractsRecordsEach()
    {
        for (const char *number : {"HT-1", "HT-2", "HT-3"})
            addContract(QLatin1String(number), QStringLiteral("采购合同"));
        // Drops the three rows of the inserts, so what remains comes from the update alone.
        m_test->owner().exec(QStringLiteral("delete from htls"));
        // HT-2 is left out on purpose: it must get no row from a statement that passes it over.
        db().exec(QStringLiteral("update pactinfo set htzt=? where htbh<>?"),
                  {QStringLiteral("执行中"), QStringLiteral("HT-2")});
        // Sorted by number, because the order in which one statement visits its contracts is not
        // fixed.
        QSqlQuery q = db().exec(QStringLiteral("select htbh, zd, xz, czy from htls order by htbh"));
        QStringList written;
        while (q.next())
            written << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                   q.value(3).toString()}
                           .join(u'|');
        QCOMPARE(written,
                 (QStringList{QStringLiteral("HT-1|htzt|执行中|张三"), QStringLiteral("HT-3|htzt|执行中|张三")}));
    }

    // Among many operators the history names the one who saved.
    void eachOperatorAmongManyIsNamed()
    {
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        QStringList expected;
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("操作员%1").arg(i);
            m_test->addOperator(name, QStringLiteral("pw"));
            // The session is a temporary and closes at the end of the statement, so the operators
            // write one after another on separate connections. Each name differs from the last;
            // writing the same one again would leave no row.
            m_test->openAs(name, QStringLiteral("pw"))
                ->exec(QStringLiteral("update pactinfo set htmc=?"), {QStringLiteral("名称%1").arg(i)});
            expected << name;
        }
        // The condition on zd leaves out the row of the insert, whose field is empty.
        QSqlQuery q =
            db().exec(QStringLiteral("select czy from htls where zd=? order by id"), {QStringLiteral("htmc")});
        QStringList written;
        while (q.next())
            written << q.value(0).toString();
        QCOMPARE(written, expected);
    }

    // A database of the version before gets this version's triggers at the server's start, and
    // on PostgreSQL their function still runs as the owner with its own search path.
    void anUpgradedDatabaseGetsTheNewTriggers()
    {
        Database &owner = m_test->owner();
        if (TestDatabase::engine() == Engine::PostgreSQL) {
            // Replacing a PostgreSQL function resets the properties the new definition does not
            // name. This one states neither security definer nor a search path, so the checks at
            // the end hold only if the upgrade put both back.
            owner.exec(QStringLiteral(
                "create or replace function htls_pactinfo() returns trigger language plpgsql as $body$\n"
                "begin\n  insert into htls (htbh, czlx) values ('stale', 'stale');\n  return null;\nend\n$body$"));
        } else {
            // Elsewhere the triggers are removed and one that writes 'stale' rows takes the update
            // trigger's name, so the upgrade has to replace it and not merely add what is absent.
            contracthistory::uninstall(owner);
            owner.exec(QStringLiteral("create trigger htls_pactinfo_update after update on pactinfo begin "
                                      "insert into htls (htbh, czlx) values ('stale', 'stale'); end"));
        }
        // the database as the version before the last change of the triggers left it
        constexpr int triggersChanged = 5;
        // Takes away the tables and columns added from version 5 on, so the upgrade can add them
        // again without meeting them. With a schema at version 6, versions 5 and 6 would be undone
        // and the database marked as 4.
        for (int later = triggersChanged; later <= schema::Version; ++later) {
            for (const TableDef &table : schema::addedIn(later))
                owner.exec(QStringLiteral("drop table %1").arg(table.name));
            for (const auto &[table, column] : schema::columnsAddedIn(later))
                owner.exec(QStringLiteral("alter table %1 drop column %2").arg(table, column.name));
        }
        owner.exec(QStringLiteral("update dbversion set version=?"), {triggersChanged - 1});

        // Opening as the owner is what runs the upgrade; the version read back shows it went all
        // the way to the current schema.
        const auto upgraded = provision::openAsOwner(m_test->settings());
        QCOMPARE(upgraded->scalar(QStringLiteral("select version from dbversion")).toInt(), schema::Version);
        // These writes use the session opened before the upgrade, so the new triggers must serve
        // connections that were already open.
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        db().exec(QStringLiteral("update pactinfo set htmc=?"), {QStringLiteral("改名")});
        db().exec(QStringLiteral("delete from pactinfo"));
        const QList<QStringList> expected = {{QStringLiteral("新增"), "", "", "", QStringLiteral("采购合同")},
                                             {QStringLiteral("修改"), "htmc", QStringLiteral("合同名称"),
                                              QStringLiteral("采购合同"), QStringLiteral("改名")},
                                             {QStringLiteral("删除"), "", "", QStringLiteral("改名"), ""}};
        QCOMPARE(rows(QStringLiteral("HT-1")), expected);
        // A leftover trigger would file its rows under 'stale', where the lookup by HT-1 misses
        // them; the total of three catches them.
        QCOMPARE(historyRows(), qint64(expected.size()));
        if (TestDatabase::engine() == Engine::PostgreSQL) {
            // prosecdef says whether the function runs with its owner's rights, and proconfig
            // lists the settings it brings along. The text must match exactly, including the
            // order, which has pg_temp searched last.
            QSqlQuery f = owner.exec(QStringLiteral("select prosecdef, array_to_string(proconfig, ';') from pg_proc "
                                                    "where proname=?"),
                                     {QStringLiteral("htls_pactinfo")});
            QVERIFY(f.next());
            QVERIFY(f.value(0).toBool());
            QCOMPARE(f.value(1).toString(), QStringLiteral("search_path=public, pg_temp"));
        }
    }

    // The modifier's own columns are stamps of the save, not changes; a save that changes nothing
    // leaves nothing.
    void stampsAndUnchangedFieldsLeaveNoRow()
    {
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        const qint64 before = historyRows();
        // Two columns really change here and two are assigned their own value. A row depends on
        // comparing old and new values of the tracked columns, not on which columns a statement
        // names.
        db().exec(QStringLiteral("update pactinfo set xgr=?, htxgrq=?, htmc=htmc, htje=htje"),
                  {QStringLiteral("李四"), QStringLiteral("2026-12-14")});
        QCOMPARE(historyRows(), before);
    }

    void aFailedSaveLeavesNoHistory()
    {
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        addContract(QStringLiteral("HT-2"), QStringLiteral("销售合同"));
        const qint64 before = historyRows();
        try {
            // The first update goes through and writes its history inside the transaction; the
            // second breaks the unique number and throws. Leaving the block destroys tx without a
            // commit, which must take back the new name and its history row together.
            Transaction tx(db());
            db().exec(QStringLiteral("update pactinfo set htmc=? where htbh=?"),
                      {QStringLiteral("改名"), QStringLiteral("HT-1")});
            db().exec(QStringLiteral("update pactinfo set htbh=? where htbh=?"),
                      {QStringLiteral("HT-2"), QStringLiteral("HT-1")});  // the unique number refuses it
            tx.commit();
            // Reached only if the database accepted two contracts numbered HT-2.
            QFAIL("the duplicate number was taken");
        } catch (const DbError &) {
        }
        QCOMPARE(historyRows(), before);
        QCOMPARE(db().scalar(QStringLiteral("select htmc from pactinfo where htbh='HT-1'")).toString(),
                 QStringLiteral("采购合同"));
    }

    // A reconnect keeps who works on the connection; the server's own connection writes no one.
    void theOperatorOutlivesAReconnect()
    {
        // The operator belongs to the database connection, which a reconnect replaces, so the
        // session has to name its operator again before the insert that follows.
        db().reconnect();
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        QCOMPARE(db().scalar(QStringLiteral("select czy from htls")).toString(), QStringLiteral("张三"));
        // The owner's connection has no operator logged in. Its change is still recorded, but czy
        // stays empty.
        m_test->owner().exec(QStringLiteral("update pactinfo set htmc=?"), {QStringLiteral("改名")});
        QCOMPARE(db().scalar(QStringLiteral("select czy from htls where czlx=?"), {QStringLiteral("修改")}).toString(),
                 QString());
    }

    void lastChangesTellEachFieldsNewest()
    {
        addContract(QStringLiteral("HT-1"), QStringLiteral("采购合同"));
        db().exec(QStringLiteral("update pactinfo set htmc=?"), {QStringLiteral("第二名")});
        m_test->addOperator(QStringLiteral("李四"), QStringLiteral("pw4"));
        // Changes htmc a second time and htzt for the first time, in one statement by another
        // operator.
        m_test->openAs(QStringLiteral("李四"), QStringLiteral("pw4"))
            ->exec(QStringLiteral("update pactinfo set htmc=?, htzt=?"),
                   {QStringLiteral("第三名"), QStringLiteral("执行中")});
        const QHash<QString, contracthistory::FieldChange> last =
            contracthistory::lastChanges(db(), QStringLiteral("HT-1"));
        // Two fields have changed, htmc and htzt; the row of the insert names no field and does
        // not count. For htmc the newest change wins, 第二名 to 第三名, and not the earlier one from
        // 采购合同.
        QCOMPARE(last.keys().size(), 2);
        QCOMPARE(last.value(QStringLiteral("htmc")).before, QStringLiteral("第二名"));
        QCOMPARE(last.value(QStringLiteral("htmc")).after, QStringLiteral("第三名"));
        QCOMPARE(last.value(QStringLiteral("htmc")).operatorName, QStringLiteral("李四"));
        QCOMPARE(last.value(QStringLiteral("htzt")).after, QStringLiteral("执行中"));
        // The description quotes the old value in Chinese quotation marks.
        QVERIFY(contracthistory::describe(last.value(QStringLiteral("htmc"))).contains(QStringLiteral("“第二名”")));
    }
};

// No widgets are used, but Qt's SQL classes load their drivers as plugins and need an application
// object, which this main provides.
QTEST_GUILESS_MAIN(TestContractHistory)
#include "tst_contracthistory.moc"
