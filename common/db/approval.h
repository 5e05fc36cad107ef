#pragma once
#include "common/db/boundquery.h"

#include <QString>

#include <vector>

class Database;

// A contract's way through an approval flow. A flow (splc) is chosen by its conditions, its first
// match by priority; its steps (spbz) whose own conditions match are copied to the contract at
// submission (htspbz, with their approvers resolved to operators in htspry), so that a flow
// changed later leaves contracts already in it alone. A countersign step (hq) waits for every
// approver, another for the first. Each transition is one transaction on the contract's approval
// row; the caller is the connection's operator. On PostgreSQL the transitions are functions run as
// the owner that take the caller from the login the database checked, and operators cannot write
// the approval tables themselves. Every action is logged (htspjl) and kept in the history (htls).
namespace approval {

// pactinfo.spzt; empty: the contract needs no approval.
inline constexpr const char *Draft = "草稿";
inline constexpr const char *InApproval = "审批中";
// What refuses a change of a contract in approval, in the program and in the database.
inline constexpr const char *LockedText = "合同正在审批中，不能修改，请先撤回！";
inline constexpr const char *Rejected = "已驳回";
inline constexpr const char *Approved = "已批准";
// htspjl.dz
inline constexpr const char *Submitted = "提交";
inline constexpr const char *Agreed = "同意";
inline constexpr const char *Refused = "驳回";
inline constexpr const char *Withdrawn = "撤回";
// htls.czlx of the actions
inline constexpr const char *HistoryKind = "审批";

// The triggers that keep a contract in approval unchanged, and on PostgreSQL the transition
// functions and their rights. The owner's connection, in its transaction. Throws DbError.
void install(Database &owner);
// Drops the triggers and functions, as a database from before approvals has none. Throws DbError.
void uninstall(Database &owner);
// PostgreSQL: the operators' group may call the transitions (again after a restore or a copy of
// the database, whose roles are its own). Nothing on a database without them. Throws DbError.
void grantToOperators(Database &owner);

// The id of the flow the contract takes now, 0 for none.
qint64 chooseFlow(Database &db, qint64 contractId);

// Each returns the contract's approval state afterwards (pactinfo.spzt) and throws DbError with
// the reason when the transition is refused.
// Submits a draft, a rejected or withdrawn contract, or one without approval: to its flow's first
// step; straight to 已批准 when all steps are skipped; to no approval (empty) without a flow.
QString submit(Database &db, qint64 contractId);
// The caller's decision on step `step` (from 1) with a comment. A decided step is refused with
// "该步骤已由 X 审批"; the last approval gives the contract the flow's status and, when the flow
// numbers at approval, the next automatic number.
QString decide(Database &db, qint64 contractId, int step, bool agree, const QString &comment);
// The submitter takes the contract back to 草稿.
QString withdraw(Database &db, qint64 contractId, const QString &comment);

// A contract waiting for the caller's decision.
struct Pending
{
    qint64 contractId = 0;
    QString number, name;
    int step = 0;
    QString stepName, submitter, submitted;
};
std::vector<Pending> pending(Database &db);
// The same as a list's query: htid, htbh, htmc, htje, xh, bzmc, tjr, tjsj.
BoundQuery pendingList(Database &db);
qint64 pendingCount(Database &db);

// One action on a contract, oldest first: the approval sheet.
struct Action
{
    int step = 0;
    QString stepName, operatorName, action, comment, time;
};
std::vector<Action> actions(Database &db, qint64 contractId);
// The same as a report's query by the contract's number: xh, bzmc, czy, dz, yj, czsj (as text).
BoundQuery sheet(Database &db, const QString &contractNumber);

}  // namespace approval
