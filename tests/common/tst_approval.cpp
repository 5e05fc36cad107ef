#include "common/db/approval.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "tests/support/testdb.h"

#include <QDate>
#include <QRegularExpression>
#include <QTest>

#include <map>
#include <thread>

namespace {

const QString Password = QStringLiteral("pw");

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QVariant money(const QString &text)
{
    return QVariant::fromValue(Money::parse(text).value());
}

}  // namespace

// The flow every case starts from, set up by the owner as the setup window would:
//   采购审批 (priority 1): class 采购 and its subclasses, 付款, amount below 1,000,000; ends 执行中
//     1 部门审批, any one of 李四 and 周九
//     2 财务会签, countersign of the group 财务部 (王五, 孙八)
//     3 总经理审批, 赵六, only from 100,000
//   大额采购 (priority 2): class 采购, from 1,000,000; 1 总经理审批, 赵六; ends 大额执行
// Each operator acts on their own connection, 张三 drafts and submits.
class TestApproval : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_test;
    std::map<QString, std::unique_ptr<Database>> m_sessions;
    qint64 m_flow = 0;
    qint64 m_financeStep = 0;

    Database &owner() { return m_test->owner(); }
    Database &as(const QString &name)
    {
        auto &session = m_sessions[name];
        if (!session)
            session = m_test->openAs(name, Password);
        return *session;
    }

    qint64 insertId(const QString &table)
    {
        return owner().scalar(QStringLiteral("select max(id) from %1").arg(table)).toLongLong();
    }
    qint64 addFlow(const QString &name, int priority, const QString &from, const QString &to, const QString &endState)
    {
        owner().exec(QStringLiteral("insert into splc (lcmc, yxj, qy, jszt, spbh, jeqs_yx, jeqs, jejz_yx, jejz, htfl, "
                                    "zrbm, sfklx) values (?, ?, 1, ?, 0, ?, ?, ?, ?, ?, '', ?)"),
                     {name, priority, endState, from.isEmpty() ? 0 : 1, money(from.isEmpty() ? "0" : from),
                      to.isEmpty() ? 0 : 1, money(to.isEmpty() ? "0" : to), u("采购"), u("付款")});
        return insertId(QStringLiteral("splc"));
    }
    qint64 addStep(qint64 flow, int order, const QString &name, bool countersign, const QString &from = {})
    {
        owner().exec(QStringLiteral("insert into spbz (lcid, xh, bzmc, hq, jeqs_yx, jeqs, jejz_yx, jejz, htfl, zrbm, "
                                    "sfklx) values (?, ?, ?, ?, ?, ?, 0, ?, '', '', '')"),
                     {flow, order, name, countersign ? 1 : 0, from.isEmpty() ? 0 : 1,
                      money(from.isEmpty() ? "0" : from), money("0")});
        return insertId(QStringLiteral("spbz"));
    }
    qint64 operatorId(const QString &name)
    {
        return owner().scalar(QStringLiteral("select id from operator where czy=?"), {name}).toLongLong();
    }
    void addApprover(qint64 step, const QString &name)
    {
        owner().exec(QStringLiteral("insert into spry (bzid, czyid, zm) values (?, ?, '')"), {step, operatorId(name)});
    }
    void addGroupApprover(qint64 step, const QString &group)
    {
        owner().exec(QStringLiteral("insert into spry (bzid, czyid, zm) values (?, 0, ?)"), {step, group});
    }

    qint64 draft(const QString &number, const QString &amount, const QString &contractClass, const QString &direction)
    {
        Database &db = as(u("张三"));
        db.exec(QStringLiteral("insert into pactinfo (htbh, htmc, htje, htfl, sfklx, htzt, htsfgd, spzt) values (?, ?, "
                               "?, ?, ?, ?, 0, ?)"),
                {number, u("设备合同"), money(amount), contractClass, direction, u("新建"), u(approval::Draft)});
        return db.scalar(QStringLiteral("select id from pactinfo where htbh=?"), {number}).toLongLong();
    }
    QString state(qint64 contract)
    {
        return owner().scalar(QStringLiteral("select spzt from pactinfo where id=?"), {contract}).toString();
    }
    QString field(qint64 contract, const char *column)
    {
        return owner()
            .scalar(QStringLiteral("select %1 from pactinfo where id=?").arg(QLatin1String(column)), {contract})
            .toString();
    }
    // The log as "who+action" words.
    QString log(qint64 contract)
    {
        QStringList words;
        for (const approval::Action &a : approval::actions(owner(), contract))
            words << a.operatorName + a.action;
        return words.join(u' ');
    }
    // The step the operator is asked to decide on the contract; 0 when none.
    int pendingStep(const QString &name, qint64 contract)
    {
        for (const approval::Pending &p : approval::pending(as(name))) {
            if (p.contractId == contract)
                return p.step;
        }
        return 0;
    }
    // The step the contract waits at.
    int currentStep(qint64 contract)
    {
        return owner().scalar(QStringLiteral("select dqbz from htsp where htid=?"), {contract}).toInt();
    }
    // The flow is changed: its countersign goes, so only the department decides below 100,000.
    void changeFlow()
    {
        owner().exec(QStringLiteral("delete from spry where bzid=?"), {m_financeStep});
        owner().exec(QStringLiteral("delete from spbz where id=?"), {m_financeStep});
    }
    // Runs a script of words: "李四+" approves and "李四-" rejects the step the operator is asked,
    // "张三~" withdraws, "张三>" submits again, "@change" changes the flow.
    void play(qint64 contract, const QString &script)
    {
        for (const QString &word : script.split(u' ', Qt::SkipEmptyParts)) {
            if (word == QLatin1String("@change")) {
                changeFlow();
                continue;
            }
            const QString who = word.chopped(1);
            const QChar what = word.back();
            if (what == u'~') {
                approval::withdraw(as(who), contract, u("要改金额"));
            } else if (what == u'>') {
                approval::submit(as(who), contract);
            } else {
                const int step = pendingStep(who, contract);
                QVERIFY2(step > 0, qPrintable(who + u("没有待审批的步骤")));
                approval::decide(as(who), contract, step, what == u'+', u("意见") + who);
            }
        }
    }
    // The refusal of `action`, which must come.
    template <typename Action> QString refusal(Action action)
    {
        try {
            action();
        } catch (const DbError &e) {
            return e.text();
        }
        return {};
    }

    // `second` decides on a connection of its own in another thread while `first`'s decision
    // holds the contract's approval row in a transaction not yet committed: the second waits for
    // the first, then decides on what it left. Its refusal, if any; `waited` tells whether the
    // database made it wait.
    QString decideAtOnce(qint64 contract, int step, const QString &first, const QString &second, bool &waited)
    {
        Database &a = as(first);
        QString refused;
        Transaction tx(a);
        approval::decide(a, contract, step, true, {});
        std::thread other([&] {
            const auto b = m_test->openAs(second, Password);
            try {
                approval::decide(*b, contract, step, true, {});
            } catch (const DbError &e) {
                refused = e.text();
            }
        });
        waited = false;
        for (int look = 0; look < 2000 && !waited; ++look) {
            waited = owner().count(QStringLiteral("select count(*) from pg_stat_activity where "
                                                  "datname=current_database() and wait_event_type='Lock'")) > 0;
            if (!waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        tx.commit();
        other.join();
        return refused;
    }

private slots:
    void init()
    {
        m_test = std::make_unique<TestDatabase>();
        for (const char *name : {"张三", "李四", "周九", "王五", "孙八", "赵六", "钱七"})
            m_test->addOperator(u(name), Password);
        owner().exec(QStringLiteral("insert into htfl (id, pid, htfl_name, pyjm) values (?, ?, ?, '')"),
                     {100, 1, u("采购")});
        owner().exec(QStringLiteral("insert into htfl (id, pid, htfl_name, pyjm) values (?, ?, ?, '')"),
                     {101, 100, u("设备采购")});
        for (const char *member : {"王五", "孙八"})
            owner().exec(QStringLiteral("insert into spzy (zm, czyid) values (?, ?)"),
                         {u("财务部"), operatorId(u(member))});
        m_flow = addFlow(u("采购审批"), 1, {}, QStringLiteral("1000000"), u("执行中"));
        const qint64 department = addStep(m_flow, 1, u("部门审批"), false);
        addApprover(department, u("李四"));
        addApprover(department, u("周九"));
        m_financeStep = addStep(m_flow, 2, u("财务会签"), true);
        addGroupApprover(m_financeStep, u("财务部"));
        addApprover(addStep(m_flow, 3, u("总经理审批"), false, QStringLiteral("100000")), u("赵六"));
        const qint64 large = addFlow(u("大额采购"), 2, QStringLiteral("1000000"), {}, u("大额执行"));
        addApprover(addStep(large, 1, u("总经理审批"), false), u("赵六"));
    }
    void cleanup()
    {
        m_sessions.clear();
        m_test.reset();
    }

    void flowCases_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("contractClass");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("flow");  // the flow chosen, empty for none
        QTest::addColumn<QString>("finalState");
        QTest::addColumn<QString>("finalStatus");
        QTest::addColumn<QString>("expectedLog");
        const QString fullWay = u("李四+ 王五+ 孙八+ 赵六+");
        const QString approvedLog = u("张三提交 李四同意 王五同意 孙八同意");
        QTest::newRow("just below the manager's amount skips that step")
            << "99999.9999" << u("采购") << u("付款") << u("李四+ 王五+ 孙八+") << u("采购审批") << u("已批准")
            << u("执行中") << approvedLog;
        QTest::newRow("at the manager's amount the step is taken")
            << "100000" << u("采购") << u("付款") << fullWay << u("采购审批") << u("已批准") << u("执行中")
            << approvedLog + u(" 赵六同意");
        QTest::newRow("at the manager's amount it waits for the manager")
            << "100000" << u("采购") << u("付款") << u("李四+ 王五+ 孙八+") << u("采购审批") << u("审批中") << u("新建")
            << approvedLog;
        QTest::newRow("just below the large flow's amount stays in the first flow")
            << "999999.9999" << u("采购") << u("付款") << fullWay << u("采购审批") << u("已批准") << u("执行中")
            << approvedLog + u(" 赵六同意");
        QTest::newRow("at the large flow's amount the large flow is taken")
            << "1000000" << u("采购") << u("付款") << u("赵六+") << u("大额采购") << u("已批准") << u("大额执行")
            << u("张三提交 赵六同意");
        QTest::newRow("a subclass takes its class's flow")
            << "10" << u("设备采购") << u("付款") << u("周九+ 孙八+ 王五+") << u("采购审批") << u("已批准")
            << u("执行中") << u("张三提交 周九同意 孙八同意 王五同意");
        QTest::newRow("another class needs no approval")
            << "10" << u("销售") << u("付款") << QString() << QString() << QString() << u("新建") << QString();
        QTest::newRow("another money direction needs no approval")
            << "10" << u("采购") << u("收款") << QString() << QString() << QString() << u("新建") << QString();
        QTest::newRow("countersign is not done with one of two")
            << "10" << u("采购") << u("付款") << u("李四+ 王五+") << u("采购审批") << u("审批中") << u("新建")
            << u("张三提交 李四同意 王五同意");
        QTest::newRow("countersign with one rejection goes back")
            << "10" << u("采购") << u("付款") << u("李四+ 王五+ 孙八-") << u("采购审批") << u("已驳回") << u("新建")
            << u("张三提交 李四同意 王五同意 孙八驳回");
        QTest::newRow("withdrawn to a draft") << "10" << u("采购") << u("付款") << u("李四+ 张三~") << u("采购审批")
                                              << u("草稿") << u("新建") << u("张三提交 李四同意 张三撤回");
        QTest::newRow("resubmitted after a rejection starts again")
            << "10" << u("采购") << u("付款") << u("李四- 张三> 李四+ 王五+ 孙八+") << u("采购审批") << u("已批准")
            << u("执行中") << u("张三提交 李四驳回 张三提交 李四同意 王五同意 孙八同意");
        QTest::newRow("a flow changed while in it leaves the contract's way")
            << "10" << u("采购") << u("付款") << u("李四+ @change 王五+ 孙八+") << u("采购审批") << u("已批准")
            << u("执行中") << approvedLog;
        QTest::newRow("resubmitted after the flow changed takes the new way")
            << "10" << u("采购") << u("付款") << u("李四- @change 张三> 周九+") << u("采购审批") << u("已批准")
            << u("执行中") << u("张三提交 李四驳回 张三提交 周九同意");
    }
    void flowCases()
    {
        QFETCH(QString, amount);
        QFETCH(QString, contractClass);
        QFETCH(QString, direction);
        QFETCH(QString, script);
        const qint64 contract = draft(QStringLiteral("HT-1"), amount, contractClass, direction);
        QCOMPARE(state(contract), u(approval::Draft));
        QTEST(owner()
                  .scalar(QStringLiteral("select lcmc from splc where id=?"), {approval::chooseFlow(owner(), contract)})
                  .toString(),
              "flow");
        approval::submit(as(u("张三")), contract);
        play(contract, script);
        QTEST(state(contract), "finalState");
        QTEST(field(contract, "htzt"), "finalStatus");
        QTEST(log(contract), "expectedLog");
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("not an approver") << QString() << u("钱七") << 1 << u("您不是该步骤的审批人！");
        QTest::newRow("a later step's approver") << QString() << u("王五") << 2 << u("该步骤尚未轮到审批！");
        QTest::newRow("the other one of an any-one step") << u("李四+") << u("周九") << 1 << u("该步骤已由 李四 审批");
        QTest::newRow("twice in a countersign") << u("李四+ 王五+") << u("王五") << 2 << u("您已审批过该步骤！");
        QTest::newRow("after a rejection") << u("李四-") << u("周九") << 1 << u("该步骤已由 李四 审批");
    }
    void refusals()
    {
        QFETCH(QString, before);
        QFETCH(QString, who);
        QFETCH(int, step);
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        play(contract, before);
        const QString logBefore = log(contract);
        const QString stateBefore = state(contract);
        QTEST(refusal([&] { approval::decide(as(who), contract, step, true, {}); }), "refusal");
        QCOMPARE(log(contract), logBefore);
        QCOMPARE(state(contract), stateBefore);
    }

    void onlyTheSubmitterWithdraws()
    {
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        QCOMPARE(refusal([&] { approval::withdraw(as(u("李四")), contract, {}); }), u("只有提交人可以撤回！"));
        QCOMPARE(refusal([&] { approval::submit(as(u("张三")), contract); }), u("该合同已在审批中！"));
        QCOMPARE(state(contract), u(approval::InApproval));
    }

    void aContractInApprovalKeepsItsFields()
    {
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        const QString refused = refusal([&] {
            as(u("张三")).exec(QStringLiteral("update pactinfo set htmc=? where id=?"), {u("改名"), contract});
        });
        QVERIFY2(refused.contains(u("合同正在审批中")), qPrintable(refused));
        QCOMPARE(field(contract, "htmc"), u("设备合同"));
        approval::withdraw(as(u("张三")), contract, {});
        as(u("张三")).exec(QStringLiteral("update pactinfo set htmc=? where id=?"), {u("改名"), contract});
        QCOMPARE(field(contract, "htmc"), u("改名"));
    }

    void pendingFollowsTheSteps()
    {
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("100000"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        QCOMPARE(approval::pendingCount(as(u("李四"))), 1);
        QCOMPARE(approval::pendingCount(as(u("周九"))), 1);
        QCOMPARE(approval::pendingCount(as(u("王五"))), 0);
        const std::vector<approval::Pending> asked = approval::pending(as(u("李四")));
        QCOMPARE(asked.size(), size_t(1));
        QCOMPARE(asked.front().number, QStringLiteral("HT-1"));
        QCOMPARE(asked.front().stepName, u("部门审批"));
        QCOMPARE(asked.front().submitter, u("张三"));
        play(contract, u("周九+"));
        QCOMPARE(approval::pendingCount(as(u("李四"))), 0);
        QCOMPARE(approval::pendingCount(as(u("王五"))), 1);
        QCOMPARE(approval::pendingCount(as(u("孙八"))), 1);
        play(contract, u("王五+"));
        QCOMPARE(approval::pendingCount(as(u("王五"))), 0);
        QCOMPARE(approval::pendingCount(as(u("孙八"))), 1);
        QCOMPARE(approval::pendingCount(as(u("赵六"))), 0);
        play(contract, u("孙八+"));
        QCOMPARE(approval::pendingCount(as(u("赵六"))), 1);
    }

    void everyActionIsInTheHistory()
    {
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        play(contract, u("李四-"));
        QSqlQuery rows =
            owner().exec(QStringLiteral("select zdmc, jz, xz, czy from htls where htbh=? and czlx=? order by id"),
                         {QStringLiteral("HT-1"), u(approval::HistoryKind)});
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), u("采购审批"));
        QCOMPARE(rows.value(1).toString(), u("提交"));
        QCOMPARE(rows.value(3).toString(), u("张三"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), u("部门审批"));
        QCOMPARE(rows.value(1).toString(), u("驳回"));
        QCOMPARE(rows.value(2).toString(), u("意见李四"));
        QCOMPARE(rows.value(3).toString(), u("李四"));
        QVERIFY(!rows.next());
    }

    void aStepWithoutApproversRefusesTheSubmission()
    {
        addStep(m_flow, 4, u("法务审批"), false);
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        QCOMPARE(refusal([&] { approval::submit(as(u("张三")), contract); }),
                 u("审批步骤“法务审批”没有审批人，请先设置审批流程！"));
        QCOMPARE(state(contract), u(approval::Draft));
        QCOMPARE(log(contract), QString());
    }

    void theLastApprovalNumbersWhenTheFlowSaysSo()
    {
        owner().exec(QStringLiteral("update splc set spbh=1 where id=?"), {m_flow});
        const qint64 contract = draft(QStringLiteral("临时-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        play(contract, u("李四+ 王五+"));
        QCOMPARE(field(contract, "htbh"), u("临时-1"));
        play(contract, u("孙八+"));
        QCOMPARE(field(contract, "htbh"),
                 QStringLiteral("HT-%1-0001").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        QCOMPARE(owner().count(QStringLiteral("select count(*) from htls where htbh=?"), {field(contract, "htbh")}),
                 owner().count(QStringLiteral("select count(*) from htls")));
    }

    // Two approvers who both saw the contract waiting for them act one after the other, each on
    // their own connection: a countersign counts both, an any-one step tells the second who decided.
    void twoSessionsOnOneStep()
    {
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        QCOMPARE(pendingStep(u("李四"), contract), 1);
        QCOMPARE(pendingStep(u("周九"), contract), 1);
        approval::decide(as(u("李四")), contract, 1, true, {});
        QCOMPARE(refusal([&] { approval::decide(as(u("周九")), contract, 1, true, {}); }), u("该步骤已由 李四 审批"));
        QCOMPARE(pendingStep(u("王五"), contract), 2);
        QCOMPARE(pendingStep(u("孙八"), contract), 2);
        approval::decide(as(u("王五")), contract, 2, true, {});
        QCOMPARE(currentStep(contract), 2);
        approval::decide(as(u("孙八")), contract, 2, true, {});
        QCOMPARE(state(contract), u(approval::Approved));
        QCOMPARE(owner().count(QStringLiteral("select count(*) from htspry where dz=?"), {u(approval::Agreed)}), 3);
    }

    // Two approvers at the same moment, on PostgreSQL where the second really waits for the first:
    // an any-one step tells the second who decided, a countersign counts both.
    void simultaneousDecisions()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("SQLite has one writer; twoSessionsOnOneStep covers its order");
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        bool waited = false;
        QCOMPARE(decideAtOnce(contract, 1, u("李四"), u("周九"), waited), u("该步骤已由 李四 审批"));
        QVERIFY(waited);
        QCOMPARE(decideAtOnce(contract, 2, u("王五"), u("孙八"), waited), QString());
        QVERIFY(waited);
        QCOMPARE(state(contract), u(approval::Approved));
        QCOMPARE(log(contract), u("张三提交 李四同意 王五同意 孙八同意"));
    }

    // On PostgreSQL the database itself refuses what the program would: a non-approver's call of
    // the transition, writes on the approval tables, and a contract's state set by hand.
    void theDatabaseRefusesOtherWays_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("call as a non-approver")
            << QStringLiteral("select pact_approval_decide(%1, 1, 1, '', '')") << u("您不是该步骤的审批人");
        QTest::newRow("write the step") << QStringLiteral("update htspbz set jg='同意' where spid in (select id from "
                                                          "htsp where htid=%1)")
                                        << QStringLiteral("permission denied");
        QTest::newRow("add oneself as approver")
            << QStringLiteral("insert into htspry (spid, xh, czyid) select id, 1, pact_operator_id() from htsp where "
                              "htid=%1")
            << QStringLiteral("permission denied");
        QTest::newRow("approve the contract by hand")
            << QStringLiteral("update pactinfo set spzt='已批准' where id=%1") << u("对不起，您没有这个权限");
        QTest::newRow("take it out of approval by hand")
            << QStringLiteral("update pactinfo set spzt='' where id=%1") << u("对不起，您没有这个权限");
        QTest::newRow("enter an approved contract by hand")
            << QStringLiteral("insert into pactinfo (htbh, htmc, htsfgd, spzt) values ('HT-%1X', 'x', 0, '已批准')")
            << u("对不起，您没有这个权限");
        QTest::newRow("change the flow without the right")
            << QStringLiteral("update spbz set hq=0 where id>0 and %1>0") << QStringLiteral("permission denied");
    }
    void theDatabaseRefusesOtherWays()
    {
        if (TestDatabase::engine() != Engine::PostgreSQL)
            QSKIP("the database enforces the approvers on PostgreSQL");
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const qint64 contract = draft(QStringLiteral("HT-1"), QStringLiteral("10"), u("采购"), u("付款"));
        approval::submit(as(u("张三")), contract);
        const QString refused = refusal([&] { as(u("钱七")).exec(sql.arg(contract)); });
        QVERIFY2(!expected.isEmpty() && refused.contains(expected), qPrintable(refused));
        QCOMPARE(state(contract), u(approval::InApproval));
        QCOMPARE(log(contract), u("张三提交"));
    }
};

QTEST_GUILESS_MAIN(TestApproval)
#include "tst_approval.moc"
