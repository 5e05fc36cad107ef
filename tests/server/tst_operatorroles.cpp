// On PostgreSQL the database itself knows who is connected and refuses what that operator may not
// do, for any program: psql as much as pactclient.
#include "common/db/codelists.h"
#include "common/db/identity.h"
#include "common/db/operators.h"
#include "common/db/permissions.h"
#include "common/db/seed.h"
#include "common/db/treedefs.h"
#include "common/provision/operatorroles.h"
#include "common/provision/workstationlogin.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "tests/support/testdb.h"

#include <QTest>

namespace {

// Who runs a statement: the login handed out, an operator without the right in question, one
// with it.
enum Who { HandedOut, WithoutRight, WithRight };

// The two names are UTF-8 literals, so wherever they become a QString they go through fromUtf8.
// Both operators are created with the same password and differ only in the permission columns that
// setRight switches.
const char *const Without = "张三";
const char *const With = "李四";

bool onPostgres()
{
    return TestDatabase::engine() == Engine::PostgreSQL;
}

}  // namespace

// The fixture is built once and shared: one database, three sessions that stay open, and two
// operators whose rights and passwords carry over from one test to the next. Qt Test runs the
// slots in the order they are declared, so a test that changes an operator or a login outside
// runs() should put back what later tests rely on.
class TestOperatorRoles : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_t;
    // Indexed by Who, so the array size has to follow the number of enumerators.
    std::unique_ptr<Database> m_sessions[3];

    // Valid only between initTestCase and cleanupTestCase; outside that span the pointers are
    // empty.
    Database &session(Who who) { return *m_sessions[who]; }

    // Whether the statement goes through; whatever it did is undone.
    bool runs(Who who, const QString &sql)
    {
        // tx is never committed, so both ways out of the function leave the data as it was. That
        // lets one statement be tried by all three sessions in turn, and lets row after row use
        // the same contract HT-1.
        Database &db = session(who);
        Transaction tx(db);
        try {
            // Success means only that the database raised no error. A delete or update that
            // matches no row still counts as going through, because PostgreSQL checks table and
            // column privileges for the statement, not for the rows found.
            db.exec(sql);
            return true;
        } catch (const DbError &) {
            // Any DbError counts as a refusal, a misspelt column as much as a missing privilege.
            // In rows where some session is expected to succeed, that success also shows that the
            // SQL itself is valid.
            return false;
        }
    }

    // Takes the permission from one operator and gives it to the other, through the owner and
    // outside the transaction of runs(), so it lasts. The operators' sessions are not reopened, so
    // the change has to reach sessions already connected. Rights pile up on the second operator
    // over the rows; the first loses just the ones named.
    void setRight(const QString &column)
    {
        // A column name cannot be bound as a parameter and is spliced into the SQL, so a name not
        // on the list stops here. Rows for which no right matters pass through without changing
        // either operator.
        if (!isPermissionColumn(column))
            return;
        // column names come from the fixed list
        m_t->owner().exec(QStringLiteral("update operator set %1=? where czy=?").arg(column),
                          {0, QString::fromUtf8(Without)});
        m_t->owner().exec(QStringLiteral("update operator set %1=? where czy=?").arg(column),
                          {1, QString::fromUtf8(With)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase makes Qt Test skip every test of the class, so the tests
        // themselves need no engine check.
        if (!onPostgres())
            QSKIP("SQLite has no logins: one computer, a file its owner alone may read");
        m_t = std::make_unique<TestDatabase>();
        // The rows below refer to this data by value: contract HT-1 and its payment, and 王五, who
        // exists only to be given a permission or deleted by other operators.
        m_t->owner().exec("insert into pactinfo (htbh, htmc) values ('HT-1', '采购合同')");
        m_t->owner().exec("insert into sfkjl (htbh, sfbh) values ('HT-1', 'SF-1')");
        m_t->owner().exec("insert into wldwzl (dwbh, dwmc) values ('0001', '甲公司')");
        m_t->owner().exec("insert into operator (czy, pass) values ('王五', '')");
        // The operators have to exist before openAs can log in as them.
        for (const char *name : {Without, With})
            m_t->addOperator(QString::fromUtf8(name), QStringLiteral("pw"));
        m_sessions[HandedOut] = m_t->openHandedOut();
        m_sessions[WithoutRight] = m_t->openAs(QString::fromUtf8(Without), QStringLiteral("pw"));
        m_sessions[WithRight] = m_t->openAs(QString::fromUtf8(With), QStringLiteral("pw"));
    }
    // The sessions are closed before the TestDatabase they were opened from, so none outlives it.
    // After a skip the pointers are empty and resetting them does nothing.
    void cleanupTestCase()
    {
        for (auto &s : m_sessions)
            s.reset();
        m_t.reset();
    }

    // A statement and who may run it; `right` is the permission column the third operator has
    // and the second lacks (none: no right makes a difference).
    void whoMayDoWhat_data()
    {
        // The column names are looked up as strings by QFETCH and QTEST in whoMayDoWhat, and the
        // order here must match the order in which `row` streams its values.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("handedOut");
        QTest::addColumn<bool>("without");
        QTest::addColumn<bool>("with");
        const auto row = [](const char *name, const QString &sql, const char *right, bool handedOut, bool without,
                            bool with) {
            QTest::newRow(name) << sql << QString::fromLatin1(right) << handedOut << without << with;
        };
        // For a statement that hangs on one permission: expected false, false, true, so the same
        // SQL must fail for the operator without the right and succeed for the one with it.
        const auto only = [&](const char *name, const QString &sql, const char *right) {
            row(name, sql, right, false, false, true);
        };
        // Uses the right to set permissions as the one granted, so the third operator is refused
        // even while holding it.
        const auto nobody = [&](const char *name, const QString &sql) {
            row(name, sql, "xtgl_setquanxian", false, false, false);
        };
        // The only row open to the handed-out login. The next row adds one column, pass, to the
        // same select and is refused for everyone, so reading is granted by column and not for the
        // whole table.
        row("read the operator names", "select czy from operator", "", true, true, true);
        nobody("read the password hashes", "select czy, pass from operator");
        nobody("overwrite the administrator's password", "update operator set pass='x' where czy='系统管理员'");
        nobody("switch a permission on", "update operator set sjwh_sjcsh=1 where czy='张三'");
        nobody("add an operator with every right", "insert into operator (czy, sjwh_sjcsh) values ('闯入者', 1)");
        nobody("delete all operators", "delete from operator");
        // PostgreSQL roles belong to the whole server and not to one database, so the role name is
        // built from the database name as well as the permission column.
        nobody("give a role to oneself",
               QStringLiteral("grant %1 to current_user")
                   .arg(identity::permissionRole(m_t->settings().database, "sjwh_sjcsh")));
        // The same kind of change that a direct update of operator is refused above goes through
        // here, because it is made by a database function. 王五 is still there for the next row,
        // since runs() undoes each call.
        only("grant through the permission window", "select pact_set_permissions('王五', array['sjwh_sjcsh'])",
             "xtgl_setquanxian");
        only("delete an operator", "select pact_delete_operator('王五')", "xtgl_add_edit_user");
        nobody("delete the history", "delete from htls");
        nobody("rewrite the history", "update htls set czy='财务总监'");
        nobody("write a history row", "insert into htls (htbh, czy) values ('HT-1', '财务总监')");
        only("clear the history of cleared contracts", "select pact_forget_deleted_history()", "sjwh_sjcsh");
        row("read the contracts", "select count(*) from pactinfo", "", false, true, true);
        row("add a contract", "insert into pactinfo (htbh) values ('HT-9')", "", false, true, true);
        // baseset is one table with different rules by column: HTID_Add is open to both operators,
        // gs_name needs base_gsxx_set, wldwid_length needs xtgl_xtcs, and BackPath is closed to
        // all three.
        row("remember 自动", "update baseset set HTID_Add=0", "", false, true, true);
        only("delete a contract", "delete from pactinfo where htbh='HT-1'", "htgl_deleteht");
        only("delete a payment", "delete from sfkjl", "htgl_sfkjl_delete");
        // The instalment is undone again, so the rows that change or delete instalments do not
        // build on it; they test the right and not the effect.
        row("plan an instalment", "insert into htfkjh (htbh, qc, dqrq, je) values ('HT-1', 1, '2027-01-31', 5)", "",
            false, true, true);
        row("change an instalment", "update htfkjh set je=6", "", false, true, true);
        row("name an instalment for a payment", "update sfkjl set jhid=1", "", false, true, true);
        // Planned instalments and payments share one permission: the same column also decides the
        // delete from sfkjl above.
        only("delete an instalment", "delete from htfkjh", "htgl_sfkjl_delete");
        row("deal with a reminder", "insert into httxcl (htbh, txlx, sjrq) values ('HT-1', '合同到期', '2027-03-01')",
            "", false, true, true);
        row("take what was dealt with to a new number", "update httxcl set htbh='HT-2'", "", false, true, true);
        // The counterpart of the row before: in httxcl an operator may update htbh but not clr.
        nobody("change who dealt with a reminder", "update httxcl set clr='财务总监'");
        only("forget what was dealt with", "delete from httxcl", "htgl_deleteht");
        only("delete an execution note", "delete from htzxqk", "htgl_zxqk_delete");
        only("delete a change record", "delete from htbgqk", "htgl_htbg_delete");
        only("delete a breach record", "delete from htwyqk", "htgl_htwy_delete");
        only("delete a claim record", "delete from htspqk", "htgl_htsp_delete");
        only("delete a partner", "delete from wldwzl", "base_wldwzl_delete");
        only("change the company", "update baseset set gs_name='别的公司'", "base_gsxx_set");
        only("change a system parameter", "update baseset set wldwid_length=6", "xtgl_xtcs");
        only("set the reminder days of the installation", "update baseset set mrtxts='30,7'", "xtgl_xtcs");
        only("name the status of ended terms", "update baseset set dqzt='已到期'", "xtgl_xtcs");
        only("set a class's reminder days", "update htfl set txts='30' where id=0", "base_htfl");
        row("renew a contract", "update pactinfo set end_date='2028-01-01', yxycs=1, dqcl='' where htbh='HT-1'", "",
            false, true, true);
        row("record a renewal", "insert into htbgqk (htbh, bgbh, bgxm) values ('HT-1', 'BG-9', '结束日期')", "", false,
            true, true);
        // Names xtgl_xtcs although nobody succeeds: the right that opens wldwid_length, mrtxts and
        // dqzt must not open this column, nor fwqmc in the next row.
        row("move the server's backups", "update baseset set BackPath='/tmp/elsewhere'", "xtgl_xtcs", false, false,
            false);
        row("redirect the workstations", "update baseset set fwqmc='evil.example'", "xtgl_xtcs", false, false, false);
        only("rename a custom field", "update zdsz set new_name='合同编码'", "base_zdy_set");
        // Two columns of fieldshow under two rights: is_show needs xtgl_gridset, f_width needs
        // xtgl_gridsave.
        only("show or hide a column", "update fieldshow set is_show=0", "xtgl_gridset");
        only("save the column widths", "update fieldshow set f_width=10", "xtgl_gridsave");
        row("read the document templates", "select count(*) from htmb", "", false, true, true);
        only("add a document template", "insert into htmb (mbmc, sha256) values ('采购模板', 'x')",
             "htprint_report_set");
        only("delete the document templates", "delete from htmb", "htprint_report_set");
        nobody("read the registry", "select count(*) from cstate");
        // One row for each code list, taken from the definitions, so a list added there is tested
        // without a change here. The table name doubles as the name of the row.
        for (const CodeListDef &list : codelists::all())
            only(list.table,
                 QStringLiteral("insert into %1 (%2) values ('新值')")
                     .arg(QLatin1String(list.table), QLatin1String(list.nameColumn)),
                 list.permission);
        // The trees are paired with their permissions by hand, so a further tree needs an entry
        // here to be tested.
        const std::pair<Tree, const char *> trees[] = {
            {Tree::PartnerClasses, "base_wldwfl"}, {Tree::ContractClasses, "base_htfl"}, {Tree::Projects, "base_xmgl"}};
        for (const auto &[tree, permission] : trees) {
            const TreeDef &def = treeDef(tree);
            only(def.table,
                 QStringLiteral("insert into %1 (id, pid, %2) values (99, 0, '新分类')")
                     .arg(QLatin1String(def.table), QLatin1String(def.nameColumn)),
                 permission);
        }
    }
    void whoMayDoWhat()
    {
        QFETCH(QString, sql);
        QFETCH(QString, right);
        // Must come before the three runs: the expected values hold only once the two operators
        // differ in this right.
        setRight(right);
        // QTEST compares with the column of the given name and leaves the function on a mismatch,
        // so the first wrong session hides the results of those after it.
        QTEST(runs(HandedOut, sql), "handedOut");
        QTEST(runs(WithoutRight, sql), "without");
        QTEST(runs(WithRight, sql), "with");
    }

    // Adding an operator takes a password verifier from one with the right: the new operator's
    // role logs in with it and has the permissions a new operator has.
    void addingAnOperatorMakesTheirLogin()
    {
        setRight(QStringLiteral("xtgl_add_edit_user"));
        // The refused attempt must leave nothing behind, because the next line adds the same name
        // and has to succeed.
        QVERIFY_THROWS_EXCEPTION(DbError, operators::add(session(WithoutRight), QStringLiteral("赵六"), "zl"));
        operators::add(session(WithRight), QStringLiteral("赵六"), "zl");
        const auto added = m_t->openAs(QStringLiteral("赵六"), QStringLiteral("zl"));
        // A new operator may add a contract but not delete it, which is the pair of rights checked
        // here. This insert is not made through runs(), so HT-赵 stays in the database.
        added->exec("insert into pactinfo (htbh) values ('HT-赵')");
        QVERIFY_THROWS_EXCEPTION(DbError, added->exec("delete from pactinfo where htbh='HT-赵'"));
        // The role name is derived from the operator's id, so it has to be worked out before the
        // operator row is removed.
        const QString role = identity::operatorRole(
            m_t->settings().database,
            m_t->owner().scalar("select id from operator where czy=?", {QStringLiteral("赵六")}).toLongLong());
        QVERIFY(operators::remove(session(WithRight), QStringLiteral("赵六")));
        QCOMPARE(operators::checkPassword(session(HandedOut), QStringLiteral("赵六"), "zl"),
                 operators::Check::NoOperator);
        // Removing an operator must also drop their database role; otherwise a login would remain
        // without an operator behind it.
        QCOMPARE(m_t->owner().count("select count(*) from pg_roles where rolname=?", {role}), qint64(0));
    }

    // A right granted in the permission window binds at the next statement, for a session open.
    void grantedRightsBindAtOnce()
    {
        setRight(QStringLiteral("xtgl_setquanxian"));
        // The starting point: refused before the grant, so the success further down can only come
        // from the grant. The session is the same throughout and is never reconnected.
        QVERIFY(!runs(WithoutRight, QStringLiteral("delete from sfkjl")));
        QStringList granted{QStringLiteral("htgl_sfkjl_delete")};
        QVERIFY(operators::setPermissions(session(WithRight), QString::fromUtf8(Without), granted));
        QVERIFY(runs(WithoutRight, QStringLiteral("delete from sfkjl")));
        // The list passed is the complete set of rights and not an addition, so an empty one takes
        // everything away, including xtgl_modi_pass, which is checked below.
        QVERIFY(operators::setPermissions(session(WithRight), QString::fromUtf8(Without), {}));
        QVERIFY(!runs(WithoutRight, QStringLiteral("delete from sfkjl")));
        QVERIFY(!operators::isAllowed(session(WithoutRight), QString::fromUtf8(Without), "xtgl_modi_pass"));
        // The administrator's permissions cannot be changed this way, even by an operator who
        // holds the right to set permissions.
        QVERIFY_THROWS_EXCEPTION(
            DbError, operators::setPermissions(session(WithRight), QString::fromUtf8(AdministratorName), {}));
        // Gives back the right that the empty list removed, since later tests use the same
        // operator.
        m_t->owner().exec("update operator set xtgl_modi_pass=1 where czy=?", {QString::fromUtf8(Without)});
    }

    // Installing the rights again, as an upgrade does, takes back what was granted beside them.
    void installingAgainTakesBackStrayRights()
    {
        Database &owner = m_t->owner();
        const QString group = identity::operatorsGroup(owner.settings().database);
        owner.exec(QStringLiteral("grant delete on cstate to %1").arg(owner.quotedIdentifier(group)));
        // Shows that the stray grant really works, through membership in the group, before the
        // install is expected to remove it. Without this step the last check would pass even if
        // the grant had done nothing.
        QVERIFY(runs(WithoutRight, QStringLiteral("delete from cstate")));
        operatorroles::install(owner, m_t->workstationSettings().user);
        QVERIFY(!runs(WithoutRight, QStringLiteral("delete from cstate")));
    }

    // The history records the operator the database authenticated, whatever a session says.
    void theHistoryNamesWhoTheDatabaseKnows()
    {
        Database &db = session(WithoutRight);
        // The false makes the setting last for the session and not just for the transaction. The
        // false name is claimed both by raw SQL and through setOperator, and neither may reach the
        // history.
        db.exec("select set_config('pact.operator', '财务总监', false)");
        db.setOperator(QStringLiteral("财务总监"));
        // Run directly and not through runs(), because the history row has to remain to be read.
        // Ordering by id downwards then picks the newest entry for HT-1.
        db.exec("update pactinfo set htmc='改名' where htbh='HT-1'");
        QCOMPARE(db.scalar("select czy from htls where htbh='HT-1' order by id desc").toString(),
                 QString::fromUtf8(Without));
    }

    // An operator changes their own password only; no other login's.
    void onlyTheOwnPassword()
    {
        Database &db = session(WithoutRight);
        const QString other = identity::operatorRole(
            m_t->settings().database,
            db.scalar("select id from operator where czy=?", {QString::fromUtf8(With)}).toLongLong());
        // PostgreSQL stores a password that is already in verifier form as it stands, so both
        // statements below are well formed and can fail only for want of the right to alter those
        // roles.
        const QString verifier = identity::verifier(db, QStringLiteral("taken"));
        QVERIFY(!runs(WithoutRight,
                      QStringLiteral("alter role %1 password '%2'").arg(db.quotedIdentifier(other), verifier)));
        QVERIFY(!runs(WithoutRight,
                      QStringLiteral("alter role %1 password '%2'")
                          .arg(db.quotedIdentifier(m_t->workstationSettings().user), verifier)));
        // The spaces around the password are deliberate: the check below passes with the bare 新口令,
        // so they do not become part of it.
        operators::changePassword(db, QString::fromUtf8(Without), QStringLiteral(" 新口令 "));
        QCOMPARE(operators::checkPassword(db, QString::fromUtf8(Without), QStringLiteral("新口令")),
                 operators::Check::Right);
        QCOMPARE(operators::checkPassword(db, QString::fromUtf8(Without), QStringLiteral("pw")),
                 operators::Check::Wrong);
        // The old password is refused by now, so this succeeds only if the Database object has
        // taken over the new one.
        db.reconnect();  // later sessions log in with the new one
        QVERIFY(db.responds());
        // Puts back the password set up in initTestCase, for whatever uses this operator
        // afterwards.
        operators::changePassword(db, QString::fromUtf8(Without), QStringLiteral("pw"));
    }

    // A workstation that changes the handed-out login's password locks nobody out: the server
    // restores it when it starts and as it hands it out.
    void theHandedOutPasswordIsRestored()
    {
        Database &handedOut = session(HandedOut);
        const QString role = handedOut.quotedIdentifier(m_t->workstationSettings().user);
        // A PostgreSQL role may change its own password, so this cannot simply be refused. The
        // open session carries on, because a password is checked only at login.
        handedOut.exec(QStringLiteral("alter role %1 password '%2'").arg(role, identity::verifier(handedOut, "mine")));
        // openHandedOut still uses the password on record and is now refused, which proves the
        // change took effect before the server is started.
        QVERIFY_THROWS_EXCEPTION(DbError, m_t->openHandedOut());
        ServerCore core(m_t->owner(), AllowList::parse(QLatin1String(serversettings::DefaultAllow)));
        QVERIFY(core.start(0));
        QVERIFY(m_t->openHandedOut()->responds());
    }

    // Only a password the database refused is a wrong password; a login it refuses for another
    // reason (here no more sessions for the role) is said as an error, and counts no strike.
    void aLoginRefusedForAnotherReasonIsNoWrongPassword()
    {
        const QVariant id = m_t->owner().scalar("select id from operator where czy=?", {QString::fromUtf8(With)});
        const QString role =
            m_t->owner().quotedIdentifier(identity::operatorRole(m_t->settings().database, id.toLongLong()));
        // The limit applies to new connections, so the operator's open session survives while the
        // login that checkPassword tries is turned away with the correct password.
        m_t->owner().exec(QStringLiteral("alter role %1 connection limit 0").arg(role));
        QVERIFY_THROWS_EXCEPTION(DbError, operators::checkPassword(session(HandedOut), QString::fromUtf8(With), "pw"));
        // In PostgreSQL -1 means no limit. The same password is then Right again, so the earlier
        // error came from the limit alone.
        m_t->owner().exec(QStringLiteral("alter role %1 connection limit -1").arg(role));
        QCOMPARE(operators::checkPassword(session(HandedOut), QString::fromUtf8(With), "pw"), operators::Check::Right);
    }

    // A session left in a transaction gives up its locks (lock table would stall everyone).
    void forgottenTransactionsEnd()
    {
        const QVariant id = m_t->owner().scalar("select id from operator where czy=?", {QString::fromUtf8(Without)});
        const QString role = identity::operatorRole(m_t->settings().database, id.toLongLong());
        // Reads the setting stored for the role and does not wait two minutes for a session to be
        // ended. The comparison covers the whole joined list, so a second setting on the role
        // would change the string and fail the test.
        QCOMPARE(m_t->owner()
                     .scalar("select array_to_string(setconfig, ',') from pg_db_role_setting s join pg_roles r on "
                             "r.oid=s.setrole where r.rolname=?",
                             {role})
                     .toString(),
                 QStringLiteral("idle_in_transaction_session_timeout=120s"));
    }
};

// Runs under QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOperatorRoles)
#include "tst_operatorroles.moc"
