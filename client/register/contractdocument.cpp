/*
 * Turns one contract and its follow-up records into the named texts a document template is filled
 * with. `valuesOf` reads the contract row, formats each column through `shown` and adds a list of
 * records for each pane that has a record kind. `names` gives the matching names without reading a
 * contract. Both build on `fieldNames` and `recordPanes`, so what a template may use and what it
 * receives stay in step.
 */
#include "client/register/contractdocument.h"

#include "client/output/reportformat.h"
#include "client/register/recordpanes.h"
#include "common/db/contractcolumns.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/schema.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace contractdocument {
namespace {

const QString Number = QStringLiteral("序号");
const QString AmountInCapitals = QStringLiteral("合同金额大写");

// Formats a stored value by its column's kind in the table definition; a field the definition
// lacks is treated as text. A null amount becomes an empty text, while a null bit reads as 0 and
// so gives 否.
QString shown(Database &db, const TableDef &table, const QString &field, const QVariant &stored)
{
    const ColumnDef *column = table.column(field);
    const ColumnKind kind = column ? column->kind : ColumnKind::Text;
    const QVariant value = db.dialect().fromDb(stored, kind == ColumnKind::Money);
    switch (kind) {
    case ColumnKind::Money:
        return value.isNull() ? QString() : value.value<Money>().toDisplay();
    case ColumnKind::Bit:
        return value.toInt() == 1 ? QStringLiteral("是") : QStringLiteral("否");
    default:
        return value.toString();
    }
}

// The main grid's titles by field; a custom field's is the name it was given.
QHash<QString, QString> gridTitles(Database &db)
{
    QHash<QString, QString> titles;
    QSqlQuery rows = db.exec(QStringLiteral("select field, f_name from fieldshow"));
    while (rows.next())
        titles.insert(rows.value(0).toString(), rows.value(1).toString().trimmed());
    return titles;
}

// Each field once under its grid title, and under its own title when no other field has that name.
std::vector<std::pair<QString, QString>> fieldNames(Database &db)
{
    const QHash<QString, QString> grid = gridTitles(db);
    std::vector<std::pair<QString, QString>> named;  // name, field
    QSet<QString> taken;
    // Grid titles are handed out first, so they win over the columns' own titles. Of two fields
    // with the same grid title, the one earlier in the register's order gets it.
    for (const ContractColumn &c : registerColumns()) {
        const QString field = QLatin1String(c.field), title = grid.value(field);
        if (!title.isEmpty() && !taken.contains(title)) {
            named.emplace_back(title, field);
            taken.insert(title);
        }
    }
    // Adds the fields' own titles where still free. A field titled X but shown as Y in the grid is
    // reached as Y and as X; if another field is already shown as X, that name stays with the
    // other one.
    for (const ContractColumn &c : registerColumns()) {
        const QString field = QLatin1String(c.field), title = QString::fromUtf8(c.title);
        if (!taken.contains(title)) {
            named.emplace_back(title, field);
            taken.insert(title);
        }
    }
    return named;
}

QString listName(const recordpanes::Pane &pane)
{
    return QString::fromUtf8(pane.caption).trimmed();
}

// Panes without a record kind have no table to read records from, so they are passed over. The
// pointers refer to the entries of `recordpanes::all()`.
std::vector<const recordpanes::Pane *> recordPanes()
{
    std::vector<const recordpanes::Pane *> panes;
    for (const recordpanes::Pane &pane : recordpanes::all()) {
        if (pane.kind)
            panes.push_back(&pane);
    }
    return panes;
}

QList<docxtemplate::Record> recordsOf(Database &db, const recordpanes::Pane &pane, const QString &contract)
{
    const RecordKindDef &kind = recordkinds::of(*pane.kind);
    // Dereferenced unchecked: each record kind's table must be known to the schema.
    const TableDef &table = *schema::table(QLatin1String(kind.table));
    // The `id` breaks ties, so records of the same date keep a fixed order and with it their
    // numbers.
    QSqlQuery rows = db.exec(QStringLiteral("select * from %1 where htbh=? order by %2, id")
                                 .arg(QLatin1String(kind.table), QLatin1String(kind.dateColumn)),
                             {contract});
    QList<docxtemplate::Record> records;
    while (rows.next()) {
        // The number comes from the position in the list, not from the database: with two records
        // already collected, the next one gets 3.
        docxtemplate::Record record{{Number, QString::number(records.size() + 1)}};
        for (const DataGrid::Column &column : pane.columns)
            record.insert(column.title, shown(db, table, column.field, rows.value(column.field)));
        records.append(record);
    }
    return records;
}

}  // namespace

docxtemplate::Values valuesOf(Database &db, const QString &contract)
{
    QSqlQuery row = db.exec(QStringLiteral("select * from pactinfo where htbh=?"), {contract});
    if (!row.next())
        throw DbError(DbError::Kind::RowMissing,
                      QStringLiteral("合同编号为：%1 的合同资料不存在，可能已被其它客户端删除！").arg(contract));
    const TableDef &contracts = *schema::table(QStringLiteral("pactinfo"));
    docxtemplate::Values values;
    for (const auto &[name, field] : fieldNames(db))
        values.fields.insert(name, shown(db, contracts, field, row.value(field)));
    // Read again as money, because the value stored under the column's name is already a formatted
    // text.
    const QVariant amount = db.dialect().fromDb(row.value(QStringLiteral("htje")), true);
    values.fields.insert(AmountInCapitals, reportformat::capitalAmount(amount.value<Money>()));
    for (const recordpanes::Pane *pane : recordPanes())
        values.lists.insert(listName(*pane), recordsOf(db, *pane, contract));
    return values;
}

QStringList names(Database &db)
{
    QStringList all;
    for (const auto &[name, field] : fieldNames(db))
        all << name;
    all << AmountInCapitals;
    for (const recordpanes::Pane *pane : recordPanes()) {
        // Mirrors `recordsOf`, which puts the number before the pane's columns; a field added to
        // the records there needs its name here.
        all << listName(*pane) + u'.' + Number;
        for (const DataGrid::Column &column : pane->columns)
            all << listName(*pane) + u'.' + column.title;
    }
    return all;
}

}  // namespace contractdocument
