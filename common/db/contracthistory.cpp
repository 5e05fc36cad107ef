#include "common/db/contracthistory.h"

#include "common/db/contractcolumns.h"
#include "common/db/database.h"
#include "common/db/schema.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace contracthistory {
namespace {

// What the rows' czlx says.
const char *const Added = "新增";
const char *const Changed = "修改";
const char *const Deleted = "删除";

// The record of who changed a contract already has its own columns in every history row.
bool tracked(const ColumnDef &column, int version)
{
    return column.since <= version && column.kind != ColumnKind::Identity && column.name != QLatin1String("xgr") &&
        column.name != QLatin1String("htxgrq");
}

// Makes an SQL literal, doubling the quotes inside: it's becomes 'it''s'. Trigger bodies cannot
// take bound values, so the text is written in.
QString quoted(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

// A value as the register shows it: money with two decimals rounded half away from zero, the
// bits as 是 or 否, counts and text as they are.
QString shown(Engine engine, ColumnKind kind, const QString &value)
{
    switch (kind) {
    case ColumnKind::Money:
        if (engine == Engine::PostgreSQL)
            return QStringLiteral("round(coalesce(%1,0),2)::text").arg(value);
        // SQLite keeps ten-thousandths in an integer: whole cents first, then the two digits
        // (|| binds tighter than / there)
        return QStringLiteral("(case when coalesce(%1,0)<=-50 then '-' else '' end || ((abs(coalesce(%1,0))+50)/10000) "
                              "|| '.' || substr('0' || (((abs(coalesce(%1,0))+50)/100)%100), -2))")
            .arg(value);
    case ColumnKind::Bit:
        return QStringLiteral("(case when %1=1 then '是' else '否' end)").arg(value);
    case ColumnKind::Integer:
        return engine == Engine::PostgreSQL ? QStringLiteral("coalesce(%1::text,'')").arg(value)
                                            : QStringLiteral("coalesce(%1,'')").arg(value);
    default:
        return QStringLiteral("coalesce(%1,'')").arg(value);
    }
}

// What tells a change: money by its exact amount, the rest as shown.
QString compared(Engine engine, ColumnKind kind, const QString &value)
{
    // A change from 1.2345 to 1.2340 counts although both show as 1.23. coalesce makes a null
    // amount equal to 0 and keeps <> from giving null.
    return kind == ColumnKind::Money ? QStringLiteral("coalesce(%1,0)").arg(value) : shown(engine, kind, value);
}

// SQLite's rows, one per tracked column: field, caption, whether it changed, the value before and after.
const char *const RowNames[] = {"zd", "zdmc", "changed", "jz", "xz"};

std::vector<QStringList> changeRows(int version)
{
    const Engine engine = Engine::SQLite;
    std::vector<QStringList> rows;
    for (const ColumnDef &c : schema::table(QStringLiteral("pactinfo"))->columns) {
        if (!tracked(c, version))
            continue;
        const QString before = QStringLiteral("old.") + c.name, after = QStringLiteral("new.") + c.name;
        rows.push_back({quoted(c.name), quoted(contractFieldTitle(c.name)),
                        compared(engine, c.kind, before) + QStringLiteral("<>") + compared(engine, c.kind, after),
                        shown(engine, c.kind, before), shown(engine, c.kind, after)});
    }
    return rows;
}

// The rows as a table, SQLite naming the columns in its first select.
QString changeTable(int version)
{
    std::vector<QStringList> rows = changeRows(version);
    for (int i = 0; i < rows.front().size(); ++i)
        rows.front()[i] += QStringLiteral(" as ") + QLatin1String(RowNames[i]);
    QStringList parts;
    for (const QStringList &row : rows)
        parts << QStringLiteral("select ") + row.join(QStringLiteral(", "));
    return u'(' + parts.join(QStringLiteral(" union all ")) + QStringLiteral(") as v");
}

const char *const Columns = "htbh, czlx, zd, zdmc, jz, xz, czy, czsj, gzz";

// A contract that takes a new number keeps its history.
const char *const CarryToNewNumber = "update htls set htbh=new.htbh where htbh=old.htbh and new.htbh<>old.htbh";

// The row of an added or deleted contract: its name stands for it.
QString wholeContract(const QString &row, const char *operation, const QString &who, const QString &now,
                      const QString &where)
{
    const QString name = QStringLiteral("coalesce(%1.htmc,'')").arg(row);
    // The name goes into xz for an added contract and into jz for a deleted one; the other of the
    // two, zd and zdmc get empty text.
    const bool added = row == QLatin1String("new");
    return QStringLiteral("insert into htls (%1) values (%2.htbh, %3, '', '', %4, %5, %6, %7, %8)")
        .arg(QLatin1String(Columns), row, quoted(QString::fromUtf8(operation)), added ? QStringLiteral("''") : name,
             added ? name : QStringLiteral("''"), who, now, where);
}

QString changedFields(int version, const QString &who, const QString &now, const QString &where)
{
    return QStringLiteral(
               "insert into htls (%1) select new.htbh, %2, zd, zdmc, jz, xz, %3, %4, %5 from %6 where changed")
        .arg(QLatin1String(Columns), quoted(QString::fromUtf8(Changed)), who, now, where, changeTable(version));
}

QStringList sqliteTriggers(int version)
{
    const QString who = QStringLiteral("pact_operator()"), where = QStringLiteral("pact_workstation()"),
                  now = QStringLiteral("datetime('now','localtime')");
    const auto trigger = [](const char *name, const char *event, const QString &body) {
        return QStringLiteral("create trigger %1 after %2 on pactinfo begin %3; end")
            .arg(QLatin1String(name), QLatin1String(event), body);
    };
    return {trigger("htls_pactinfo_insert", "insert", wholeContract(QStringLiteral("new"), Added, who, now, where)),
            trigger("htls_pactinfo_update", "update", changedFields(version, who, now, where)),
            trigger("htls_pactinfo_delete", "delete", wholeContract(QStringLiteral("old"), Deleted, who, now, where)),
            trigger("htls_pactinfo_renumber", "update of htbh", QLatin1String(CarryToNewNumber))};
}

// PL/pgSQL prepares each expression of the function again in every transaction, and a save is
// one transaction: that preparation, not the comparing, is most of what the history costs. So
// one test per six fields first, and a field's own test and row only where its six changed.
constexpr size_t FieldsPerTest = 6;

// Who and where, looked up when a save writes its first row; the operator's id once, not for
// every operator row.
const char *const LookUp = "select coalesce((select czy from operator where id = (select pact_operator_id())), ''), "
                           "coalesce(current_setting('pact.workstation', true), '') into who, place;";

// The row of one changed field.
QString changedField(const ColumnDef &c, const QString &who, const QString &now, const QString &where)
{
    const QString values = QStringList{QStringLiteral("new.htbh"),
                                       quoted(QString::fromUtf8(Changed)),
                                       quoted(c.name),
                                       quoted(contractFieldTitle(c.name)),
                                       shown(Engine::PostgreSQL, c.kind, QStringLiteral("old.") + c.name),
                                       shown(Engine::PostgreSQL, c.kind, QStringLiteral("new.") + c.name),
                                       who,
                                       now,
                                       where}
                               .join(QStringLiteral(", "));
    return QStringLiteral("insert into htls (%1) values (%2)").arg(QLatin1String(Columns), values);
}

QString postgresChanges(int version, const QString &who, const QString &now, const QString &where)
{
    std::vector<const ColumnDef *> fields;
    for (const ColumnDef &c : schema::table(QStringLiteral("pactinfo"))->columns) {
        if (tracked(c, version))
            fields.push_back(&c);
    }
    QStringList groups;
    for (size_t first = 0; first < fields.size(); first += FieldsPerTest) {
        QStringList before, after, changes;
        for (size_t i = first; i < std::min(first + FieldsPerTest, fields.size()); ++i) {
            const ColumnDef &c = *fields[i];
            const QString was = QStringLiteral("old.") + c.name, is = QStringLiteral("new.") + c.name;
            before << was;
            after << is;
            changes << QStringLiteral("      if %1<>%2 then\n        if who is null then %3 end if;\n        %4;\n"
                                      "      end if;")
                           .arg(compared(Engine::PostgreSQL, c.kind, was), compared(Engine::PostgreSQL, c.kind, is),
                                QLatin1String(LookUp), changedField(c, who, now, where));
        }
        groups << QStringLiteral("    if (%1) is distinct from (%2) then\n%3\n    end if;")
                      .arg(before.join(QStringLiteral(", ")), after.join(QStringLiteral(", ")), changes.join(u'\n'));
    }
    return groups.join(u'\n');
}

QStringList postgresTriggers(int version)
{
    const QString who = QStringLiteral("who"), where = QStringLiteral("place"),
                  now = QStringLiteral("localtimestamp(0)");
    // Run as the owner, since nobody else may write the history; the operator is the one whose
    // login the database checked, whatever a session says of itself. The carry has its own test:
    // as one statement, its plan was made again at every save.
    const QString function =
        QStringLiteral("create or replace function htls_pactinfo() returns trigger language plpgsql "
                       "security definer set search_path = public, pg_temp as $body$\n"
                       "declare\n"
                       "  who text;\n"
                       "  place text;\n"
                       "begin\n"
                       "  if tg_op = 'INSERT' then\n    %1\n    %2;\n"
                       "  elsif tg_op = 'DELETE' then\n    %1\n    %3;\n"
                       "  else\n"
                       "    if new.htbh<>old.htbh then\n      update htls set htbh=new.htbh where htbh=old.htbh;\n"
                       "    end if;\n%4\n"
                       "  end if;\n"
                       "  return null;\n"
                       "end\n$body$")
            .arg(QLatin1String(LookUp), wholeContract(QStringLiteral("new"), Added, who, now, where),
                 wholeContract(QStringLiteral("old"), Deleted, who, now, where),
                 postgresChanges(version, who, now, where));
    return {function,
            QStringLiteral("create trigger htls_pactinfo after insert or update or delete on pactinfo "
                           "for each row execute function htls_pactinfo()")};
}

QString timeText(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                  : value.toString();
}

QStringList uninstallStatements(const Dialect &dialect)
{
    if (dialect.engine() == Engine::PostgreSQL)
        return {QStringLiteral("drop trigger if exists htls_pactinfo on pactinfo")};
    return {QStringLiteral("drop trigger if exists htls_pactinfo_insert"),
            QStringLiteral("drop trigger if exists htls_pactinfo_update"),
            QStringLiteral("drop trigger if exists htls_pactinfo_delete"),
            QStringLiteral("drop trigger if exists htls_pactinfo_renumber")};
}

QStringList installStatements(const Dialect &dialect, int version)
{
    return uninstallStatements(dialect) +
        (dialect.engine() == Engine::SQLite ? sqliteTriggers(version) : postgresTriggers(version));
}

}  // namespace

void install(Database &db, int version)
{
    for (const QString &statement : installStatements(db.dialect(), version))
        db.exec(statement);
}

void install(Database &db)
{
    install(db, schema::Version);
}

void uninstall(Database &db)
{
    for (const QString &statement : uninstallStatements(db.dialect()))
        db.exec(statement);
}

void forgetDeleted(Database &db)
{
    if (db.dialect().engine() == Engine::PostgreSQL) {
        db.exec(QStringLiteral("select pact_forget_deleted_history()"));  // checks the operator's right
        return;
    }
    db.exec(QStringLiteral("delete from htls where not exists (select 1 from pactinfo where pactinfo.htbh=htls.htbh)"));
}

QHash<QString, FieldChange> lastChanges(Database &db, const QString &contract)
{
    QHash<QString, FieldChange> last;
    QSqlQuery rows =
        db.exec(QStringLiteral("select zd, jz, xz, czy, czsj from htls where htbh=? and czlx=? order by id"),
                {contract, QString::fromUtf8(Changed)});
    while (rows.next()) {
        // Rows come in id order and insert() replaces an earlier entry for the same field, so the
        // last change wins. A field without a recorded change has no entry.
        last.insert(
            rows.value(0).toString(),
            {rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString(), timeText(rows.value(4))});
    }
    return last;
}

QString describe(const FieldChange &change)
{
    // Passed in one call, so that a "%1" inside an old or new value is not filled in as a marker.
    return QStringLiteral("最后修改：由“%1”改为“%2”\n%3 %4")
        .arg(change.before, change.after, change.operatorName, change.time);
}

}  // namespace contracthistory
