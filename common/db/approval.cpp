/*
 * Carries a contract through approval by submitting it, recording each approver's decision, and
 * withdrawing it. A submission picks a flow and copies its steps and approvers into tables of the
 * contract's own; later decisions work on that copy. SQLite runs a transition statement by
 * statement through Run inside one write transaction, while PostgreSQL calls a function whose body
 * is built from the same SQL constants. install() must have run on a PostgreSQL database before
 * submit(), decide() or withdraw() can be called. The remaining functions read what waits for the
 * caller and what has been logged.
 */
#include "common/db/approval.h"

#include "common/db/dailynumber.h"
#include "common/db/database.h"
#include "common/db/identity.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QVariantHash>

namespace approval {
namespace {

// The refusals, the same on both engines.
const char *const NoContractText = "合同不存在！";
const char *const AlreadyInText = "该合同已在审批中！";
const char *const AlreadyApprovedText = "该合同已审批通过！";
// The %1 is filled by refuse() on SQLite. On PostgreSQL raise() turns it into PL/pgSQL's own
// placeholder. The texts go into single-quoted SQL unescaped, so none of them may contain a single
// quote.
const char *const NoApproverText = "审批步骤“%1”没有审批人，请先设置审批流程！";
const char *const NotInApprovalText = "该合同不在审批中！";
const char *const NotApproverText = "您不是该步骤的审批人！";
const char *const DecidedText = "该步骤已由 %1 审批";
const char *const ActedText = "您已审批过该步骤！";
const char *const NotYetText = "该步骤尚未轮到审批！";
const char *const NotSubmitterText = "只有提交人可以撤回！";
const char *const NoOperatorText = "对不起，您没有这个权限！";

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The statements of the transitions name their values {like_this}: bound in order on SQLite, the
// variables v_like_this of the functions on PostgreSQL, so both engines run the same SQL.

// The contract c meets the conditions of the flow or step `alias`: amount from (>=) and to (<),
// its class or a subclass of it, department, money direction.
QString meets(const char *alias)
{
    // A condition that is switched off or empty matches every contract. With both limits on, jeqs
    // 1000 and jejz 5000, an amount of 1000 or 4999 fits and 5000 does not; a missing amount
    // counts as 0. The recursive query climbs from the contract's class through pid to its
    // ancestors; "union" drops repeated rows, so a loop among the parents still ends.
    return QStringLiteral(
               "(%1.jeqs_yx=0 or coalesce(c.htje,0)>=%1.jeqs) and (%1.jejz_yx=0 or coalesce(c.htje,0)<%1.jejz) "
               "and (%1.htfl='' or exists (with recursive up(id, pid, name) as (select id, pid, htfl_name from htfl "
               "where htfl_name=c.htfl union select h.id, h.pid, h.htfl_name from htfl h join up on h.id=up.pid) "
               "select 1 from up where up.name=%1.htfl)) "
               "and (%1.zrbm='' or c.zrbm=%1.zrbm) and (%1.sfklx='' or c.sfklx=%1.sfklx)")
        .arg(QLatin1String(alias));
}

// Among the enabled flows that fit, the lowest yxj wins and the lower id breaks a tie. No row
// means that no flow applies, which the callers read as 0.
QString chooseSql()
{
    return QStringLiteral("select f.id from splc f join pactinfo c on c.id={htid} where f.qy=1 and ") + meets("f") +
        QStringLiteral(" order by f.yxj, f.id limit 1");
}

// What a submission replaces: the contract's earlier way.
const char *const ForgetSql[] = {
    "delete from htspry where spid in (select id from htsp where htid={htid})",
    "delete from htspbz where spid in (select id from htsp where htid={htid})",
    "delete from htsp where htid={htid}",
};
// The flow's name, final status and numbering flag are copied, so editing the flow later does not
// change an approval under way. The current step stays 0 until MoveSql sets it.
const char *const OpenSql = "insert into htsp (htid, lcid, lcmc, jszt, spbh, dqbz, zt, tjrid, tjr, tjsj) select "
                            "{htid}, f.id, f.lcmc, f.jszt, f.spbh, 0, {state}, {me}, {myname}, {now} from splc f where "
                            "f.id={lcid}";
const char *const SpidSql = "select id from htsp where htid={htid}";
// Steps whose conditions the contract does not meet are left out and the rest are numbered from 1
// without gaps: if steps 10, 20 and 30 exist and 20 does not fit, they become 1 and 2. An empty jg
// marks a step as undecided.
QString copyStepsSql()
{
    return QStringLiteral("insert into htspbz (spid, xh, bzid, bzmc, hq, jg, jdr) select {spid}, row_number() over "
                          "(order by s.xh, s.id), s.id, s.bzmc, s.hq, '', '' from spbz s join pactinfo c on "
                          "c.id={htid} where s.lcid={lcid} and ") +
        meets("s");
}
// Reads the steps just copied, so it must run after copyStepsSql(). An operator named both
// directly and through a group gets one row for the step, because "union" removes the duplicate;
// otherwise a countersigned step would hold two rows for one person. An empty dz means that the
// approver has not acted.
const char *const CopyApproversSql =
    "insert into htspry (spid, xh, czyid, czy, dz, yj) select b.spid, b.xh, o.id, o.czy, '', '' from htspbz b join "
    "operator o on o.id in (select r.czyid from spry r where r.bzid=b.bzid and r.czyid<>0 union select z.czyid from "
    "spry r join spzy z on z.zm=r.zm where r.bzid=b.bzid and r.zm<>'') where b.spid={spid}";
const char *const EmptyStepSql = "select b.bzmc from htspbz b where b.spid={spid} and not exists (select 1 from htspry "
                                 "r where r.spid=b.spid and r.xh=b.xh) order by b.xh limit 1";
// Gives 0 when no step follows. That cannot be mistaken for a step, since the copied steps are
// numbered from 1.
const char *const NextStepSql = "select coalesce(min(xh),0) from htspbz where spid={spid} and xh>{xh}";
// Takes the contract number as it stands at that moment. The transitions log before they finish,
// so the action is filed under the number the contract had before approval could replace it.
const char *const LogSql = "insert into htspjl (htid, htbh, xh, bzmc, czyid, czy, dz, yj, czsj) select c.id, c.htbh, "
                           "{xh}, {bzmc}, {me}, {myname}, {dz}, {yj}, {now} from pactinfo c where c.id={htid}";
const char *const HistorySql = "insert into htls (htbh, czlx, zd, zdmc, jz, xz, czy, czsj, gzz) select c.htbh, "
                               "'审批', 'spzt', substr({bzmc},1,50), {dz}, {yj}, {myname}, {now}, {place} from "
                               "pactinfo c where c.id={htid}";
const char *const MoveSql = "update htsp set zt={state}, dqbz={step} where id={spid}";
// The last condition matters when approval goes from one step to the next: the state stays the
// same, and an update that kept it would be refused by the lock trigger. With the condition no row
// is touched.
const char *const ContractStateSql = "update pactinfo set spzt={state} where id={htid} and coalesce(spzt,'')<>{state}";
// State, status and number change in one update, because the lock trigger refuses any update that
// leaves the contract in approval. An empty jszt keeps the old status. The number is replaced only
// when the flow asks for it (spbh=1) and one was proposed.
const char *const FinishSql =
    "update pactinfo set spzt={state}, htzt=coalesce(nullif((select jszt from htsp where id={spid}),''), htzt), "
    "htbh=case when (select spbh from htsp where id={spid})=1 and {number}<>'' then {number} else htbh end "
    "where id={htid}";
const char *const FlowNameSql = "select lcmc from htsp where id={spid}";
const char *const StepSql = "select bzmc, hq, jg, jdr from htspbz where spid={spid} and xh={xh}";
// Three answers matter here: no row means the caller is not an approver of the step, an empty dz
// means he has yet to act, and any other text means he has acted.
const char *const MineSql = "select dz from htspry where spid={spid} and xh={xh} and czyid={me}";
const char *const MarkSql = "update htspry set dz={dz}, yj={yj}, czsj={now} where spid={spid} and xh={xh} and "
                            "czyid={me}";
// Run after MarkSql, so the caller's own row no longer counts as open.
const char *const OpenApproversSql = "select count(*) from htspry where spid={spid} and xh={xh} and dz=''";
const char *const StepDecidedSql = "update htspbz set jg={dz}, jdr={myname} where spid={spid} and xh={xh}";

const QRegularExpression &token()
{
    static const QRegularExpression named(QStringLiteral("\\{(\\w+)\\}"));
    return named;
}

// In a function: the variables.
QString inFunction(const QString &sql)
{
    // For example {htid} becomes v_htid. Every name used in a shared statement therefore needs a
    // variable of that name declared in the functions, as well as an entry in Run::values.
    return QString(sql).replace(token(), QStringLiteral("v_\\1"));
}

// A refusal as PL/pgSQL raises it: the text's %1 is the value of `argument`.
QString raise(const char *text, const char *code, const char *argument = nullptr)
{
    // With DecidedText and v_jdr this gives: raise exception '该步骤已由 % 审批', v_jdr using errcode =
    // '55000'. The bare % also matters to the builders below, which run arg() twice over their
    // text: a % followed by a digit would be taken for a placeholder.
    QString message = u8(text);
    message.replace(QLatin1String("%1"), QLatin1String("%"));
    return QStringLiteral("raise exception '%1'%2 using errcode = '%3'")
        .arg(message, argument ? QStringLiteral(", ") + QLatin1String(argument) : QString(), QLatin1String(code));
}

// One transition on SQLite: its values by name, its statements run with them.
class Run
{
public:
    explicit Run(Database &db) : m_db(db) {}
    // Shared by all statements of one transition and kept between them, so a value set for one
    // statement is still bound in the next until it is overwritten.
    QVariantHash values;

    // Collects one value per occurrence, in the order of the text, so a name used three times is
    // bound three times. A name that was not inserted gives an invalid QVariant and no error here,
    // so values must be set before the statement runs.
    QSqlQuery exec(const QString &sql)
    {
        QVariantList bound;
        QRegularExpressionMatchIterator it = token().globalMatch(sql);
        while (it.hasNext())
            bound << values.value(it.next().captured(1));
        return m_db.exec(QString(sql).replace(token(), QStringLiteral("?")), bound);
    }
    QSqlQuery exec(const char *sql) { return exec(QString::fromUtf8(sql)); }
    // An invalid QVariant stands for "no row"; callers test isValid() to tell that apart from an
    // empty text.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q = exec(sql);
        return q.next() ? q.value(0) : QVariant();
    }
    QVariant scalar(const char *sql) { return scalar(QString::fromUtf8(sql)); }

    // Throws, so the transition ends before its commit. The submission relies on this, since it
    // finds a step without approvers only after it has deleted and inserted rows.
    [[noreturn]] static void refuse(const char *text, const QString &argument = {})
    {
        const QString reason = u8(text);
        throw DbError(DbError::Kind::Statement, argument.isNull() ? reason : reason.arg(argument));
    }

    // The caller: on SQLite the operator the connection names.
    void identify()
    {
        // Must run before any statement that uses {me}, {myname}, {now} or {place}. The time is
        // taken once, so all rows written by a transition carry the same moment.
        QSqlQuery me = m_db.exec(QStringLiteral("select id, czy from operator where czy=pact_operator()"));
        if (!me.next())
            refuse(NoOperatorText);
        values.insert(QStringLiteral("me"), me.value(0).toLongLong());
        values.insert(QStringLiteral("myname"), me.value(1).toString());
        values.insert(QStringLiteral("now"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        values.insert(QStringLiteral("place"), m_db.scalar(QStringLiteral("select pact_workstation()")));
    }

    // Besides writing both logs it leaves dz, xh, bzmc and yj in the values. MarkSql,
    // StepDecidedSql and NextStepSql use them afterwards, so a decision has to be recorded before
    // it is marked.
    void record(const QString &action, int step, const QString &stepName, const QString &comment)
    {
        values.insert(QStringLiteral("dz"), action);
        values.insert(QStringLiteral("xh"), step);
        values.insert(QStringLiteral("bzmc"), stepName);
        values.insert(QStringLiteral("yj"), comment);
        exec(LogSql);
        exec(HistorySql);
    }

    // Keeps the approval row and the contract in the same state. Needs spid and htid among the
    // values.
    void setState(const char *state, int step)
    {
        values.insert(QStringLiteral("state"), u8(state));
        values.insert(QStringLiteral("step"), step);
        exec(MoveSql);
        exec(ContractStateSql);
    }

private:
    Database &m_db;
};

// The next automatic number, proposed by the caller as the editor does; the unique index decides.
QString proposedNumber(Database &db)
{
    // No number, or numbers that do not form a series, yields an empty text, and FinishSql then
    // keeps the contract's present number. Other errors pass on to the caller.
    try {
        return dailynumber::next(db, QStringLiteral("pactinfo"), QStringLiteral("htbh"), QStringLiteral("HT"))
            .value_or(QString());
    } catch (const dailynumber::NotASerial &) {
        return {};
    }
}

QString currentState(Database &db, qint64 contractId)
{
    return db.scalar(QStringLiteral("select spzt from pactinfo where id=?"), {contractId}).toString();
}

// The last step approved: the flow's status and perhaps a new number.
void finish(Database &db, Run &run)
{
    // Step 0 means that no step is waiting. FinishSql takes the place of ContractStateSql here,
    // because it sets the contract's state itself together with the status and number.
    run.values.insert(QStringLiteral("number"), proposedNumber(db));
    run.values.insert(QStringLiteral("state"), u8(Approved));
    run.values.insert(QStringLiteral("step"), 0);
    run.exec(MoveSql);
    run.exec(FinishSql);
}

// A contract that was rejected or withdrawn may be submitted again; just the states "in approval"
// and "approved" are refused. The checks run inside the write transaction, so the state they see
// is the one the later statements change.
QString submitOnSqlite(Database &db, qint64 contractId)
{
    Transaction tx(db, Transaction::Kind::Write);
    Run run(db);
    run.identify();
    run.values.insert(QStringLiteral("htid"), contractId);
    const QVariant state = run.scalar("select spzt from pactinfo where id={htid}");
    if (!state.isValid())
        Run::refuse(NoContractText);
    if (state.toString() == u8(InApproval))
        Run::refuse(AlreadyInText);
    if (state.toString() == u8(Approved))
        Run::refuse(AlreadyApprovedText);
    const qint64 flow = run.scalar(chooseSql()).toLongLong();
    // Without a fitting flow the contract needs no approval: its state is emptied, nothing is
    // logged and the empty text is returned. The rows of an earlier approval stay in place.
    if (flow == 0) {
        run.values.insert(QStringLiteral("state"), QString());
        run.exec(ContractStateSql);
        tx.commit();
        return {};
    }
    run.values.insert(QStringLiteral("lcid"), flow);
    // The order counts: approvers and steps are found through the htsp row, so deleting that row
    // first would leave them behind.
    for (const char *forget : ForgetSql)
        run.exec(forget);
    run.values.insert(QStringLiteral("state"), u8(InApproval));
    run.exec(OpenSql);
    run.values.insert(QStringLiteral("spid"), run.scalar(SpidSql));
    run.exec(copyStepsSql());
    run.exec(CopyApproversSql);
    const QVariant empty = run.scalar(EmptyStepSql);
    if (empty.isValid())
        Run::refuse(NoApproverText, empty.toString());
    run.record(u8(Submitted), 0, run.scalar(FlowNameSql).toString(), QString());
    // Asking for the step after 0 gives the first one. When the contract meets the conditions of
    // none of the flow's steps, no step was copied, the answer is 0 and the contract is approved
    // at once.
    run.values.insert(QStringLiteral("xh"), 0);
    const int first = run.scalar(NextStepSql).toInt();
    if (first == 0)
        finish(db, run);
    else
        run.setState(InApproval, first);
    tx.commit();
    return currentState(db, contractId);
}

// The step is the one the caller was looking at, not simply the current one, so a decision made
// from an outdated list is refused and does not land on the following step. The order of the
// checks decides which reason is shown: not an approver, step already decided, already acted, not
// yet due.
QString decideOnSqlite(Database &db, qint64 contractId, int step, bool agree, const QString &comment)
{
    Transaction tx(db, Transaction::Kind::Write);
    Run run(db);
    run.identify();
    run.values.insert(QStringLiteral("htid"), contractId);
    run.values.insert(QStringLiteral("xh"), step);
    QSqlQuery head = run.exec("select id, zt, dqbz from htsp where htid={htid}");
    if (!head.next())
        Run::refuse(NotInApprovalText);
    run.values.insert(QStringLiteral("spid"), head.value(0).toLongLong());
    const QString state = head.value(1).toString();
    const int current = head.value(2).toInt();
    QSqlQuery stepRow = run.exec(StepSql);
    const QVariant mine = run.scalar(MineSql);
    if (!stepRow.next() || !mine.isValid())
        Run::refuse(NotApproverText);
    const QString stepName = stepRow.value(0).toString();
    const bool countersign = stepRow.value(1).toInt() == 1;
    if (!stepRow.value(2).toString().isEmpty())
        Run::refuse(DecidedText, stepRow.value(3).toString());
    // Reached at a countersigned step that is still open: the caller has agreed, but others have
    // not.
    if (!mine.toString().isEmpty())
        Run::refuse(ActedText);
    if (state != u8(InApproval) || current != step)
        Run::refuse(NotYetText);
    const QString action = u8(agree ? Agreed : Refused);
    run.record(action, step, stepName, comment);
    run.exec(MarkSql);
    // One refusal decides the step and ends the approval, even if other countersigners have not
    // acted. The approval keeps the number of the refused step.
    if (!agree) {
        run.exec(StepDecidedSql);
        run.setState(Rejected, step);
    } else if (!countersign || run.scalar(OpenApproversSql).toLongLong() == 0) {
        // Reached when one agreement is enough or the last countersigner has agreed. With three
        // countersigners, the first two agreements leave 2 and then 1 open rows and are merely
        // recorded; the third leaves 0 and moves the approval on.
        run.exec(StepDecidedSql);
        const int next = run.scalar(NextStepSql).toInt();
        if (next == 0)
            finish(db, run);
        else
            run.setState(InApproval, next);
    }
    tx.commit();
    return currentState(db, contractId);
}

// The log entry carries the step the approval had reached, but the flow's name where a decision
// has the step's name. The copied steps and approvers remain until the next submission replaces
// them.
QString withdrawOnSqlite(Database &db, qint64 contractId, const QString &comment)
{
    Transaction tx(db, Transaction::Kind::Write);
    Run run(db);
    run.identify();
    run.values.insert(QStringLiteral("htid"), contractId);
    QSqlQuery head = run.exec("select id, zt, dqbz, tjrid from htsp where htid={htid}");
    if (!head.next() || head.value(1).toString() != u8(InApproval))
        Run::refuse(NotInApprovalText);
    if (head.value(3).toLongLong() != run.values.value(QStringLiteral("me")).toLongLong())
        Run::refuse(NotSubmitterText);
    run.values.insert(QStringLiteral("spid"), head.value(0).toLongLong());
    run.record(u8(Withdrawn), head.value(2).toInt(), run.scalar(FlowNameSql).toString(), comment);
    run.setState(Draft, 0);
    tx.commit();
    return currentState(db, contractId);
}

// PostgreSQL: the same transitions as functions run as the owner; the caller is the login the
// database checked.
const char *const Declarations = "  v_me bigint := pact_operator_id();\n"
                                 "  v_myname text;\n"
                                 "  v_now timestamp(0) := localtimestamp(0);\n"
                                 "  v_place text := coalesce(current_setting('pact.workstation', true), '');\n"
                                 "  v_spid bigint;\n"
                                 "  v_lcid bigint;\n"
                                 "  v_state text;\n"
                                 "  v_step integer;\n"
                                 "  v_xh integer;\n"
                                 "  v_bzmc text;\n"
                                 "  v_dz text;\n"
                                 "  v_yj text;\n";

QString identifyCaller()
{
    return QStringLiteral("  select czy into v_myname from operator where id = v_me;\n"
                          "  if v_myname is null then %1; end if;\n")
        .arg(raise(NoOperatorText, "42501"));
}

// Logging an action: v_dz, v_xh, v_bzmc, v_yj set before.
QString recordAction()
{
    // HistorySql holds Chinese text and has to be read as UTF-8; as Latin-1 its literal would be
    // garbled.
    return QStringLiteral("  %1;\n  %2;\n").arg(inFunction(QLatin1String(LogSql)), inFunction(u8(HistorySql)));
}

// The step is an SQL expression, such as v_xh or 0, and is evaluated when the function runs.
// v_state and v_step must be set before the two statements, which read them.
QString moveTo(const char *state, const QString &step)
{
    return QStringLiteral("  v_state := '%1'; v_step := %2;\n  %3;\n  %4;\n")
        .arg(u8(state), step, inFunction(QLatin1String(MoveSql)), inFunction(QLatin1String(ContractStateSql)));
}

QString finishInFunction()
{
    return QStringLiteral("  v_state := '%1'; v_step := 0;\n  %2;\n  %3;\n")
        .arg(u8(Approved), inFunction(QLatin1String(MoveSql)), inFunction(QLatin1String(FinishSql)));
}

// The assignments copy the parameters into v_ variables, the names the shared SQL knows, and run
// before the caller is checked. "Security definer" gives the body the owner's rights; pg_temp
// stands last in the search path so that a caller's temporary table cannot take the place of a
// real one.
QString function(const char *name, const char *arguments, const QString &assignments, const QString &body)
{
    return QStringLiteral("create or replace function %1(%2) returns text language plpgsql security definer "
                          "set search_path = public, pg_temp as $body$\ndeclare\n%3  v_number text;\n"
                          "  v_htid bigint;\n  v_current text;\n  v_hq smallint;\n  v_jg text;\n  v_jdr text;\n"
                          "  v_mine text;\n  v_tjrid bigint;\nbegin\n%4%5%6\n"
                          "  return (select spzt from pactinfo where id = v_htid);\nend\n$body$")
        .arg(QLatin1String(name), QLatin1String(arguments), QLatin1String(Declarations), assignments, identifyCaller(),
             body);
}

QString submitFunction()
{
    // "For update" holds the contract's row, so of two submissions at the same time the second
    // waits and then finds the contract in approval. The text is filled in two passes: the first
    // arg() takes the nine lowest placeholders, %1 to %9, and the second takes %10 to %19. A new
    // placeholder shifts this pairing.
    QString forget;
    for (const char *sql : ForgetSql)
        forget += QStringLiteral("  %1;\n").arg(inFunction(QLatin1String(sql)));
    const QString body =
        QStringLiteral("  select spzt into v_current from pactinfo where id = v_htid for update;\n"
                       "  if not found then %1; end if;\n"
                       "  if v_current = '%2' then %3; end if;\n"
                       "  if v_current = '%4' then %5; end if;\n"
                       "  v_lcid := coalesce((%6), 0);\n"
                       "  if v_lcid = 0 then\n"
                       "    update pactinfo set spzt = '' where id = v_htid;\n"
                       "    return '';\n"
                       "  end if;\n"
                       "%7"
                       "  v_state := '%2';\n  %8;\n"
                       "  v_spid := (%9);\n"
                       "  %10;\n  %11;\n"
                       "  v_bzmc := (%12);\n"
                       "  if v_bzmc is not null then %13; end if;\n"
                       "  v_dz := '%14'; v_xh := 0; v_bzmc := (%15); v_yj := '';\n%16"
                       "  v_xh := (%17);\n"
                       "  if v_xh = 0 then\n%18  else\n%19  end if;\n")
            .arg(raise(NoContractText, "P0002"), u8(InApproval), raise(AlreadyInText, "55000"), u8(Approved),
                 raise(AlreadyApprovedText, "55000"), inFunction(chooseSql()), forget,
                 inFunction(QLatin1String(OpenSql)), inFunction(QLatin1String(SpidSql)))
            .arg(inFunction(copyStepsSql()), inFunction(QLatin1String(CopyApproversSql)),
                 inFunction(QLatin1String(EmptyStepSql)), raise(NoApproverText, "55000", "v_bzmc"), u8(Submitted),
                 inFunction(QLatin1String(FlowNameSql)), recordAction(), inFunction(QLatin1String(NextStepSql)),
                 finishInFunction(), moveTo(InApproval, QStringLiteral("v_xh")));
    return function("pact_approval_submit", "p_htid bigint, p_number text",
                    QStringLiteral("  v_htid := p_htid; v_number := coalesce(p_number, '');\n"), body);
}

QString decideFunction()
{
    // Locking the htsp row makes decisions on one contract run one after another; otherwise two
    // last countersigners could each still count the other as open, and the step would stay
    // undecided. v_step is the current step and v_xh the one asked for. A select that finds no row
    // leaves its variables null, which is how a caller who is not an approver is recognised.
    const QString body =
        QStringLiteral(
            "  select id, zt, dqbz into v_spid, v_current, v_step from htsp where htid = v_htid for update;\n"
            "  if v_spid is null then %1; end if;\n"
            "  select bzmc, hq, jg, jdr into v_bzmc, v_hq, v_jg, v_jdr from htspbz where spid = v_spid and xh = "
            "v_xh;\n"
            "  select dz into v_mine from htspry where spid = v_spid and xh = v_xh and czyid = v_me;\n"
            "  if v_bzmc is null or v_mine is null then %2; end if;\n"
            "  if v_jg <> '' then %3; end if;\n"
            "  if v_mine <> '' then %4; end if;\n"
            "  if v_current <> '%5' or v_step <> v_xh then %6; end if;\n"
            "%7"
            "  %8;\n"
            "  if v_dz = '%9' then\n"
            "    %10;\n"
            "%11"
            "  elsif v_hq = 0 or (%12) = 0 then\n"
            "    %10;\n"
            "    v_xh := (%13);\n"
            "    if v_xh = 0 then\n%14    else\n%15    end if;\n"
            "  end if;\n")
            .arg(raise(NotInApprovalText, "55000"), raise(NotApproverText, "42501"),
                 raise(DecidedText, "55000", "v_jdr"), raise(ActedText, "55000"), u8(InApproval),
                 raise(NotYetText, "55000"), recordAction(), inFunction(QLatin1String(MarkSql)), u8(Refused))
            .arg(inFunction(QLatin1String(StepDecidedSql)), moveTo(Rejected, QStringLiteral("v_xh")),
                 inFunction(QLatin1String(OpenApproversSql)), inFunction(QLatin1String(NextStepSql)),
                 finishInFunction(), moveTo(InApproval, QStringLiteral("v_xh")));
    return function("pact_approval_decide",
                    "p_htid bigint, p_step integer, p_agree integer, p_comment text, "
                    "p_number text",
                    QStringLiteral("  v_htid := p_htid; v_xh := p_step; v_yj := coalesce(p_comment, '');\n"
                                   "  v_number := coalesce(p_number, '');\n"
                                   "  v_dz := case when p_agree = 1 then '%1' else '%2' end;\n")
                        .arg(u8(Agreed), u8(Refused)),
                    body);
}

QString withdrawFunction()
{
    // The current step is read straight into v_xh, so the log entry names the step at which the
    // approval was withdrawn.
    const QString body =
        QStringLiteral("  select id, zt, dqbz, tjrid into v_spid, v_current, v_xh, v_tjrid from htsp where htid = "
                       "v_htid for update;\n"
                       "  if v_spid is null or v_current <> '%1' then %2; end if;\n"
                       "  if v_tjrid <> v_me then %3; end if;\n"
                       "  v_dz := '%4'; v_bzmc := (%5);\n%6%7")
            .arg(u8(InApproval), raise(NotInApprovalText, "55000"), raise(NotSubmitterText, "42501"), u8(Withdrawn),
                 inFunction(QLatin1String(FlowNameSql)), recordAction(), moveTo(Draft, QStringLiteral("0")));
    return function("pact_approval_withdraw", "p_htid bigint, p_comment text",
                    QStringLiteral("  v_htid := p_htid; v_yj := coalesce(p_comment, '');\n"), body);
}

// A contract in approval keeps its fields; on PostgreSQL only the transitions move a contract into,
// out of or through approval.
QStringList postgresGuard()
{
    // Inside the transition functions current_user is the owner while session_user stays the
    // login; where the two are equal, the update came directly from a session. Such an update may
    // not set either of these states nor take a contract out of approval. The trigger function is
    // deliberately not "security definer", as current_user would then be the owner at all times.
    const QString states = QStringLiteral("'%1', '%2'").arg(u8(InApproval), u8(Approved));
    return {
        QStringLiteral("create or replace function pact_approval_guard() returns trigger language plpgsql as "
                       "$body$\nbegin\n"
                       "  if tg_op = 'UPDATE' and old.spzt = '%1' and new.spzt = '%1' then %2; end if;\n"
                       "  if current_user = session_user and (coalesce(new.spzt, '') in (%3) or (tg_op = 'UPDATE' "
                       "and old.spzt = '%1')) and (tg_op = 'INSERT' or new.spzt is distinct from old.spzt) then\n"
                       "    %4;\n"
                       "  end if;\n"
                       "  return new;\nend\n$body$")
            .arg(u8(InApproval), raise(LockedText, "55000"), states, raise(NoOperatorText, "42501")),
        QStringLiteral("drop trigger if exists pact_approval_lock on pactinfo"),
        QStringLiteral("drop trigger if exists pact_approval_start on pactinfo"),
        // the conditions first, so that an ordinary save runs no function
        QStringLiteral("create trigger pact_approval_lock before update on pactinfo for each row when "
                       "(old.spzt = '%1' or old.spzt is distinct from new.spzt) execute function "
                       "pact_approval_guard()")
            .arg(u8(InApproval)),
        QStringLiteral("create trigger pact_approval_start before insert on pactinfo for each row when "
                       "(new.spzt in (%1)) execute function pact_approval_guard()")
            .arg(states),
        submitFunction(),
        decideFunction(),
        withdrawFunction(),
    };
}

QStringList sqliteGuard()
{
    // Only updates that leave the state "in approval" unchanged are stopped. The transitions get
    // through because they change the state in the same update.
    return {QStringLiteral("drop trigger if exists pact_approval_lock"),
            QStringLiteral("create trigger pact_approval_lock before update on pactinfo when old.spzt='%1' and "
                           "new.spzt='%1' begin select raise(abort, '%2'); end")
                .arg(u8(InApproval), u8(LockedText))};
}

// The argument types must match those in the create statements above: PostgreSQL identifies a
// function by name and types, and both the grants and the removal look them up by this text.
const char *const Functions[] = {"pact_approval_submit(bigint, text)",
                                 "pact_approval_decide(bigint, integer, integer, text, text)",
                                 "pact_approval_withdraw(bigint, text)"};

bool onPostgres(Database &db)
{
    return db.dialect().engine() == Engine::PostgreSQL;
}

// PostgreSQL's refusal as the operator reads it: the message without the driver's frame.
[[noreturn]] void rethrowPlain(const DbError &error)
{
    // Takes the rest of the line after "ERROR:" and cuts a five-character code in brackets from
    // its end, so "ERROR:  该合同不在审批中！ (55000)" becomes the sentence alone. An error without that
    // mark, which need not come from the server, is thrown on unchanged.
    static const QRegularExpression message(QStringLiteral("ERROR:\\s*([^\\n]*)"));
    const QRegularExpressionMatch m = message.match(error.text());
    if (!m.hasMatch())
        throw error;
    QString text = m.captured(1).trimmed();
    static const QRegularExpression code(QStringLiteral("\\s*\\([0-9A-Z]{5}\\)$"));
    text.remove(code);
    throw DbError(error.kind(), text);
}

QString callFunction(Database &db, const QString &sql, const QVariantList &values)
{
    try {
        return db.scalar(sql, values).toString();  // one statement: one transaction
    } catch (const DbError &e) {
        rethrowPlain(e);
    }
}

// An SQL expression to be placed in a statement, not a value to bind; the database itself works
// out who is asking.
QString callerId(Database &db)
{
    return onPostgres(db) ? QStringLiteral("pact_operator_id()")
                          : QStringLiteral("(select id from operator where czy=pact_operator())");
}

// A time may arrive as a QDateTime or as text; both end up in the form that identify() writes.
QString timeText(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                  : value.toString();
}

// A step is pending for the caller while it is the current one, is undecided and he has not acted
// on it; a countersigner who has agreed no longer sees it. The text holds one "?" for the state,
// which each caller must bind.
QString pendingFrom(Database &db)
{
    return QStringLiteral(" from htsp h join htspbz b on b.spid=h.id and b.xh=h.dqbz join htspry r on r.spid=h.id and "
                          "r.xh=h.dqbz join pactinfo c on c.id=h.htid where h.zt=? and b.jg='' and r.dz='' and "
                          "r.czyid=") +
        callerId(db);
}

}  // namespace

void install(Database &owner)
{
    const QStringList statements = onPostgres(owner) ? postgresGuard() : sqliteGuard();
    for (const QString &statement : statements)
        owner.exec(statement);
    // PostgreSQL lets everyone execute a newly created function, so the grants have to follow the
    // creation.
    grantToOperators(owner);
}

void uninstall(Database &owner)
{
    if (!onPostgres(owner)) {
        owner.exec(QStringLiteral("drop trigger if exists pact_approval_lock"));
        return;
    }
    // The triggers go first, since PostgreSQL will not drop a function that a trigger still uses.
    // The approval tables and their rows are left alone.
    owner.exec(QStringLiteral("drop trigger if exists pact_approval_lock on pactinfo"));
    owner.exec(QStringLiteral("drop trigger if exists pact_approval_start on pactinfo"));
    owner.exec(QStringLiteral("drop function if exists pact_approval_guard()"));
    for (const char *f : Functions)
        owner.exec(QStringLiteral("drop function if exists %1").arg(QLatin1String(f)));
}

void grantToOperators(Database &owner)
{
    if (!onPostgres(owner))
        return;
    const QString group = owner.quotedIdentifier(identity::operatorsGroup(owner.settings().database));
    for (const char *f : Functions) {
        if (!owner.scalar(QStringLiteral("select to_regprocedure(?) is not null"), {QLatin1String(f)}).toBool())
            continue;  // a database before approvals
        // The general right is taken away before the operators' group receives its own, so running
        // this again ends in the same rights.
        owner.exec(QStringLiteral("revoke all on function %1 from public").arg(QLatin1String(f)));
        owner.exec(QStringLiteral("grant execute on function %1 to %2").arg(QLatin1String(f), group));
    }
}

// Tells which flow a submission would take now, without changing anything. Gives 0 when none fits
// and also when the contract does not exist.
qint64 chooseFlow(Database &db, qint64 contractId)
{
    Run run(db);
    run.values.insert(QStringLiteral("htid"), contractId);
    return run.scalar(chooseSql()).toLongLong();
}

QString submit(Database &db, qint64 contractId)
{
    if (!onPostgres(db))
        return submitOnSqlite(db, contractId);
    // The number is proposed before the call, because the function cannot work one out itself. It
    // goes unused unless this submission completes the approval at once.
    return callFunction(db, QStringLiteral("select pact_approval_submit(?, ?)"), {contractId, proposedNumber(db)});
}

QString decide(Database &db, qint64 contractId, int step, bool agree, const QString &comment)
{
    if (!onPostgres(db))
        return decideOnSqlite(db, contractId, step, agree, comment);
    return callFunction(db, QStringLiteral("select pact_approval_decide(?, ?, ?, ?, ?)"),
                        {contractId, step, agree, comment, proposedNumber(db)});
}

QString withdraw(Database &db, qint64 contractId, const QString &comment)
{
    if (!onPostgres(db))
        return withdrawOnSqlite(db, contractId, comment);
    return callFunction(db, QStringLiteral("select pact_approval_withdraw(?, ?)"), {contractId, comment});
}

BoundQuery pendingList(Database &db)
{
    return {QStringLiteral("select c.id as htid, c.htbh, c.htmc, c.htje, b.xh, b.bzmc, h.tjr, h.tjsj") +
                pendingFrom(db) + QStringLiteral(" order by h.tjsj, c.id"),
            {u8(InApproval)}};
}

std::vector<Pending> pending(Database &db)
{
    std::vector<Pending> all;
    const BoundQuery list = pendingList(db);
    QSqlQuery rows = db.exec(list.sql, list.values);
    // The indexes follow the column order of pendingList(); column 3, the amount, is passed over.
    // A change to that select has to be made here too.
    while (rows.next())
        all.push_back({rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toString(),
                       rows.value(4).toInt(), rows.value(5).toString(), rows.value(6).toString(),
                       timeText(rows.value(7))});
    return all;
}

qint64 pendingCount(Database &db)
{
    // Shares its conditions with pendingList(), so the count and the list cannot drift apart.
    return db.count(QStringLiteral("select count(*)") + pendingFrom(db), {u8(InApproval)});
}

BoundQuery sheet(Database &db, const QString &contractNumber)
{
    // PostgreSQL's timestamp is turned into text so that the sheet shows the same form on both
    // engines.
    const QString time =
        onPostgres(db) ? QStringLiteral("to_char(j.czsj, 'YYYY-MM-DD HH24:MI:SS')") : QStringLiteral("j.czsj");
    // Finds the contract by its present number but its log by id, so actions recorded before
    // approval gave it a new number still appear.
    return {QStringLiteral("select j.xh, j.bzmc, j.czy, j.dz, j.yj, %1 as czsj from htspjl j join pactinfo c on "
                           "c.id=j.htid where c.htbh=? order by j.id")
                .arg(time),
            {contractNumber}};
}

std::vector<Action> actions(Database &db, qint64 contractId)
{
    std::vector<Action> all;
    // Ordered by id, the order of logging, since actions of one second would tie on the time.
    // Entries from earlier submissions are included, because a new submission does not delete the
    // log.
    QSqlQuery rows = db.exec(QStringLiteral("select xh, bzmc, czy, dz, yj, czsj from htspjl where htid=? order by id"),
                             {contractId});
    while (rows.next())
        all.push_back({rows.value(0).toInt(), rows.value(1).toString(), rows.value(2).toString(),
                       rows.value(3).toString(), rows.value(4).toString(), timeText(rows.value(5))});
    return all;
}

}  // namespace approval
