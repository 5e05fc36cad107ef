/*
 * Checks the database layer of a contract manager against real databases: the schema, the rows a
 * new database starts with, exact money, transactions, locking, lost sessions and the refusals on
 * opening. Each test body builds its own TestDatabase, so no test sees another's rows and their
 * order doesn't matter. Work goes through the session from t.db(), while t.owner() touches what
 * that session is not used for here, such as writing operators, changing the version or ending a
 * backend. Tests that need two workstations take a second session from openAnother(). Where SQLite
 * and PostgreSQL differ, the test asks the dialect which engine it runs on.
 */
#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/namelists.h"
#include "common/db/operators.h"
#include "common/db/permissions.h"
#include "common/db/recordkinds.h"
#include "common/db/schema.h"
#include "common/db/seed.h"
#include "common/provision/provision.h"
#include "tests/support/testdb.h"

#include <QSqlRecord>
#include <QTest>

#include <optional>

namespace {

// The tables and columns other code and stored databases rely on, written out independently.
const QList<QPair<QString, QString>> &expectedTables()
{
    // Each pair is a table and its columns in stored order, separated by spaces. Adjacent literals
    // are joined by the compiler, so a piece that continues on the next line must end in a space;
    // without it the last name of one line and the first of the next would fuse into a single
    // column name.
    static const QList<QPair<QString, QString>> tables = {
        {"pactinfo",
         "id htbh htmc htfl sfklx htje money_type jsfs htqdrq htzt ssxm htxs htzxfs zrbm zrr ywy htbd "
         "start_date end_date htjf htjf_fzr htyf htyf_fzr htzynr htycqk dzhtlj swhtwz htsfgd lrr htlrrq "
         "xgr htxgrq bz zdy1 zdy2 zdy3 zdy4 zdy5 zdy6 zdxy xyzq xyzqdw kxycs yxycs tzq tzqdw txts dqcl"},
        {"sfkjl", "id htbh sfbh fpje sjje jsfs sfrq lrr lrrq xgr xgrq bz jhid"},
        {"htfkjh", "id htbh qc dqrq je yt bz lrr lrrq xgr xgrq"},
        {"htzxqk", "id htbh rq zxjd zrr htzxqksm lrr lrrq xgr xgrq"},
        {"htbgqk", "id htbh bgbh bgxm bgq bgh bgrq bgsm sqr sqrq pzr pzrq bz lrr lrrq xgr xgrq"},
        {"htwyqk", "id htbh wybh htjd dfdsr wyyy wyksrq wyjsrq wyje clcx cljg bz lrr lrrq xgr xgrq"},
        {"htspqk", "id htbh spbh sprq spyy spyj spfs spje bz lrr lrrq xgr xgrq"},
        {"wldwzl", "id dwbh dwmc lbid flmc pyjm lxr lxdh mobile lxcz lxdz yzbm dzyj khyh yhzh sh gsfr bz"},
        {"dwfl", "id pid fl_name pyjm"},
        {"htfl", "id pid htfl_name pyjm txts"},
        {"xmgl", "id pid xm_name pyjm"},
        {"htztset", "id htzt"},
        {"htxsset", "id xsmc"},
        {"htzxfsset", "id htzxfs"},
        {"jsfsset", "id jsfs"},
        {"moneytypeset", "id moneytype"},
        {"departset", "id departname pyjm"},
        {"zrrset", "id zrr pyjm"},
        {"ywyset", "id ywy pyjm"},
        {"ybqh", "id province city post_id tel_id"},
        {"operator",
         "id czy pass "
         "xtgl_modi_pass xtgl_add_edit_user xtgl_setquanxian xtgl_xtcs xtgl_tongzhi xtgl_gridset "
         "xtgl_gridsave base_wldwzl base_wldwzl_add base_wldwzl_edit base_wldwzl_delete base_wldwzl_inexcel "
         "base_wldwfl base_htfl base_xmgl base_htzt_set base_htxs_set base_zxfs_set "
         "base_jsfs_set base_moneytype_set base_zrbm_set base_zrr_set base_ywy_set base_gsxx_set "
         "base_zdy_set htgl_addht htgl_copyaddht htgl_editht htgl_deleteht htgl_viewht "
         "htgl_batchedithtfl htgl_batcheditzrbm htgl_ht_inexcel htgl_sfkjl_add htgl_sfkjl_edit htgl_sfkjl_delete "
         "htgl_zxqk_add htgl_zxqk_edit htgl_zxqk_delete htgl_htbg_add htgl_htbg_edit htgl_htbg_delete "
         "htgl_htwy_add htgl_htwy_edit htgl_htwy_delete htgl_htsp_add htgl_htsp_edit htgl_htsp_delete "
         "htprint_dqht htprint_dqht_sfkjl htprint_dqht_zxqk htprint_dqht_bgqk htprint_dqht_wyqk htprint_dqht_spqk "
         "htprint_htzlinfo htprint_htys1 htprint_htys2 htprint_report_set htprint_export tj_htsl "
         "tj_htsfkmx tj_htsfkhz tj_wldwsfkhz tj_ywysfkhz tj_htzxqk tj_htbgqk "
         "tj_htwyqk tj_htspqk tj_ht_tongzhi sjwh_sjbf sjwh_sjcsh "},
        {"tongzhi", "id tzbh tzmc tznb tznr tzry zycd kstx_date jstx_date bz lrr lrrq xgr xgrq"},
        {"zdsz", "id zd old_name new_name"},
        {"fieldshow", "id index_id field f_name f_width is_show"},
        {"baseset",
         "id fwqmc user_name pwd_str BackPath LastBackDate softname gs_name gs_fr gs_dh gs_dz "
         "wldwid_length httx_alert httx_days main_treeview_width HTID_Add SFKID_Add HtbgID_Add "
         "HtwyID_Add HtspID_Add TZID_Add htwj_db htwj_max_mb mrtxts dqzt"},
        {"cstate", "id Client_IP Client_User Client_Port Client_InTime"},
    };
    return tables;
}

// Puts both sides of a comparison in one case, because the expected list has mixed-case names such
// as BackPath and HTID_Add, and engines differ in the case they report. The order of the names is
// kept, so it still counts in the comparison.
QStringList lower(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << n.toLower();
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data is not a test but
// supplies the rows for the slot of the same name without that ending.
class TestDatabase_ : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Compares whole ordered lists, so a missing, extra, renamed or moved column fails. A table
    // that does not exist gives an empty record and fails the same way.
    void everyTableAndColumn()
    {
        TestDatabase t;
        for (const auto &[table, columns] : expectedTables()) {
            const QSqlRecord record = t.db().connection().record(table);
            QStringList actual;
            for (int i = 0; i < record.count(); ++i)
                actual << record.fieldName(i);
            // SkipEmptyParts drops the empty piece that a trailing space leaves, as at the end of
            // the operator columns.
            QCOMPARE(lower(actual), lower(columns.split(u' ', Qt::SkipEmptyParts)));
        }
        // The operator table lists 74 columns: id, czy and pass, then one for each of the 71
        // permissions. A new permission therefore changes both this number and the expected list.
        QCOMPARE(permissions().size(), size_t(71));
    }

    // A kind of record described once is whole: its table with its number and date, its 自动
    // setting in a new database, and its permissions.
    void everyRecordKindIsWhole()
    {
        TestDatabase t;
        for (const RecordKindDef &kind : recordkinds::all()) {
            // The lookup can give null, so the check below tests the pointer before asking for
            // columns; the table's name is the message on failure.
            const TableDef *table = schema::table(QLatin1String(kind.table));
            QVERIFY2(table && table->column(QStringLiteral("htbh")) && table->column(QLatin1String(kind.dateColumn)),
                     kind.table);
            // A kind may have no number column. It then has no automatic numbering either, and its
            // autoFlag is not read.
            if (kind.numberColumn) {
                QVERIFY(table->column(QLatin1String(kind.numberColumn)));
                // The flag is a column name, which SQL cannot take as a bound value, so it is put
                // into the text. It comes from the program's own definitions, not from input.
                QCOMPARE(t.db().scalar(QStringLiteral("select %1 from baseset").arg(QLatin1String(kind.autoFlag))), 1);
            }
            // The permission name is worked out from kind and command, so a result that is no real
            // column of the operator table would show up here.
            for (auto command : {RecordCommand::Add, RecordCommand::Modify, RecordCommand::Delete})
                QVERIFY(isPermissionColumn(QString::fromLatin1(recordkinds::permission(kind, command))));
            QVERIFY(isPermissionColumn(QLatin1String(kind.print.permission)));
        }
        // One result is spelled out in full, so that the rule for building names is pinned as well
        // as its outcome being a known column.
        QCOMPARE(recordkinds::permission(recordkinds::of(RecordKind::Payment), RecordCommand::Delete),
                 QByteArray("htgl_sfkjl_delete"));
    }

    void initialRows()
    {
        TestDatabase t;
        Database &db = t.db();
        // In the three trees, pid -1 marks the root row, which carries the title of the tree.
        QCOMPARE(db.scalar("select htfl_name from htfl where pid=-1").toString(), QStringLiteral("合同分类"));
        QCOMPARE(db.scalar("select fl_name from dwfl where pid=-1").toString(), QStringLiteral("往来单位分类"));
        QCOMPARE(db.scalar("select xm_name from xmgl where pid=-1").toString(), QStringLiteral("项目分类"));

        QSqlQuery admin = t.owner().exec("select * from operator where czy=?", {QStringLiteral("系统管理员")});
        QVERIFY(admin.next());
        // Goes through the real password check rather than comparing the stored pass, so the test
        // does not depend on how the password is stored.
        QCOMPARE(operators::checkPassword(db, QStringLiteral("系统管理员"), QString::fromLatin1(InitialAdminPassword)),
                 operators::Check::Right);
        // The first operator holds every permission, in contrast to one added later, who gets only
        // the defaults.
        for (const Permission &p : permissions())
            QVERIFY2(admin.value(p.column).toInt() == 1, p.column);

        QSqlQuery settings = db.exec("select softname, gs_name, BackPath, wldwid_length, httx_alert, httx_days, "
                                     "HTID_Add, TZID_Add, LastBackDate from baseset");
        QVERIFY(settings.next());
        QCOMPARE(settings.value(0).toString(), QStringLiteral("岚拓合同管理系统 V2.2 SQL网络版"));
        QCOMPARE(settings.value(1).toString(), QStringLiteral("测试公司"));
        QCOMPARE(settings.value(2).toString(), QStringLiteral("123"));
        QCOMPARE(settings.value(3).toInt(), 4);
        QCOMPARE(settings.value(4).toInt(), 1);
        QCOMPARE(settings.value(5).toInt(), 7);
        // Both automatic numbering flags are 1 in a new database, so they add up to 2.
        QCOMPARE(settings.value(6).toInt() + settings.value(7).toInt(), 2);
        // A null and an empty QString compare equal, so this accepts either for a backup date not
        // yet set.
        QCOMPARE(settings.value(8).toString(), QString());
        // The settings table holds exactly one row.
        QVERIFY(!settings.next());

        QSqlQuery custom = db.exec("select zd, old_name, new_name from zdsz order by id");
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(custom.next());
            QCOMPARE(custom.value(0).toString(), QStringLiteral("zdy%1").arg(i));
            QCOMPARE(custom.value(2).toString(), QStringLiteral("自定义%1").arg(i));
        }

        // index_id gives the order of the grid's columns, and the positions checked below rely on
        // it.
        QSqlQuery grid = db.exec("select field, f_name, is_show, f_width from fieldshow order by index_id");
        QStringList fields, titles;
        while (grid.next()) {
            fields << grid.value(0).toString();
            titles << grid.value(1).toString();
            QCOMPARE(grid.value(2).toInt(), 1);
            QVERIFY(grid.value(3).toInt() > 0);
        }
        // Comes before the lookups by position: on a mismatch the test ends here, so titles[37] is
        // not read out of range.
        QCOMPARE(fields.size(), 38);
        QCOMPARE(fields.mid(0, 5), QStringList({"htbh", "htmc", "htfl", "sfklx", "htje"}));
        // mid(25, 7) covers positions 25 to 31, which leaves 32 to 37 for the last six columns,
        // ending with 自定义6.
        QCOMPARE(fields.mid(25, 7), QStringList({"htsfgd", "ywy", "htlrrq", "lrr", "xgr", "htxgrq", "bz"}));
        QCOMPARE(titles[25], QStringLiteral("合同归档"));
        QCOMPARE(titles[37], QStringLiteral("自定义6"));
        QVERIFY(db.count("select count(*) from moneytypeset where moneytype=?", {QStringLiteral("人民币")}) == 1);
    }

    void newOperatorTakesTheDefaults()
    {
        TestDatabase t;
        // Names no permission column, so what is read back comes from the table's column defaults
        // alone.
        t.owner().exec("insert into operator (czy, pass) values (?, ?)", {QStringLiteral("张三"), QString()});
        QSqlQuery row = t.owner().exec("select * from operator where czy=?", {QStringLiteral("张三")});
        QVERIFY(row.next());
        for (const Permission &p : permissions())
            QVERIFY2(row.value(p.column).toInt() == (p.grantedToNewOperator ? 1 : 0), p.column);
        // Two fixed cases, one granted and one withheld, keep the loop above from passing on a
        // list that grants everything or nothing.
        QCOMPARE(row.value("htgl_addht").toInt(), 1);
        QCOMPARE(row.value("sjwh_sjcsh").toInt(), 0);
    }

    void moneyIsExact()
    {
        TestDatabase t;
        Database &db = t.db();
        {
            // One transaction spans all 10,000 inserts, sparing a commit for each, and the block
            // ends it before the sums are read.
            Transaction tx(db);
            // 0.1 has no exact binary form, so adding it 10,000 times in floating point would
            // drift; the sum must come to exactly 1000.
            const QVariant tenth = QVariant::fromValue(*Money::parse(QStringLiteral("0.1")));
            for (int i = 0; i < 10000; ++i)
                db.exec("insert into sfkjl (htbh, sfbh, sjje) values (?, ?, ?)", {"HT-1", QString::number(i), tenth});
            tx.commit();
        }
        QCOMPARE(db.scalar("select sum(sjje) as sjje from sfkjl").value<Money>(), Money::fromWhole(1000));
        // fromUnits(1000) has to equal 0.1, which makes one unit a ten-thousandth. The equality in
        // SQL also shows that a bound amount matches the stored one exactly.
        QCOMPARE(db.count("select count(*) from sfkjl where sjje=?", {QVariant::fromValue(Money::fromUnits(1000))}),
                 qint64(10000));

        // Sixteen significant digits, using all four decimals, to show that a large amount comes
        // back without rounding.
        const Money large = *Money::parse(QStringLiteral("123456789012.3456"));
        db.exec("insert into pactinfo (htbh, htje) values (?, ?)", {"HT-2", QVariant::fromValue(large)});
        QCOMPARE(db.scalar("select htje from pactinfo where htbh=?", {"HT-2"}).value<Money>(), large);
        // a money column that was never written reads as zero
        db.exec("insert into pactinfo (htbh) values (?)", {"HT-3"});
        QCOMPARE(db.scalar("select htje from pactinfo where htbh=?", {"HT-3"}).value<Money>(), Money());
    }

    // The contract number is unique in the database itself, so two sessions that pick the same
    // number cannot both store it. The second gets an error of its own kind, which callers can
    // tell from other failures.
    void secondWorkstationGetsTheDuplicateError()
    {
        TestDatabase t;
        const auto other = t.openAnother();
        t.db().exec("insert into pactinfo (htbh, htmc) values (?, ?)", {"HT-20260101-0001", "甲"});
        try {
            other->exec("insert into pactinfo (htbh, htmc) values (?, ?)", {"HT-20260101-0001", "乙"});
            QFAIL("the second insert went through");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Duplicate);
        }
        QCOMPARE(t.db().count("select count(*) from pactinfo"), qint64(1));
        // other unique business names are guarded the same way
        try {
            // Reuses the name of the root class that a new database already holds.
            t.db().exec("insert into htfl (id, pid, htfl_name) values (?, ?, ?)", {1, 0, QStringLiteral("合同分类")});
            QFAIL("duplicate class name accepted");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Duplicate);
        }
    }

    // A session the database server ended (a stop, a restart) is said plainly, in and out of a
    // transaction. The next statement opens it again, but not within the transaction that was lost:
    // its remaining statements fail until it ends.
    void lostSessionIsSaidPlainly_data()
    {
        // Each row runs the test once, on a new database of its own.
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("statement") << false;
        QTest::newRow("in a transaction") << true;
    }
    void lostSessionIsSaidPlainly()
    {
        QFETCH(bool, inTransaction);
        TestDatabase t;
        if (t.db().dialect().engine() != Engine::PostgreSQL)
            QSKIP("an embedded database has no session to lose");
        Database &db = t.db();
        // The process id identifies this server session: it says which one to end, and later
        // proves that a new one took its place.
        const QVariant backend = db.scalar("select pg_backend_pid()");
        // Optional, so that a transaction is begun only for the second row and can be ended at a
        // chosen point.
        std::optional<Transaction> transaction;
        if (inTransaction)
            transaction.emplace(db);
        // Sent from the owner's session, so the tested one learns of its end only when it runs its
        // next statement.
        t.owner().exec("select pg_terminate_backend(?)", {backend});
        // Outside a transaction only the first statement fails, as a second would reconnect and
        // succeed. Inside one, the second attempt must fail too, or later statements would run
        // without the earlier ones that were lost.
        for (int attempt = 0; attempt < (inTransaction ? 2 : 1); ++attempt) {
            try {
                db.exec("select count(*) from pactinfo");
                QFAIL("a statement ran on an ended session");
            } catch (const DbError &e) {
                QCOMPARE(e.kind(), DbError::Kind::Connection);
                QVERIFY2(e.text().startsWith(QStringLiteral("与数据库服务器的连接已中断")), qPrintable(e.text()));
            }
            QVERIFY(!db.connection().isOpen());
        }
        // Destroys the transaction without a commit, which frees the session to reconnect. Without
        // a transaction this does nothing.
        transaction.reset();
        QCOMPARE(db.count("select count(*) from pactinfo"), qint64(0));
        // A different process id shows that the statements above ran on a new session.
        QVERIFY(db.scalar("select pg_backend_pid()") != backend);
    }

    // While one workstation's write transaction holds a contract, another cannot take it; it can
    // once the first has ended.
    void writeTransactionHoldsItsRowAgainstOthers()
    {
        TestDatabase t;
        t.db().exec("insert into pactinfo (htbh) values (?)", {"HT-1"});
        const auto other = t.openAnother();
        const bool sqlite = t.db().dialect().engine() == Engine::SQLite;
        // Limits the wait of the second session to 100 ms, so the refused attempt fails quickly
        // instead of waiting long for a lock that this same thread holds.
        other->exec(sqlite ? "pragma busy_timeout=100" : "set lock_timeout='100ms'");
        const QString lock = t.db().dialect().forUpdate("select id from pactinfo where htbh=?");
        // The transaction begins inside the lambda, so a refusal counts whether it comes at the
        // beginning or at the select. When it throws, theirs is destroyed uncommitted, leaving the
        // second session free for the later call.
        const auto takeFromOther = [&] {
            Transaction theirs(*other, Transaction::Kind::Write);
            other->exec(lock, {"HT-1"});
            theirs.commit();
        };
        {
            Transaction mine(t.db(), Transaction::Kind::Write);
            t.db().exec(lock, {"HT-1"});
            QVERIFY_THROWS_EXCEPTION(DbError, takeFromOther());
            mine.commit();
        }
        // The lock is gone once mine has committed, so the same steps now succeed; an exception
        // here would fail the test.
        takeFromOther();
    }

    void transactions()
    {
        TestDatabase t;
        Database &db = t.db();
        try {
            Transaction tx(db);
            db.exec("insert into htztset (htzt) values (?)", {"甲"});
            // Fails after a good insert, so the commit is not reached. Unwinding destroys tx
            // before the handler runs, and the checks that follow find the first row rolled back
            // and no transaction open.
            db.exec("insert into no_such_table values (1)");
            tx.commit();
            QFAIL("no error");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Statement);
        }
        QCOMPARE(db.count("select count(*) from htztset where htzt=?", {"甲"}), qint64(0));
        QVERIFY(!db.inTransaction());

        // an inner scope that fails dooms the outer one, even when its error is caught
        Transaction outer(db);
        db.exec("insert into htztset (htzt) values (?)", {"乙"});
        try {
            Transaction inner(db);
            // Repeats a name that must be unique, so inner is left without its commit.
            db.exec("insert into htztset (htzt) values (?)", {"乙"});
            inner.commit();
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Duplicate);
        }
        // Were this commit to succeed, the caller would believe that all the work was stored
        // although the inner part had failed.
        QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        // outer is still in scope, yet its row is gone: the refused commit has already rolled
        // back, and a new transaction can begin below.
        QCOMPARE(db.count("select count(*) from htztset where htzt=?", {"乙"}), qint64(0));

        {
            Transaction tx(db);
            db.exec("insert into htztset (htzt) values (?)", {"丙"});
            // The nested scope joins the one around it; with both committed, both rows are there.
            Transaction nested(db);
            db.exec("insert into htztset (htzt) values (?)", {"丁"});
            nested.commit();
            tx.commit();
        }
        QCOMPARE(db.count("select count(*) from htztset where htzt in (?, ?)", {"丙", "丁"}), qint64(2));
    }

    void caseInsensitiveLike()
    {
        TestDatabase t;
        Database &db = t.db();
        db.exec("insert into departset (departname, pyjm) values (?, ?)", {QStringLiteral("财务部"), "CWB"});
        // The engines spell a case-insensitive match differently, so the dialect supplies the
        // operator. The lower-case pattern %cw% must find the stored CWB.
        const QString sql = "select departname from departset where pyjm " + db.dialect().likeOperator() + " ?";
        QCOMPARE(db.scalar(sql, {"%cw%"}).toString(), QStringLiteral("财务部"));
        // a wildcard or quote in the value is data, not SQL
        QVERIFY(!db.scalar(sql, {"x' or '1'='1"}).isValid());
    }

    // The names a contract field's pick lists offer, in entry order; a tree without its root.
    void contractFieldsTakeTheirNamesFromTheirList_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("added");  // "table:column" of a name written first, or nothing
        QTest::addColumn<QStringList>("names");
        // Rows with nothing to add rely on the names a new database already holds, so these lists
        // must change along with the seeded ones.
        QTest::newRow("status") << "htzt"
                                << "" << QStringList{"未执行", "执行中", "已完成", "已终止"};
        QTest::newRow("currency") << "money_type"
                                  << "" << QStringList{"人民币", "美元", "欧元", "港币", "日元"};
        QTest::newRow("department") << "zrbm"
                                    << "departset:departname" << QStringList{"新"};
        QTest::newRow("salesperson") << "ywy"
                                     << "ywyset:ywy" << QStringList{"新"};
        QTest::newRow("class, root left out") << "htfl"
                                              << "htfl:htfl_name" << QStringList{"新"};
        QTest::newRow("project, root left out") << "ssxm"
                                                << "xmgl:xm_name" << QStringList{"新"};
        QTest::newRow("party B") << "htyf"
                                 << "wldwzl:dwmc" << QStringList{"新"};
        // An empty list of names means that the field is expected to have no pick list at all, not
        // an empty one.
        QTest::newRow("a number has none") << "htbh"
                                           << "" << QStringList();
        QTest::newRow("receipt or payment has none") << "sfklx"
                                                     << "" << QStringList();
    }
    void contractFieldsTakeTheirNamesFromTheirList()
    {
        QFETCH(QString, field);
        QFETCH(QString, added);
        QFETCH(QStringList, names);
        TestDatabase t;
        if (!added.isEmpty()) {
            // For example, "departset:departname" gives the table and the column to insert into.
            const QStringList at = added.split(u':');
            // For htfl the statement becomes insert into htfl (htfl_name, id, pid) values (?, 100,
            // 0). With pid 0 the row is not a root, whose pid is -1, so it must appear among the
            // names.
            const bool tree = at[0] == QLatin1String("htfl") || at[0] == QLatin1String("xmgl");
            // a tree's rows are numbered by the window that adds them
            t.owner().exec(QStringLiteral("insert into %1 (%2%3) values (?%4)")
                               .arg(at[0], at[1], tree ? QStringLiteral(", id, pid") : QString(),
                                    tree ? QStringLiteral(", 100, 0") : QString()),
                           {QStringLiteral("新")});
        }
        const std::optional<NameList> list = namelists::ofContractField(field);
        // Checked before the early return, so a field that wrongly gains or loses its list fails
        // instead of being passed over.
        QCOMPARE(list.has_value(), !names.isEmpty());
        if (!list)
            return;
        QSqlQuery rows = t.db().exec(namelists::namesQuery(*list));
        QStringList read;
        while (rows.next())
            read << rows.value(0).toString();
        // Compares order as well as content. For a tree, the root's title appearing beside 新 would
        // fail here.
        QCOMPARE(read, names);
    }

    void openChecksWhatItOpens()
    {
        TestDatabase t;
        // Creating over an existing database must be refused, since it would put the data there at
        // risk.
        QVERIFY_THROWS_EXCEPTION(DbError, provision::create(t.settings(), {}));
        // Gives the database a version that the program does not accept, while everything else in
        // it stays intact.
        t.owner().exec("update dbversion set version=?", {99});
        try {
            Database::open(t.settings());
            QFAIL("opened a database of another version");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Schema);
        }
        // Declared before the settings that use it and kept to the end of the test, because the
        // directory is removed when this object is destroyed.
        QTemporaryDir dir;
        ConnectionSettings missing = TestDatabase::freshSettings(dir);
        try {
            // Opening must not create what is missing; the last check confirms that the failed
            // attempt left no database behind.
            Database::open(missing);
            QFAIL("opened a database that does not exist");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Connection);
        }
        QVERIFY(!provision::exists(missing));
    }
};

// Supplies a main with an event loop but no GUI, so the tests run without a display. The moc file
// is included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDatabase_)
#include "tst_database.moc"
