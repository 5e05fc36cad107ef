/*
 * Builds the queries behind the contract list and makes its changes to several contracts at once.
 * The search functions turn a title from the search bar into its field through `searchColumn`, and
 * return SQL with the user's values bound separately. `panelFor` picks the input panel by the same
 * field kind, so the panel and the search function match. Deleting and renumbering go through
 * `recordTables`, which names the tables tied to a contract by `htbh`.
 */
#include "client/register/contractlist.h"

#include "common/db/contractcolumns.h"
#include "common/db/contractfiles.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/namelists.h"
#include "common/db/namelookup.h"
#include "common/db/recordkinds.h"

#include <QHash>

namespace contractlist {

const char *const AllContracts = "select * from pactinfo";

namespace {

// The rows that belong to a contract by its number: its follow-up records, its files, its plan and
// the reminders dealt with.
QStringList recordTables()
{
    // Used by both `moveRecords` and `deleteContracts`: a new table with rows by contract number
    // has to be added here, or its rows keep the old number or outlive their contract.
    return recordkinds::tables() << QStringLiteral("htwj") << QStringLiteral("htfkjh") << QStringLiteral("httxcl");
}

// Null for a title that no quick-search column has, including the empty one.
const ContractColumn *searchColumn(const QString &title)
{
    for (const ContractColumn *c : quickSearchColumns()) {
        if (title == QString::fromUtf8(searchTitleOf(*c)))
            return c;
    }
    return nullptr;
}

// The field of a search title when that field is of `kind`; empty otherwise.
QString fieldOfKind(const QString &title, FieldKind kind)
{
    const ContractColumn *c = searchColumn(title);
    // Keeps a search from running on a field of the wrong kind, such as a keyword on an amount.
    return c && c->kind == kind ? QLatin1String(c->field) : QString();
}

// The hints of the fields whose keyword completes from their name list.
const QHash<QString, const char *> &completionHints()
{
    // The keys also decide which fields complete at all: `completedFrom` offers no names for a
    // field missing here.
    static const QHash<QString, const char *> hints = {
        {QStringLiteral("ywy"), "输入业务员的姓名首拼快速定位"},
        {QStringLiteral("zrr"), "输入责任人的姓名首拼快速定位"},
        {QStringLiteral("zrbm"), "输入责任部门的首拼快速定位"},
        {QStringLiteral("ssxm"), "输入所属项目的首拼快速定位"},
        {QStringLiteral("htfl"), "输入合同分类的首拼快速定位"},
        {QStringLiteral("htjf"), "输入合同单位的首拼快速定位"},
        {QStringLiteral("htyf"), "输入合同单位的首拼快速定位"},
    };
    return hints;
}

// The name list a keyword of that quick-search field completes from.
std::optional<NameList> completedFrom(const QString &title)
{
    const QString field = fieldOfKind(title, FieldKind::Text);
    // For an unknown title or one that is not text the field is empty, which is no key of the
    // hints, so the result is nothing.
    return completionHints().contains(field) ? namelists::ofContractField(field) : std::nullopt;
}

QString where(const QString &condition)
{
    return QLatin1String(AllContracts) + QStringLiteral(" where ") + condition;
}

DataGrid::Footer footerOf(FooterKind kind)
{
    switch (kind) {
    case FooterKind::FixedText:
        return DataGrid::Footer::Text;
    case FooterKind::Count:
        return DataGrid::Footer::Count;
    case FooterKind::Sum:
        return DataGrid::Footer::Sum;
    case FooterKind::None:
        break;
    }
    return DataGrid::Footer::None;
}

}  // namespace

QList<DataGrid::Column> gridColumns()
{
    QList<DataGrid::Column> columns;
    for (const ContractColumn &c : registerColumns()) {
        DataGrid::Column column;
        column.field = QLatin1String(c.field);
        column.title = QString::fromUtf8(c.title);
        column.width = c.width;
        column.sortable = c.sortable;
        column.footer = footerOf(c.footer);
        column.footerText = c.footerText ? QString::fromUtf8(c.footerText) : QString();
        // Bit fields are shown as check boxes rather than as 0 and 1.
        column.checkBox = c.kind == FieldKind::Bit;
        columns << column;
    }
    return columns;
}

QStringList searchTitles()
{
    QStringList titles;
    for (const ContractColumn *c : quickSearchColumns())
        titles << QString::fromUtf8(searchTitleOf(*c));
    return titles;
}

Panel panelFor(const QString &title)
{
    const ContractColumn *c = searchColumn(title);
    // An unknown title is treated as text and so ends at the keyword panel.
    switch (c ? c->kind : FieldKind::Text) {
    case FieldKind::Money:
        return Panel::Amount;
    case FieldKind::Date:
        return Panel::Dates;
    case FieldKind::Bit:
        return Panel::Archive;
    case FieldKind::Text:
        break;
    }
    return Panel::Keyword;
}

QString keywordHint(const QString &title)
{
    // A field without a hint yields a null pointer from the hash, which `fromUtf8` turns into an
    // empty text.
    return QString::fromUtf8(completionHints().value(fieldOfKind(title, FieldKind::Text)));
}

std::optional<BoundQuery> keywordSearch(Database &db, const QString &title, const QString &keyword, Refusal *refused)
{
    const QString column = fieldOfKind(title, FieldKind::Text);
    // Returns nothing without filling `refused`, unlike the quote check below; a caller that shows
    // the refusal has to tell the two apart.
    if (column.isEmpty())
        return std::nullopt;
    if (keyword.contains(u'\'')) {
        *refused = {QStringLiteral("输入的查询条件中不能带有引号！"), QStringLiteral("提示")};
        return std::nullopt;
    }
    return BoundQuery{where(db.dialect().likeCondition(column)), {Dialect::containsPattern(keyword)}};
}

std::optional<BoundQuery> amountSearch(const QString &comparison, const QString &amount, Refusal *refused)
{
    // The comparison becomes part of the SQL text, so only these five are let through. The amount
    // itself is bound.
    static const QStringList comparisons{"=", ">", "<", ">=", "<="};
    const auto value = Money::parse(amount);
    if (!comparisons.contains(comparison) || !value) {
        *refused = {QStringLiteral("输入的不是货币型数据！请检查。"), QStringLiteral("提示")};
        return std::nullopt;
    }
    // For ">=" and 100 the condition reads `htje>=?`, with 100 bound as money.
    return BoundQuery{where(QStringLiteral("htje") + comparison + u'?'), {QVariant::fromValue(*value)}};
}

BoundQuery dateSearch(const QString &title, const QDate &from, const QDate &to)
{
    // Both days are included. The title must be that of a date field, since for others the column
    // name would be empty.
    return {where(fieldOfKind(title, FieldKind::Date) + QStringLiteral(" between ? and ?")),
            {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))}};
}

BoundQuery archiveSearch(bool archived)
{
    return {where(QStringLiteral("htsfgd=?")), {archived ? 1 : 0}};
}

BoundQuery classFilter(bool root, const QString &className)
{
    // The root's name is ignored, as it is not a class a contract could have.
    if (root)
        return {QLatin1String(AllContracts), {}};
    return {where(QStringLiteral("htfl=?")), {className}};
}

std::optional<QString> completion(Database &db, const QString &title, const QString &keyword)
{
    const std::optional<NameList> names = completedFrom(title);
    if (!names || keyword.isEmpty() || keyword.contains(u'\''))
        return std::nullopt;
    // `narrowing` is passed on so that the lookup keeps to the part of the table that belongs to
    // this field's list.
    return namelookup::firstByCodeOrName(db, names->table, names->nameColumn, keyword, names->narrowing);
}

bool numberTaken(Database &db, const QString &number)
{
    return db.count(QStringLiteral("select count(*) as HTCount from pactinfo where htbh=?"), {number}) > 0;
}

void moveRecords(Database &db, const QString &from, const QString &to)
{
    // Bound in the order of the statement: the new number to set, then the old one to find.
    for (const QString &records : recordTables())
        db.exec(QStringLiteral("update %1 set htbh=? where htbh=?").arg(records), {to, from});
}

bool deleteContracts(Database &db, const QStringList &numbers, QString *missing)
{
    // Runs over all the numbers before the transaction opens, so a missing contract is reported
    // without a single delete.
    for (const QString &number : numbers) {
        if (!numberTaken(db, number)) {
            *missing = number;
            return false;
        }
    }
    Transaction tx(db);
    for (const QString &number : numbers) {
        // The dependent rows go first, and the contract's own row last.
        for (const QString &records : recordTables())
            db.exec(QStringLiteral("delete from %1 where htbh=?").arg(records), {number});
        // Zero rows means the contract vanished after the check above. Throwing skips the commit,
        // so the contracts already deleted in this loop come back. A number listed twice ends here
        // too, because its second delete finds nothing.
        if (db.exec(QStringLiteral("delete from pactinfo where htbh=?"), {number}).numRowsAffected() == 0)
            throw DbError(DbError::Kind::RowMissing,
                          QStringLiteral("合同编号为：%1 的合同资料不存在，可能已被其它客户端删除！").arg(number));
    }
    // Must follow the loop, since contents count as orphaned only once the file rows in `htwj` are
    // gone; inside the transaction, it is undone with them.
    contractfiles::dropOrphans(db);  // the contents no other contract's file has
    tx.commit();
    return true;
}

void setForAll(Database &db, BatchColumn column, const QString &value, const QStringList &numbers)
{
    // The column name is taken from two fixed statements, so only the value and the number are
    // bound. Any value other than `Class` selects the department.
    const QString statement = column == BatchColumn::Class ? QStringLiteral("update pactinfo set htfl=? where htbh=?")
                                                           : QStringLiteral("update pactinfo set zrbm=? where htbh=?");
    Transaction tx(db);
    for (const QString &number : numbers)
        db.exec(statement, {value, number});
    tx.commit();
}

}  // namespace contractlist
