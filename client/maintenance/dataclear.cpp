/*
 * Lists the kinds of data that can be deleted and deletes the chosen ones in one write
 * transaction. The table in kinds() supplies the window's texts and also fixes the order of
 * deletion; statement() turns one entry and its days into a delete, and clear() sorts, runs and
 * commits them. A Choice must point into that table, because its place in the order is worked out
 * from the pointer.
 */
#include "client/maintenance/dataclear.h"

#include "common/db/boundquery.h"
#include "common/db/condition.h"
#include "common/db/contractfiles.h"
#include "common/db/contracthistory.h"
#include "common/db/database.h"
#include "common/db/duereminders.h"
#include "common/db/paymentplan.h"
#include "common/db/recordkinds.h"

#include <algorithm>

namespace dataclear {
namespace {

// A kind of record, by the days of its own date.
Kind records(RecordKind kind, const char *box, const char *caption, const char *pickers)
{
    // Table and date column come from the shared definition of the record kind, so they are not
    // repeated in the table below.
    const RecordKindDef &def = recordkinds::of(kind);
    return {box, caption, pickers, def.table, def.dateColumn, nullptr};
}

}  // namespace

// The vector is built at the first call and stays unchanged, so pointers to its entries remain
// valid for the life of the program.
const std::vector<Kind> &kinds()
{
    // The three trees keep their root (pid -1): the tree windows need it.
    static const std::vector<Kind> all = {
        records(RecordKind::Payment, "Chkhtsfk", "清除合同收付款数据", "Chksfk_DT"),
        records(RecordKind::Execution, "Chkhtzx", "清除合同执行数据", "Chkhtzx_DT"),
        records(RecordKind::Change, "Chkhtbg", "清除合同变更数据", "Chkhtbg_DT"),
        records(RecordKind::Breach, "Chkhtwy", "清除合同违约数据     ", "Chkhtwy_DT"),
        records(RecordKind::Claim, "Chkhtsp", "清除合同索赔数据", "Chkhtsp_DT"),
        {"Chktongzhi", "清除通知数据 ", "Chktongzhi_DT", "tongzhi", "kstx_date", nullptr},
        {"Chkhtinfo", "清除合同数据", "Chkhtinfo_DT", "pactinfo", "htqdrq", nullptr},
        {"Chkwldwzl", "清除往来单位数据", nullptr, "wldwzl", nullptr, nullptr},
        {"Chkwldwfl", "清除往来单位分类", nullptr, "dwfl", nullptr, "pid>=0"},
        {"Chkhtfl", "清除合同分类", nullptr, "htfl", nullptr, "pid>=0"},
        {"Chkssxm", "清除所属项目数据", nullptr, "xmgl", nullptr, "pid>=0"},
        {"Chkzrbm", "清除责任部门数据", nullptr, "departset", nullptr, nullptr},
        {"Chkzrr", "清除责任人数据", nullptr, "zrrset", nullptr, nullptr},
        {"Chkywy", "清除业务员数据", nullptr, "ywyset", nullptr, nullptr},
    };
    return all;
}

namespace {

BoundQuery statement(const Dialect &dialect, const Choice &choice)
{
    const Kind &kind = *choice.kind;
    Condition condition(dialect);
    // The conditions add up. A kind with neither a date column nor a fixed condition, such as
    // ywyset, loses all its rows.
    if (kind.dateColumn)
        condition.addDateRange(QLatin1String(kind.dateColumn), choice.from, choice.to);
    if (kind.fixed)
        condition.addFixed(QLatin1String(kind.fixed));
    return {QStringLiteral("delete from ") + QLatin1String(kind.table) + condition.where(), condition.values()};
}

}  // namespace

void clear(Database &db, std::vector<Choice> chosen, const std::function<void(int)> &done)
{
    const Kind *first = kinds().data();
    // The distance from the first entry is the index in kinds(): payments are 0 and pactinfo is 6,
    // so payments go first however they were chosen. `chosen` is a copy, so the caller's list
    // keeps its order.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [first](const Choice &a, const Choice &b) { return a.kind - first < b.kind - first; });
    Transaction transaction(db, Transaction::Kind::Write);
    int gone = 0;
    bool contractsCleared = false;
    for (const Choice &choice : chosen) {
        const BoundQuery query = statement(db.dialect(), choice);
        db.exec(query.sql, query.values);
        // Compares the text of the table name, not the pointer, and stays true once set.
        contractsCleared |= QLatin1String(choice.kind->table) == QLatin1String("pactinfo");
        // Reports 1, 2, 3 and so on while the transaction is still open, so a reported kind can
        // still come back if a later step fails.
        if (done)
            done(++gone);
    }
    // Runs after all the deletes, when the contracts that remain are settled, and before the
    // commit, so a failure here brings the contracts back too.
    if (contractsCleared) {  // their files, plans, reminders dealt with and history go with them
        contractfiles::dropOrphans(db);
        paymentplan::dropOrphans(db);
        duereminders::dropOrphans(db);
        contracthistory::forgetDeleted(db);
    }
    // An exception from any step above skips this line, and the transaction is undone.
    transaction.commit();
}

}  // namespace dataclear
