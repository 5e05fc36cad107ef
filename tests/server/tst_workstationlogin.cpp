/*
 * Checks how a contract database hands workstations a login of few rights, and how the server's
 * start brings a database of an older version up to the current one. The helpers take a fresh test
 * database back to an earlier version and write a settings directory; startFromSettings then reads
 * that directory and upgrades. Upgrade tests take the same path: insert rows as the owner, call
 * makeRelease, start the server, compare the rows, then open the handed-out login and sign in as
 * an operator on that connection. Rows to be kept must be read before makeRelease runs, and rights
 * are gained only by signIn, so writes come after it. Role tests need PostgreSQL and skip
 * themselves on SQLite.
 */
#include "common/crypto/passwords.h"
#include "common/crypto/storedcipher.h"
#include "common/db/approval.h"
#include "common/db/contractcolumns.h"
#include "common/db/contracthistory.h"
#include "common/db/contracttemplates.h"
#include "common/db/duereminders.h"
#include "common/db/operators.h"
#include "common/db/paymentplan.h"
#include "common/db/seed.h"
#include "common/provision/operatorroles.h"
#include "common/provision/provision.h"
#include "common/provision/workstationlogin.h"
#include "server/core/serversettings.h"
#include "server/core/setup.h"
#include "server/core/startup.h"
#include "tests/support/testdb.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Before version 4 operators had no roles: their passwords were hashes in table operator.
void forgetOperatorRoles(TestDatabase &t)
{
    Database &owner = t.owner();
    // The administrator gets a hash of the initial password, so the tests can still sign in with
    // it once the upgrade has run.
    owner.exec("update operator set pass=? where czy=?",
               {passwords::hash(QString::fromLatin1(InitialAdminPassword)), QString::fromUtf8(AdministratorName)});
    if (t.engine() != Engine::PostgreSQL)
        return;
    // PostgreSQL refuses to drop a function that a trigger still uses, so the trigger goes before
    // the functions.
    owner.exec("drop trigger pact_operator_roles on operator");
    // The cast to regprocedure gives the name with its argument types, which drop function needs
    // to tell overloads apart. The backslash makes the underscore literal, so pact_x matches and
    // pactinfo would not.
    QSqlQuery functions = owner.exec("select p.oid::regprocedure::text from pg_proc p join pg_namespace n on "
                                     "n.oid=p.pronamespace where n.nspname='public' and p.proname like 'pact\\_%'");
    // The names are read to the end before the first drop, so no query on pg_proc is still open
    // while its rows are being removed.
    QStringList names;
    while (functions.next())
        names << functions.value(0).toString();
    for (const QString &f : names)
        owner.exec(QStringLiteral("drop function %1").arg(f));
    // Roles belong to the whole PostgreSQL server, not to one database, so removing tables and
    // functions does not remove them.
    for (const QString &role : operatorroles::roles(owner, t.settings().database)) {
        // A role that still holds rights or objects cannot be dropped. This takes away what it has
        // in the current database first.
        owner.exec(QStringLiteral("drop owned by %1").arg(owner.quotedIdentifier(role)));
        owner.exec(QStringLiteral("drop role %1").arg(owner.quotedIdentifier(role)));
    }
}

// A database as an earlier release left it: without the tables and columns later versions added,
// and with the history of its own version's columns (the triggers name each column, so they go
// first).
void makeRelease(TestDatabase &t, int version)
{
    approval::uninstall(t.owner());
    // Roles for operators came with version 4, so for versions 1 to 3 the passwords go back into
    // the table.
    if (version < 4)
        forgetOperatorRoles(t);
    contracthistory::uninstall(t.owner());
    // Undoes each later version in turn: for version 2 the loop starts at 3, and for the current
    // version it does nothing. It runs upwards, so a column listed under a later version must
    // belong to a table the target version already had; altering a table dropped in an earlier
    // round would throw.
    for (int later = version + 1; later <= schema::Version; ++later) {
        for (const TableDef &table : schema::addedIn(later))
            t.owner().exec(QStringLiteral("drop table %1").arg(table.name));
        for (const auto &[table, column] : schema::columnsAddedIn(later))
            t.owner().exec(QStringLiteral("alter table %1 drop column %2").arg(table, column.name));
    }
    // The terms' columns came with version 5, but their rows in fieldshow only with version 6.
    // Version 5 therefore keeps the columns and loses only these rows, which the upgrade has to
    // put back.
    if (version < 6) {
        for (const ContractColumn &c : contractTermColumns())
            t.owner().exec("delete from fieldshow where field=?", {QLatin1String(c.field)});
    }
    // Installed only after the columns are gone, so that the triggers name just those the target
    // version has. Versions 1 and 2 had no history at all.
    if (version >= 3)
        contracthistory::install(t.owner(), version);
    // The number is set last, once the schema matches it.
    t.owner().exec("update dbversion set version=?", {version});
}

// A database as the release before the workstation login left it: version 1, and baseset
// handing out the owner's own login.
void makeFirstRelease(TestDatabase &t)
{
    Database &owner = t.owner();
    const ConnectionSettings &s = t.settings();
    // This has to come first: it brings the schema to version 1, and the login is then written
    // over what baseset held.
    makeRelease(t, 1);
    owner.exec("update baseset set user_name=?, pwd_str=?", {s.user, encipherStored(s.password)});
    // The first release knew no workstation role. If it stayed, the upgrade would find it already
    // there instead of having to create it.
    if (s.engine == Engine::PostgreSQL) {
        const QString role = owner.quotedIdentifier(t.workstationSettings().user);
        // As with the operator roles, the rights must go before PostgreSQL lets the role be
        // dropped.
        owner.exec(QStringLiteral("drop owned by %1").arg(role));
        owner.exec(QStringLiteral("drop role %1").arg(role));
    }
}

void writeServerSettings(const QString &dir, const ConnectionSettings &owner, const QString &workstationUser = {})
{
    // With workstationUser left empty the server picks the name itself; a test passes one to see
    // it refused.
    ServerSettings s;
    s.dsn = serversettings::connectionString(owner);
    s.link = QStringLiteral("1");
    s.workstationUser = workstationUser;
    // QVERIFY returns only from this helper. A failed save marks the test as failed, but the
    // calling test goes on.
    QVERIFY(serversettings::save(dir, s));
}

ConnectionSettings handedOutSettings(Database &db)
{
    // Takes the login from the database itself, as a workstation gets it, and not from what the
    // test knows, so a wrong hand-over shows up as a failed login.
    const workstationlogin::HandOver h = workstationlogin::handedOut(db);
    return ConnectionSettings::fromHandOver(h.server, h.user, h.password);
}

}  // namespace

// Each test builds its own database, so none depends on rows or roles another one left. Slots
// ending in _data supply the rows for the test of the same name, which Qt Test runs once per row.
class TestWorkstationLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The login every allowed address is handed, in plain text: it may read the operator names for
    // the login window, and nothing else.
    void handedOutLoginReadsOnlyTheOperatorNames_data()
    {
        // Each row is one statement that must fail. It runs on a fresh database, so a statement
        // that wrongly succeeds cannot affect the next row.
        QTest::addColumn<QString>("sql");
        QTest::newRow("drop a table") << "drop table pactinfo";
        QTest::newRow("create a table") << "create table spare (a integer)";
        QTest::newRow("change a table") << "alter table pactinfo add column spare integer";
        QTest::newRow("create a role") << "create role intruder login password 'x'";
        QTest::newRow("create a database") << "create database intruder";
        QTest::newRow("truncate") << "truncate pactinfo";
        QTest::newRow("write the registry") << "insert into cstate (Client_IP) values ('10.0.0.9')";
        QTest::newRow("read the registry") << "select count(*) from cstate";
        QTest::newRow("change the schema version") << "update dbversion set version=3";
        QTest::newRow("redirect the workstations") << "update baseset set fwqmc='evil.example'";
        QTest::newRow("change the handed-out login") << "update baseset set user_name='x', pwd_str='y'";
        QTest::newRow("add a settings row") << "insert into baseset (softname) values ('x')";
        // Reading server files and, in the next row, running programs are open to superusers and
        // to roles granted them expressly. These rows would succeed if the handed-out login were a
        // superuser.
        QTest::newRow("read a server file") << "select pg_read_file('PG_VERSION')";
        QTest::newRow("run a program") << "copy pactinfo to program 'true'";
        QTest::newRow("read the contracts") << "select count(*) from pactinfo";
        QTest::newRow("add a contract") << "insert into pactinfo (htbh) values ('HT-9')";
        QTest::newRow("read the settings") << "select gs_name from baseset";
        QTest::newRow("move the backups") << "update baseset set BackPath='/tmp/elsewhere'";
        // The names in this table are readable, the hashes are not. PostgreSQL checks rights for
        // each column, so naming pass is enough to have the whole query refused.
        QTest::newRow("read the password hashes") << "select czy, pass from operator";
        QTest::newRow("add an operator") << "insert into operator (czy) values ('闯入者')";
        QTest::newRow("delete the operators") << "delete from operator";
        QTest::newRow("read the history") << "select count(*) from htls";
        // A lock this strong needs more than the right to read, so a login that may only select
        // cannot block the others with it.
        QTest::newRow("lock out everyone") << "lock table pactinfo in access exclusive mode";
    }
    void handedOutLoginReadsOnlyTheOperatorNames()
    {
        QFETCH(QString, sql);
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite has no logins");
        TestDatabase t;
        // If both logins were the same, the refusals below would say nothing about the
        // workstation's.
        QVERIFY(t.workstationSettings().user != t.settings().user);
        const auto handedOut = t.openHandedOut();
        // Shows first that the connection works and may read the names, so the failure below comes
        // from the statement and not from a dead login.
        QCOMPARE(handedOut->scalar("select czy from operator order by id").toString(),
                 QString::fromUtf8(AdministratorName));
        // PostgreSQL accepts lock table only inside a transaction. Without one that row would fail
        // for this reason and not for want of rights.
        Transaction tx(*handedOut);
        QVERIFY_THROWS_EXCEPTION(DbError, handedOut->exec(sql));
    }

    void businessRowsAndSettingsAreWritable()
    {
        // The counterpart of the refusals above: the daily work done through t.db() must go
        // through, on SQLite too.
        TestDatabase t;
        Database &db = t.db();
        db.exec("insert into pactinfo (htbh, htmc) values (?, ?)", {"HT-1", QStringLiteral("甲")});
        db.exec("update pactinfo set htmc=? where htbh=?", {QStringLiteral("乙"), "HT-1"});
        db.exec("insert into sfkjl (htbh, sfbh) values (?, ?)", {"HT-1", "SF-1"});
        db.exec("delete from sfkjl");
        // Ordinary settings in baseset may be changed, while the columns holding the handed-out
        // login are closed to operators, as oldInstallationIsUpgradedAtStart checks.
        db.exec("update baseset set main_treeview_width=?, HTID_Add=?", {222, 0});
        QCOMPARE(db.scalar("select htmc from pactinfo where htbh=?", {"HT-1"}).toString(), QStringLiteral("乙"));
        QCOMPARE(db.scalar("select main_treeview_width from baseset").toInt(), 222);
    }

    void connectsToItsDatabaseOnly()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite has no logins");
        TestDatabase t;
        // PostgreSQL lets everyone connect to a new database unless that right is revoked, so
        // being refused here does not come by itself.
        for (const char *other : {"postgres", "template1"}) {
            ConnectionSettings elsewhere = t.workstationSettings();
            elsewhere.database = QLatin1String(other);
            // openMaintenance is used because Database::open also checks the schema and could
            // throw here for that reason instead.
            QVERIFY_THROWS_EXCEPTION(DbError, Database::openMaintenance(elsewhere));
        }
        // the owner's password is nowhere an operator can read it
        QVERIFY(!workstationlogin::handedOut(t.db()).password.contains(t.settings().password));
        QVERIFY(workstationlogin::handedOut(t.db()).user != t.settings().user);
        // nor another operator's: the database checks them, no row keeps them
        QCOMPARE(t.owner().count("select count(*) from operator where pass<>''"), qint64(0));
    }

    void oldInstallationIsUpgradedAtStart()
    {
        TestDatabase t;
        // Leaves baseset with the owner's login, which the start must replace with one for
        // workstations.
        makeFirstRelease(t);
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings());
        // A plain try block, because the kind of the error matters: Schema says that the login
        // worked and the database is out of date. This must run before startFromSettings, which
        // upgrades the database.
        try {
            Database::open(t.settings());  // a workstation before the server's first start
            QFAIL("a client opened a database the server has not upgraded");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Schema);
        }

        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::Ready));
        QCOMPARE(start.db->scalar("select version from dbversion").toInt(), schema::Version);
        const ConnectionSettings handed = handedOutSettings(*start.db);
        if (t.engine() == Engine::PostgreSQL) {
            // The settings named no workstation user, so the login gets the default name derived
            // from the database's name.
            QCOMPARE(handed.user, workstationlogin::defaultName(t.settings().database));
            QVERIFY(handed.password != t.settings().password);
            QCOMPARE(start.maintenance.user, t.settings().user);  // backup and restore as the owner
        }
        // The connection is opened with the handed-out login, and signIn then gives this same
        // connection the operator's rights. Reading gs_name, which the bare login is refused,
        // works only afterwards.
        const auto workstation = Database::open(handed);
        QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(AdministratorName),
                                   QString::fromLatin1(InitialAdminPassword)),
                 operators::Check::Right);
        QVERIFY(workstation->scalar("select gs_name from baseset").isValid());
        // Even the administrator may not change the handed-out login through a workstation.
        if (t.engine() == Engine::PostgreSQL)
            QVERIFY_THROWS_EXCEPTION(DbError, workstation->exec("update baseset set user_name='x'"));
    }

    // After the upgrade every operator logs in with the password they had: an old cipher value
    // or a hash, of today's rounds or fewer; on PostgreSQL none is left in the table once used,
    // and a wrong password changes nothing.
    void operatorsOfAnOlderDatabaseKeepTheirPasswords()
    {
        TestDatabase t;
        // The operators are added after this step, so their stored values go in as an old release
        // would have written them, with no operator roles in place.
        makeRelease(t, 2);
        // One password as a reversible cipher value and one as a hash; the upgrade has to accept
        // both forms from the same column.
        const std::pair<QString, QString> kept[] = {
            {QStringLiteral("旧密文"), encipherStored(QStringLiteral("pw1"))},
            {QStringLiteral("新散列"), passwords::hash(QStringLiteral("pw2"))},
        };
        for (const auto &[name, stored] : kept)
            t.owner().exec("insert into operator (czy, pass) values (?, ?)", {name, stored});
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings());
        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::Ready));
        // The third password is typed with blanks around it although the hash was made of pw2
        // alone, so sign-in must ignore blanks at both ends.
        const std::pair<const char *, const char *> logins[] = {
            {"系统管理员", InitialAdminPassword}, {"旧密文", "pw1"}, {"新散列", " pw2 "}};
        for (const auto &[name, password] : logins) {
            // A new connection for each operator, since signing in ties the connection to that
            // operator.
            const auto workstation = Database::open(handedOutSettings(*start.db));
            // The wrong password comes first and on the same connection: it must neither use up
            // the stored value nor spoil the connection for the right one.
            QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(name), QStringLiteral("wrong")),
                     operators::Check::Wrong);
            QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(name), QString::fromLatin1(password)),
                     operators::Check::Right);
            // The table is empty here, but PostgreSQL checks the right to update before it looks
            // for rows, so the statement still tests the rights.
            workstation->exec("update pactinfo set htmc=htmc");  // works as the operator
        }
        // All three operators have signed in by now, so no stored value may remain. SQLite has no
        // roles to keep the passwords in and is left out.
        if (t.engine() == Engine::PostgreSQL)
            QCOMPARE(t.owner().count("select count(*) from operator where pass<>''"), qint64(0));
    }

    // Version 2 databases (the release before contract files and history) keep every row and get
    // the new tables, which operators may use, in one step at the server's start.
    void secondReleaseIsUpgradedKeepingEveryRow()
    {
        TestDatabase t;
        for (int i = 0; i < 50; ++i)
            t.owner().exec("insert into pactinfo (htbh, htmc, htje) values (?, ?, ?)",
                           {QStringLiteral("HT-%1").arg(i), QStringLiteral("合同%1").arg(i), i * 10000});
        t.owner().exec("insert into sfkjl (htbh, sfbh, sjje) values ('HT-1', 'SF-1', 5000)");
        // Reads through the owner, whose login works before and after the upgrade alike. The fixed
        // order makes the two lists comparable; it sorts as text, which does no harm as both are
        // sorted the same way.
        const auto contents = [&] {
            QStringList rows;
            QSqlQuery q = t.owner().exec("select htbh, htmc, htje from pactinfo order by htbh");
            while (q.next())
                rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
            return rows;
        };
        // Taken before makeRelease, so the comparison also shows that the way back to version 2
        // lost nothing.
        const QStringList before = contents();
        makeRelease(t, 2);
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings());

        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::Ready));
        QCOMPARE(start.db->scalar("select version from dbversion").toInt(), schema::Version);
        QCOMPARE(contents(), before);
        QCOMPARE(t.owner().count("select count(*) from sfkjl where htbh='HT-1'"), qint64(1));
        const auto workstation = Database::open(handedOutSettings(*start.db));
        QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(AdministratorName),
                                   QString::fromLatin1(InitialAdminPassword)),
                 operators::Check::Right);
        // The length is given because the content starts with a zero byte; without it the array
        // would end there and be empty. It also shows that zero bytes survive storage.
        workstation->exec("insert into htwjnr (sha256, nr) values ('ab', ?)", {QByteArray("\0\1\2", 3)});
        workstation->exec("insert into htwj (htbh, wjmc, wjdx, sha256) values ('HT-1', '合同.pdf', 3, 'ab')");
        // the upgrade also installs the history of contract changes
        workstation->exec("update pactinfo set htmc='改名' where htbh='HT-1'");
        // The update above changed one field, and the history must hold the new value under that
        // field's name.
        QCOMPARE(workstation->scalar("select xz from htls where htbh='HT-1' and zd='htmc'").toString(),
                 QStringLiteral("改名"));
        QCOMPARE(workstation->scalar("select nr from htwjnr where sha256='ab'").toByteArray(), QByteArray("\0\1\2", 3));
        // One file joined with one history row gives 1. A second history row for HT-1 would make
        // it 2, so this also shows that the upgrade itself logged no changes.
        QCOMPARE(workstation->count("select count(*) from htwj join htls on htls.htbh=htwj.htbh"), qint64(1));
        // the file settings: kept in the database, up to 50 MB, and the administrator may change them
        QSqlQuery settings = workstation->exec("select htwj_db, htwj_max_mb from baseset");
        QVERIFY(settings.next());
        QCOMPARE(settings.value(0).toInt(), 1);
        QCOMPARE(settings.value(1).toInt(), 50);
        workstation->exec("update baseset set htwj_db=?, htwj_max_mb=?", {0, 20});
        QCOMPARE(workstation->scalar("select htwj_max_mb from baseset").toInt(), 20);
    }

    // Version 4 databases (the release before contract terms) keep every row and get the terms'
    // columns with their defaults, the history of them and the rights to write them.
    void fourthReleaseIsUpgradedKeepingEveryRow()
    {
        TestDatabase t;
        Database &owner = t.owner();
        // Money counts in ten-thousandths, so contract 3 gets 30021 units, or 3.0021, and a lost
        // decimal would show. The month is i % 12 + 1 with two digits: contract 13 ends on
        // 2026-02-28. Day 28 exists in each month.
        for (int i = 0; i < 20; ++i)
            owner.exec("insert into pactinfo (htbh, htmc, htje, end_date, htzt) values (?, ?, ?, ?, ?)",
                       {QStringLiteral("HT-%1").arg(i), QStringLiteral("合同%1").arg(i),
                        QVariant::fromValue(Money::fromUnits(i * 10007)),
                        QStringLiteral("2026-%1-28").arg(i % 12 + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("执行中")});
        owner.exec("insert into htfl (id, pid, htfl_name) values (1, 0, '采购合同')");
        owner.exec("insert into htbgqk (htbh, bgbh, bgxm, bgq, bgh) values ('HT-1', 'BG-1', '合同名称', '甲', '乙')");
        // Values other than the defaults, so that a start which wrote the settings anew would be
        // noticed.
        owner.exec("update baseset set httx_days=?, softname=?", {12, QStringLiteral("本公司合同")});
        const auto contents = [&] {
            QStringList rows;
            QSqlQuery q = owner.exec("select htbh, htmc, htje, end_date, htzt from pactinfo order by htbh");
            while (q.next()) {
                // The amount goes through the dialect and Money because the engines may return it
                // in different forms; toPlain gives one text for the same value.
                rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' +
                        owner.dialect().fromDb(q.value(2), true).value<Money>().toPlain() + u'|' +
                        q.value(3).toString() + u'|' + q.value(4).toString();
            }
            return rows;
        };
        const QStringList before = contents();
        makeRelease(t, 4);
        // Makes sure that makeRelease really removed the columns. Otherwise the checks after the
        // start would pass without any upgrade.
        QVERIFY_THROWS_EXCEPTION(DbError, owner.exec("select zdxy from pactinfo"));
        QVERIFY_THROWS_EXCEPTION(DbError, owner.exec("select mrtxts from baseset"));
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings());

        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::Ready));
        QCOMPARE(start.db->scalar("select version from dbversion").toInt(), schema::Version);
        QCOMPARE(contents(), before);
        QCOMPARE(owner.scalar("select htfl_name from htfl where id=1").toString(), QStringLiteral("采购合同"));
        QCOMPARE(owner.scalar("select bgh from htbgqk where bgbh='BG-1'").toString(), QStringLiteral("乙"));
        QCOMPARE(owner.scalar("select httx_days from baseset").toInt(), 12);
        // existing contracts renew by no means until told to, and have done so never
        QCOMPARE(owner.count("select count(*) from pactinfo where zdxy=0 and xyzq=0 and xyzqdw='' and kxycs=0 and "
                             "yxycs=0 and tzq=0 and tzqdw='' and txts='' and dqcl=''"),
                 qint64(20));
        // toString gives an empty string for null as well, so this accepts either; what counts is
        // that no reminder days are set.
        QCOMPARE(owner.scalar("select txts from htfl where id=1").toString(), QString());
        QCOMPARE(owner.scalar("select mrtxts from baseset").toString(), QStringLiteral("90,60,30,7"));
        QCOMPARE(owner.scalar("select dqzt from baseset").toString(), QString());

        const auto workstation = Database::open(handedOutSettings(*start.db));
        QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(AdministratorName),
                                   QString::fromLatin1(InitialAdminPassword)),
                 operators::Check::Right);
        // Signed in as the administrator, this writes to new columns in three tables, so a right
        // missing on one of them makes its statement throw.
        workstation->exec("update pactinfo set zdxy=1, xyzq=1, xyzqdw='年' where htbh='HT-3'");
        workstation->exec("update htfl set txts='30,7' where id=1");
        workstation->exec("update baseset set mrtxts=?, dqzt=?", {QStringLiteral("60,15"), QStringLiteral("已完成")});
        QCOMPARE(workstation->scalar("select dqzt from baseset").toString(), QStringLiteral("已完成"));
        // the history knows the new columns by their titles
        QSqlQuery history =
            workstation->exec("select zdmc, jz, xz from htls where htbh='HT-3' and zd='zdxy' and czlx='修改'");
        // The query asks for changes only, as HT-3 may also have entries of other kinds.
        QVERIFY(history.next());
        QCOMPARE(history.value(0).toString(), QStringLiteral("自动续约"));
        // The history keeps the words a reader sees, not the numbers: the change from 0 to 1 is
        // stored as 否 and 是.
        QCOMPARE(history.value(1).toString(), QStringLiteral("否"));
        QCOMPARE(history.value(2).toString(), QStringLiteral("是"));
        QCOMPARE(workstation->scalar("select xz from htls where htbh='HT-3' and zd='xyzqdw'").toString(),
                 QStringLiteral("年"));
    }

    // Version 5 databases (the release before document templates) keep every row and get the
    // templates' table, which the administrator may fill and every operator read, and the terms
    // among the grid's columns, hidden, after the columns as the operators arranged them.
    void fifthReleaseGetsDocumentTemplatesAndTermColumns()
    {
        TestDatabase t;
        t.owner().exec("insert into pactinfo (htbh, htmc) values ('HT-1', '合同一')");
        makeRelease(t, 5);
        // The table must be gone before the start, or its presence afterwards would prove nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, t.owner().exec("select count(*) from htmb"));
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings());

        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::Ready));
        QCOMPARE(start.db->scalar("select version from dbversion").toInt(), schema::Version);
        QCOMPARE(t.owner().scalar("select htmc from pactinfo where htbh='HT-1'").toString(), QStringLiteral("合同一"));
        // The index gives the order in the grid, so the position in these lists is the position of
        // the column.
        QSqlQuery grid = t.owner().exec("select field, is_show from fieldshow order by index_id");
        QStringList fields;
        QList<int> shown;
        while (grid.next()) {
            fields << grid.value(0).toString();
            shown << grid.value(1).toInt();
        }
        // The sum fits only if no column was lost and none was entered twice.
        QCOMPARE(fields.size(), int(contractColumns().size() + contractTermColumns().size()));
        // Skipping as many entries as there are contract columns must land on the first term, so
        // the terms stand behind them.
        QCOMPARE(fields.mid(int(contractColumns().size())).first(), QStringLiteral("zdxy"));
        // This count and the next belong together: the hidden columns are as many as the terms,
        // and that many lie in the tail. With three columns and two terms, only 1, 1, 1, 0, 0
        // passes both.
        QCOMPARE(shown.count(0), int(contractTermColumns().size()));
        QCOMPARE(shown.mid(int(contractColumns().size())).count(0), int(contractTermColumns().size()));
        const auto workstation = Database::open(handedOutSettings(*start.db));
        QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(AdministratorName),
                                   QString::fromLatin1(InitialAdminPassword)),
                 operators::Check::Right);
        contracttemplates::Template tpl;
        tpl.name = QStringLiteral("采购模板");
        // Adding needs the administrator's rights; reading the content back through the returned
        // id shows that it was stored unchanged.
        const qint64 id = contracttemplates::add(*workstation, tpl, "PK template");
        QCOMPARE(contracttemplates::content(*workstation, id), QByteArray("PK template"));
    }

    // Version 5 databases (the release before payment plans) keep every payment, each matched by
    // due date, and get the plans' table, which operators may write.
    void fifthReleaseGetsPaymentPlansKeepingEveryRow()
    {
        TestDatabase t;
        Database &owner = t.owner();
        owner.exec("insert into pactinfo (htbh, htmc, htje, sfklx) values ('HT-1', '采购合同', ?, '付款')",
                   {QVariant::fromValue(Money::fromWhole(1000))});
        // Amounts of 0 to 9 times 10001 units: 45 times 10001 is 450045 units, the 45.0045
        // expected below.
        for (int i = 0; i < 10; ++i)
            owner.exec("insert into sfkjl (htbh, sfbh, sjje, sfrq) values ('HT-1', ?, ?, '2027-01-02')",
                       {QStringLiteral("SF-%1").arg(i), QVariant::fromValue(Money::fromUnits(10001 * i))});
        const auto payments = [&] {
            QStringList rows;
            QSqlQuery q = owner.exec("select sfbh, sjje, sfrq from sfkjl order by sfbh");
            while (q.next())
                rows << q.value(0).toString() + u'|' +
                        owner.dialect().fromDb(q.value(1), true).value<Money>().toPlain() + u'|' +
                        q.value(2).toString();
            return rows;
        };
        const QStringList before = payments();
        makeRelease(t, 5);
        // Both the link column and the plans' table must be missing first, so that only the
        // upgrade can have brought them.
        QVERIFY_THROWS_EXCEPTION(DbError, owner.exec("select jhid from sfkjl"));
        QVERIFY_THROWS_EXCEPTION(DbError, owner.exec("select count(*) from htfkjh"));
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings());

        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::Ready));
        QCOMPARE(start.db->scalar("select version from dbversion").toInt(), schema::Version);
        QCOMPARE(payments(), before);
        // Zero means that no instalment was chosen for the payment. All ten old payments must
        // start that way, which leaves them to be matched by date.
        QCOMPARE(owner.count("select count(*) from sfkjl where jhid=0"), qint64(10));

        const auto workstation = Database::open(handedOutSettings(*start.db));
        QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(AdministratorName),
                                   QString::fromLatin1(InitialAdminPassword)),
                 operators::Check::Right);
        // Two instalments of 1000 in all, three months apart from 31 January. April has no day 31,
        // so the second falls due on 30 April.
        paymentplan::save(
            *workstation, QStringLiteral("HT-1"),
            paymentplan::generate(Money::fromWhole(1000), 2, QDate(2027, 1, 31), paymentplan::Interval::Quarterly),
            {QString::fromUtf8(AdministratorName), QDate(2027, 1, 4)});
        // the old payments (45.0045 together) settle the first instalment in part
        const QList<paymentplan::InstalmentState> states =
            paymentplan::instalmentsOf(*workstation, QStringLiteral("HT-1"), QDate(2027, 1, 4));
        QCOMPARE(states.size(), 2);
        // The old payments together are less than the first instalment, so all of the money counts
        // there and its status is partly paid.
        QCOMPARE(states[0].paid.toPlain(), QStringLiteral("45.0045"));
        QCOMPARE(states[0].statusText, QStringLiteral("部分"));
        QCOMPARE(states[1].instalment.due, QDate(2027, 4, 30));
        // Ties one payment to the second instalment by hand. The plan is then deleted while that
        // payment still points at it, which must be allowed.
        workstation->exec("update sfkjl set jhid=? where sfbh='SF-9'", {states[1].instalment.id});
        workstation->exec("delete from htfkjh where htbh='HT-1'");  // the administrator has every right
        QCOMPARE(workstation->count("select count(*) from htfkjh"), qint64(0));
    }

    // Version 5 databases get the table of reminders dealt with, which every operator writes to
    // and which only the owner may empty.
    void fifthReleaseIsUpgradedWithAcknowledgements()
    {
        TestDatabase t;
        t.owner().exec("insert into pactinfo (htbh, htmc, end_date) values ('HT-1', '租约', '2027-03-01')");
        makeRelease(t, 5);
        QVERIFY_THROWS_EXCEPTION(DbError, t.owner().exec("select count(*) from httxcl"));
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings());

        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::Ready));
        QCOMPARE(start.db->scalar("select version from dbversion").toInt(), schema::Version);
        const auto workstation = Database::open(handedOutSettings(*start.db));
        QCOMPARE(operators::signIn(*workstation, QString::fromUtf8(AdministratorName),
                                   QString::fromLatin1(InitialAdminPassword)),
                 operators::Check::Right);
        // The contract ends on this very day, so exactly one reminder is due.
        const QList<duereminders::Due> due = duereminders::dueOn(*workstation, QDate(2027, 3, 1));
        QCOMPARE(due.size(), 1);
        duereminders::acknowledge(*workstation, due.first(), QString::fromUtf8(AdministratorName),
                                  QDateTime(QDate(2027, 3, 1), QTime(8, 0)));
        // Asking again for the same day must give nothing, so the acknowledgement is taken into
        // account when the list is made.
        QVERIFY(duereminders::dueOn(*workstation, QDate(2027, 3, 1)).isEmpty());
        // An acknowledgement cannot be altered even by the administrator, so nobody can put
        // another name under it. SQLite has no such rights to check.
        if (t.settings().engine == Engine::PostgreSQL)
            QVERIFY_THROWS_EXCEPTION(DbError, workstation->exec("update httxcl set clr='财务总监'"));
        // The entry is stored under the contract and the date the reminder was about, here the end
        // date, not under the time it was dealt with.
        QCOMPARE(t.owner().count("select count(*) from httxcl where htbh='HT-1' and sjrq='2027-03-01'"), qint64(1));
    }

    void refusedRoleChangesNothing_data()
    {
        QTest::addColumn<QString>("role");
        // The owner's name is known only once the database exists, so an empty name stands for it
        // and is filled in by the test.
        QTest::newRow("the owner itself") << QString();
        QTest::newRow("a role that may create databases") << QStringLiteral("pact_test_mightier");
    }
    void refusedRoleChangesNothing()
    {
        QFETCH(QString, role);
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite has no logins");
        TestDatabase t;
        makeFirstRelease(t);
        if (role.isEmpty())
            role = t.settings().user;
        else
            t.owner().exec(QStringLiteral("create role %1 login createdb").arg(role));
        // The role lives outside the test database and would be left on the server. The guard
        // drops it even when a check returns early, and since it is declared after t, it runs
        // while the owner's connection still exists.
        const auto dropRole = qScopeGuard([&] {
            // In the first row the role is the owner itself, which must not be dropped.
            if (role != t.settings().user)
                t.owner().exec(QStringLiteral("drop role %1").arg(role));
        });
        QTemporaryDir dir;
        writeServerSettings(dir.path(), t.settings(), role);
        const ServerStart start = startFromSettings(dir.path());
        QCOMPARE(int(start.state), int(ServerStart::State::BadSettings));
        // Still version 1, so the role was refused before any step of the upgrade took hold.
        QCOMPARE(t.owner().scalar("select version from dbversion").toInt(), 1);
        // Workstations are still handed the login they had, so a refused start does not cut them
        // off.
        QCOMPARE(t.owner().scalar("select user_name from baseset").toString(), t.settings().user);
    }

    // An owner that is no superuser, with the rights the README names (CREATEDB, CREATEROLE, and
    // connecting to "postgres"), sets the database up; a set-up that fails leaves no database and
    // no role; and once the database is there, it is found even where "postgres" is closed.
    void anOwnerWithoutSuperuserSetsUp()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite has no logins");
        QTemporaryDir dir;
        // A copy is kept because settings is switched to the new owner below, while the clean-up
        // needs the superuser again.
        const ConnectionSettings superuser = TestDatabase::freshSettings(dir);
        ConnectionSettings settings = superuser;
        const auto admin = Database::openMaintenance(settings);
        // The role names are built from the database's name, so they do not clash with those of
        // another test database on the same server.
        const QString owner = settings.database + QStringLiteral("_owner");
        const QString mightier = settings.database + QStringLiteral("_mightier");
        admin->exec(QStringLiteral("create role %1 login createdb createrole password 'pw'").arg(owner));
        admin->exec(QStringLiteral("create role %1 login createdb").arg(mightier));
        admin->exec(QStringLiteral("grant connect on database postgres to %1").arg(owner));
        // The database goes first, since PostgreSQL will not drop a role that still owns one. Both
        // drops allow for a role that is missing.
        const auto dropRoles = qScopeGuard([&] {
            TestDatabase::drop(superuser);
            admin->exec(QStringLiteral("drop role if exists %1").arg(owner));
            admin->exec(QStringLiteral("drop role if exists %1").arg(mightier));
        });
        settings.user = owner;
        settings.password = QStringLiteral("pw");

        // The role named as the workstation login may create databases, which is more than such a
        // login may have, so create must refuse it.
        const SeedOptions seed{QStringLiteral("公司"), QString::fromLatin1(InitialAdminPassword), mightier};
        QVERIFY_THROWS_EXCEPTION(DbError, provision::create(settings, seed));
        QVERIFY(!provision::exists(settings));
        // The list names the roles the database would have, whether or not they exist. Checking
        // its length first keeps the next check from passing on an empty list.
        QCOMPARE(operatorroles::roles(*admin, settings.database).size(),
                 operatorroles::guardedPermissions().size() + 1);
        // The names are sent as one string joined by commas and split again by the server, which
        // must find none of them.
        QCOMPARE(admin->count("select count(*) from pg_roles where rolname = any(string_to_array(?, ','))",
                              {operatorroles::roles(*admin, settings.database).join(u',')}),
                 qint64(0));

        // The same settings again, now with no workstation name given. This works only if the
        // failed attempt left nothing in the way.
        provision::create(settings, {QStringLiteral("公司"), QString::fromLatin1(InitialAdminPassword), {}});
        const auto server = provision::openAsOwner(settings);
        const auto handed = Database::open(handedOutSettings(*server));
        QCOMPARE(
            operators::signIn(*handed, QString::fromUtf8(AdministratorName), QString::fromLatin1(InitialAdminPassword)),
            operators::Check::Right);
        handed->exec("insert into pactinfo (htbh) values ('HT-1')");
        handed->exec("delete from pactinfo");

        // From here on the owner may no longer use the postgres database, so exists has to find
        // the database without it.
        admin->exec(QStringLiteral("revoke connect on database postgres from %1").arg(owner));
        QVERIFY(provision::exists(settings));
    }

    void savingHandsOutANewWorkstationPassword()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite has no logins");
        TestDatabase t;
        QTemporaryDir dir;
        SetupFields fields;
        fields.engine = Engine::PostgreSQL;
        // The setup form takes host and port in one field, joined by a colon.
        fields.server = t.settings().host + u':' + QString::number(t.settings().port);
        fields.database = t.settings().database;
        fields.user = t.settings().user;
        fields.password = t.settings().password;
        // The tested connection is handed on to save, which works on the database through it.
        const auto tested = setup::openTested(fields);
        QVERIFY(setup::save(dir.path(), fields, *tested));
        const ConnectionSettings handed = handedOutSettings(t.owner());
        QCOMPARE(handed.user, t.workstationSettings().user);
        // The settings in t still hold the password from when the database was made, so a
        // difference means that saving set a new one.
        QVERIFY(handed.password != t.workstationSettings().password);
        QVERIFY(Database::open(handed)->responds());
        // The role's password was really changed and not only the value handed out, so the former
        // one no longer opens the database.
        QVERIFY_THROWS_EXCEPTION(DbError, Database::open(t.workstationSettings()));

        // tested with the workstation's own login: refused, nothing handed out changes
        SetupFields asWorkstation = fields;
        asWorkstation.user = handed.user;
        asWorkstation.password = handed.password;
        const auto wrongLogin = setup::openTested(asWorkstation);
        // The login may connect, so testing succeeds; it lacks the right to change what is handed
        // out, so only saving throws.
        QVERIFY_THROWS_EXCEPTION(DbError, setup::save(dir.path(), asWorkstation, *wrongLogin));
        // Read through the owner, the password is still the one from the first save, so
        // workstations keep a login that works.
        QCOMPARE(handedOutSettings(t.owner()).password, handed.password);
    }
};

// Runs the tests without a graphical application, so no display is needed. The .moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorkstationLogin)
#include "tst_workstationlogin.moc"
