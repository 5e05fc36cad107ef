/*
 * Generates and stores the instalment plans of contracts and works out from the payment records
 * how far each instalment is settled. listQuery builds a single statement that matches payments to
 * instalments and derives the paid and outstanding amounts and the status; list reads its rows
 * into structs, and instalmentsOf narrows that to one contract. planOf and save deal with the
 * stored rows of htfkjh alone and know nothing of payments. The day is handed in by the caller, so
 * the same records can give another status on another day.
 */
#include "common/db/paymentplan.h"

#include "common/db/condition.h"
#include "common/db/contractterms.h"
#include "common/db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace paymentplan {
namespace {

// Year first and fixed widths, so the SQL can compare and sort due dates as plain text. An invalid
// QDate becomes an empty text and an empty text an invalid QDate, which is how an instalment
// without a due date is stored and read.
const char *const DateFormat = "yyyy-MM-dd";
// Money units in one cent; generate uses it to round down to whole cents.
constexpr qint64 Cent = Money::Scale / 100;

QString dateText(const QDate &date)
{
    return date.toString(QLatin1String(DateFormat));
}

QDate dateOf(const QString &text)
{
    return QDate::fromString(text, QLatin1String(DateFormat));
}

// A text of the program's own, as an SQL literal (none holds a quote).
QString literal(const QString &text)
{
    return u'\'' + text + u'\'';
}

// The contracts a list covers, as a condition on a column holding their numbers.
struct Scope
{
    QString condition;  // "%1" stands for the column
    QVariantList values;
};

QString on(const Scope &scope, const QString &column)
{
    // Replaces in a copy, since the same scope is used for several columns. All "%1" marks must be
    // gone before the text goes into the larger statement, which numbers its own arguments.
    return QString(scope.condition).replace(QLatin1String("%1"), column);
}

// Limits which contracts are read, not which instalments are shown. It must let through whole
// contracts, because a payment can settle any instalment of its contract and matching against part
// of a plan would give wrong amounts. listQuery tests the single instalments afterwards.
Scope scopeOf(const Dialect &dialect, const Selection &s, const QDate &today)
{
    // A contract number settles the scope alone: partner and salesperson are then not looked at,
    // while the due date criteria still apply in listQuery.
    if (!s.contract.isEmpty())
        return {QStringLiteral("%1=?"), {s.contract}};
    QStringList parts;
    QVariantList values;
    Condition contracts(dialect);
    if (!s.partner.trimmed().isEmpty()) {
        contracts.addFixed(
            QStringLiteral("(%1 or %2)")
                .arg(dialect.likeCondition(QStringLiteral("htjf")), dialect.likeCondition(QStringLiteral("htyf"))));
        const QString pattern = Dialect::containsPattern(s.partner.trimmed());
        // One value for each of the two like placeholders. They go in ahead of contracts.values()
        // because the partner condition was added before the salesperson's.
        values << pattern << pattern;
    }
    contracts.addText(QStringLiteral("ywy"), s.salesperson, false);
    values += contracts.values();
    if (!contracts.isEmpty())
        parts << QStringLiteral("%1 in (select htbh from pactinfo") + contracts.where() + u')';
    // only contracts with an instalment that may qualify need matching
    if (s.overdueOnly) {
        parts << QStringLiteral("%1 in (select htbh from htfkjh where dqrq<>'' and dqrq<?)");
        values << dateText(today);
    }
    if (s.dueWithinDays >= 0) {
        parts << QStringLiteral("%1 in (select htbh from htfkjh where dqrq between ? and ?)");
        values << dateText(today) << dateText(today.addDays(s.dueWithinDays));
    }
    // With no criterion, "1=1" keeps the statement valid where the scope follows "where" or "and".
    return {parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QStringLiteral(" and ")), values};
}

// The text of the status in `column`; a settled instalment's speaks of the contract's type.
QString statusCase(const QString &column, const QString &typeColumn)
{
    // Three statuses have a fixed text; settled falls to the else branch, where a second case
    // looks at the contract's type. The wording is taken from statusText, so the SQL and the
    // program cannot drift apart.
    QString sql = QStringLiteral("case %1").arg(column);
    for (const Status status : {Status::NotDue, Status::Partial, Status::Overdue})
        sql += QStringLiteral(" when %1 then %2").arg(int(status)).arg(literal(statusText(status, {})));
    sql += QStringLiteral(" else case %1").arg(typeColumn);
    for (const QString &type : {QStringLiteral("收款"), QStringLiteral("付款")})
        sql += QStringLiteral(" when %1 then %2").arg(literal(type), literal(statusText(Status::Settled, type)));
    return sql + QStringLiteral(" else %1 end end").arg(literal(statusText(Status::Settled, {})));
}

}  // namespace

QList<Instalment> generate(Money total, int count, const QDate &firstDue, Interval interval)
{
    // A total of zero is accepted and gives instalments of zero.
    if (count < 1 || !firstDue.isValid() || total < Money())
        return {};
    // The first division rounds down to a unit, the second to a whole cent. 100.00 in 3
    // instalments gives 33.33 each, and the last one gets 100.00 - 66.66 = 33.34.
    const qint64 each = total.units() / count / Cent * Cent;
    const contractterms::Period step{interval == Interval::Monthly ? 1 : 3, contractterms::Unit::Month};
    QList<Instalment> plan;
    for (int i = 0; i < count; ++i) {
        Instalment instalment;
        instalment.number = i + 1;
        // Counted from the first date each time, not from the previous one: otherwise a due date
        // cut to 28 February would stay on the 28th in March.
        instalment.due = contractterms::shifted(firstDue, step, i);
        // The last instalment is what the others leave, so the plan adds up to the total exactly.
        instalment.amount = i + 1 < count ? Money::fromUnits(each) : total - Money::fromUnits(each * (count - 1));
        plan << instalment;
    }
    return plan;
}

Money sumOf(const QList<Instalment> &plan)
{
    Money sum;
    for (const Instalment &instalment : plan)
        sum += instalment.amount;
    return sum;
}

Money excessOver(const QList<Instalment> &plan, Money contractAmount)
{
    const Money sum = sumOf(plan);
    return sum > contractAmount ? sum - contractAmount : Money();
}

QString excessMessage(Money excess)
{
    return QStringLiteral("付款计划合计超出合同金额 %1 元").arg(excess.toPlain());
}

QString statusText(Status status, const QString &paymentType)
{
    switch (status) {
    case Status::NotDue:
        return QStringLiteral("未到期");
    case Status::Partial:
        return QStringLiteral("部分");
    case Status::Overdue:
        return QStringLiteral("逾期");
    // The one status whose text depends on the contract's type, so it is left to the tests below.
    // An empty type, as statusCase passes for its last branch, gets the combined text.
    case Status::Settled:
        break;
    }
    if (paymentType == u"收款")
        return QStringLiteral("已收");
    if (paymentType == u"付款")
        return QStringLiteral("已付");
    return QStringLiteral("已收(已付)");
}

BoundQuery listQuery(const Dialect &dialect, const Selection &selection, const QDate &today)
{
    return listQuery(selection, today, Condition(dialect));
}

// Takes the filter by value because the status criteria are added to it. Example: three
// instalments of 100, a payment of 50 naming the third and one of 120 naming none. zj is 0, 0, 50
// and pool is 170 - 50 = 120; before_rest is 0, 100, 200. The first takes 100, the second the
// remaining 20, the third nothing beyond its 50. The status tests settled first and overdue before
// partial, so a partly paid instalment past its date counts as overdue.
BoundQuery listQuery(const Selection &selection, const QDate &today, Condition filter)
{
    const Dialect &dialect = filter.dialect();
    const Scope scope = scopeOf(dialect, selection, today);
    // chosen: what payments meant for an instalment of their own contract; direct (zj): what each
    // instalment takes of that; pool: every other amount of the contract, which fills the
    // instalments oldest due first, each after those before it (before) took their rest
    const QString sql =
        QStringLiteral(
            "with chosen as (select jhid, htbh, sum(sjje) as je from sfkjl where jhid>0 and %1 group by jhid, htbh), "
            "paid as (select htbh, sum(sjje) as je from sfkjl where %1 group by htbh), "
            "direct as (select h.*, case when c.je is null then 0 when c.je<h.je then c.je else h.je end as zj "
            "from htfkjh h left join chosen c on c.jhid=h.id and c.htbh=h.htbh where %2), "
            "ranked as (select d.*, sum(d.je-d.zj) over (partition by d.htbh order by "
            "case when d.dqrq='' then 1 else 0 end, d.dqrq, d.qc, d.id rows between unbounded preceding and current "
            "row)-(d.je-d.zj) as before_rest, "
            "coalesce(pd.je, 0)-sum(d.zj) over (partition by d.htbh) as pool "
            "from direct d left join paid pd on pd.htbh=d.htbh), "
            "matched as (select r.*, r.zj+case when r.pool-r.before_rest<=0 then 0 "
            "when r.pool-r.before_rest>=r.je-r.zj then r.je-r.zj else r.pool-r.before_rest end as sfje from ranked r), "
            "listed as (select m.id, m.htbh, m.qc, m.dqrq, m.je, m.yt, m.bz, m.lrr, m.lrrq, m.xgr, m.xgrq, m.sfje, "
            "m.je-m.sfje as wsje, case when m.sfje>=m.je then %3 when m.dqrq<>'' and m.dqrq<? then %4 "
            "when m.sfje>0 then %5 else %6 end as zt, "
            "p.htmc, p.sfklx, p.htjf, p.htyf, p.ywy, p.htje from matched m join pactinfo p on p.htbh=m.htbh) "
            "select l.*, %7 as ztmc from listed l join pactinfo on pactinfo.htbh=l.htbh join htfkjh on htfkjh.id=l.id")
            .arg(on(scope, QStringLiteral("htbh")), on(scope, QStringLiteral("h.htbh")))
            .arg(int(Status::Settled))
            .arg(int(Status::Overdue))
            .arg(int(Status::Partial))
            .arg(int(Status::NotDue))
            .arg(statusCase(QStringLiteral("l.zt"), QStringLiteral("l.sfklx")));
    // Values are bound by position: the scope stands three times in the statement (chosen, paid,
    // direct), then comes today for the overdue test, then the filter. Moving a part of the SQL
    // means moving its values too.
    QVariantList values = scope.values + scope.values + scope.values;
    values << dateText(today);
    // The scope let in whole contracts with some past due date; now that the status is known,
    // their settled and not yet due instalments are dropped.
    if (selection.overdueOnly)
        filter.addEqual(QStringLiteral("l.zt"), int(Status::Overdue));
    if (selection.dueWithinDays >= 0) {
        // Naming the other three statuses leaves out the settled ones.
        filter.addAnyOf(QStringLiteral("l.zt"), {int(Status::NotDue), int(Status::Partial), int(Status::Overdue)});
        filter.addDateRange(QStringLiteral("l.dqrq"), today, today.addDays(selection.dueWithinDays));
    }
    // The same order within a contract as the window in ranked uses, undated instalments last, so
    // the rows appear in the order the pool fills them. Change both together.
    return {sql + filter.where() +
                QStringLiteral(" order by l.htbh, case when l.dqrq='' then 1 else 0 end, l.dqrq, l.qc, l.id"),
            values + filter.values()};
}

QList<Listed> list(Database &db, const Selection &selection, const QDate &today)
{
    const BoundQuery query = listQuery(db.dialect(), selection, today);
    QSqlQuery rows = db.exec(query.sql, query.values);
    const QSqlRecord r = rows.record();
    // Columns are looked up by name once, before the loop, so their order in the statement is free
    // but their names are not.
    const int id = r.indexOf(QStringLiteral("id")), htbh = r.indexOf(QStringLiteral("htbh")),
              qc = r.indexOf(QStringLiteral("qc")), dqrq = r.indexOf(QStringLiteral("dqrq")),
              je = r.indexOf(QStringLiteral("je")), yt = r.indexOf(QStringLiteral("yt")),
              bz = r.indexOf(QStringLiteral("bz")), sfje = r.indexOf(QStringLiteral("sfje")),
              wsje = r.indexOf(QStringLiteral("wsje")), zt = r.indexOf(QStringLiteral("zt")),
              ztmc = r.indexOf(QStringLiteral("ztmc")), htmc = r.indexOf(QStringLiteral("htmc")),
              sfklx = r.indexOf(QStringLiteral("sfklx")), htjf = r.indexOf(QStringLiteral("htjf")),
              htyf = r.indexOf(QStringLiteral("htyf")), ywy = r.indexOf(QStringLiteral("ywy"));
    const Dialect &dialect = db.dialect();
    QList<Listed> listed;
    while (rows.next()) {
        Listed l;
        l.contract = rows.value(htbh).toString();
        l.contractName = rows.value(htmc).toString();
        l.paymentType = rows.value(sfklx).toString();
        l.partyA = rows.value(htjf).toString();
        l.partyB = rows.value(htyf).toString();
        l.salesperson = rows.value(ywy).toString();
        // Refers into `l`, so it must be filled before `l` is appended.
        Instalment &i = l.state.instalment;
        i.id = rows.value(id).toLongLong();
        i.number = rows.value(qc).toInt();
        i.due = dateOf(rows.value(dqrq).toString());
        // An amount that cannot be read as money counts as zero here.
        i.amount = dialect.moneyOf(rows.value(je)).value_or(Money());
        i.purpose = rows.value(yt).toString();
        i.remark = rows.value(bz).toString();
        l.state.paid = dialect.moneyOf(rows.value(sfje)).value_or(Money());
        l.state.outstanding = dialect.moneyOf(rows.value(wsje)).value_or(Money());
        // The number was written into the statement from this same enum, so the cast gives the
        // status back.
        l.state.status = Status(rows.value(zt).toInt());
        l.state.statusText = rows.value(ztmc).toString();
        listed << l;
    }
    return listed;
}

QList<InstalmentState> instalmentsOf(Database &db, const QString &contract, const QDate &today)
{
    // The other criteria keep their defaults, so settled instalments are included.
    Selection one;
    one.contract = contract;
    QList<InstalmentState> states;
    for (const Listed &l : list(db, one, today))
        states << l.state;
    return states;
}

QList<Instalment> planOf(Database &db, const QString &contract)
{
    // Ordered by instalment number, which can differ from the due date order of listQuery.
    QSqlQuery rows =
        db.exec(QStringLiteral("select id, qc, dqrq, je, yt, bz from htfkjh where htbh=? order by qc, id"), {contract});
    QList<Instalment> plan;
    while (rows.next()) {
        // Filled by position: the select's columns must stay in the order of Instalment's fields.
        plan << Instalment{rows.value(0).toLongLong(),       rows.value(1).toInt(),
                           dateOf(rows.value(2).toString()), db.dialect().moneyOf(rows.value(3)).value_or(Money()),
                           rows.value(4).toString(),         rows.value(5).toString()};
    }
    return plan;
}

void save(Database &db, const QString &contract, const QList<Instalment> &plan, const Stamp &stamp)
{
    Transaction tx(db);
    // Read inside the transaction, as the state that decides below what is deleted, inserted or
    // updated.
    const QList<Instalment> before = planOf(db, contract);
    const auto storedAs = [](const QList<Instalment> &in, qint64 id) {
        return std::find_if(in.cbegin(), in.cend(), [id](const Instalment &i) { return i.id == id; });
    };
    for (const Instalment &old : before) {
        // Matched by id, not by number, because numbers shift when the plan is edited.
        if (storedAs(plan, old.id) == plan.cend())
            db.exec(QStringLiteral("delete from htfkjh where id=?"), {old.id});
    }
    for (int place = 0; place < plan.size(); ++place) {
        Instalment i = plan[place];
        // Numbered before the comparison, so an instalment that only moved counts as changed:
        // dropping the first of three turns numbers 2 and 3 into 1 and 2, and both rows are
        // updated and stamped.
        i.number = place + 1;
        const QVariantList fields{i.number, dateText(i.due), QVariant::fromValue(i.amount), i.purpose, i.remark};
        const auto old = storedAs(before, i.id);
        // Covers new instalments with id 0 and also an id this contract no longer has stored. The
        // ids given by the database are not handed back; planOf reads them.
        if (old == before.cend()) {
            db.exec(QStringLiteral("insert into htfkjh (htbh, qc, dqrq, je, yt, bz, lrr, lrrq) "
                                   "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    QVariantList{contract} + fields + QVariantList{stamp.operatorName, dateText(stamp.day)});
        } else if (!(*old == i)) {
            // Reached when a field differs, so an untouched instalment keeps its earlier xgr and
            // xgrq. The entry stamps lrr and lrrq are left alone.
            db.exec(QStringLiteral("update htfkjh set qc=?, dqrq=?, je=?, yt=?, bz=?, xgr=?, xgrq=? where id=?"),
                    fields + QVariantList{stamp.operatorName, dateText(stamp.day), i.id});
        }
    }
    tx.commit();
}

void dropOrphans(Database &db)
{
    // Goes by the contract's absence from pactinfo, so it finds a plan once the contract's own row
    // is deleted, not before.
    db.exec(
        QStringLiteral("delete from htfkjh where not exists (select 1 from pactinfo where pactinfo.htbh=htfkjh.htbh)"));
}

}  // namespace paymentplan
