/*
 * Fills a database with made-up contracts and records that come out the same on every run, and
 * reads query results with little work around the driver, as a yardstick for other readers. Both
 * fills go through insertRows(), which prepares a multi-row insert inside one transaction and asks
 * a callback for each row's values, drawn from a Generator with a fixed seed. The register has to
 * be filled before any record table, because records take their contract numbers from pactinfo. Of
 * the two readers, one goes through QSqlQuery and the other takes the connection out of the Qt
 * driver and calls sqlite3 or libpq itself.
 */
#include "bench/support/register.h"

#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/schema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <functional>
#include <random>

namespace {

const QStringList &words()
{
    // Split once, on first use. The space that ends the first literal matters: without it the last
    // word of that line and the first of the next would join into one.
    static const QStringList list =
        QStringLiteral(
            "北京 上海 广州 深圳 华东 华南 建设 工程 设备 采购 销售 服务 技术 咨询 物流 仓储 软件 开发 维护 租赁 "
            "钢材 水泥 电缆 办公 家具 印刷 广告 运输 安装 改造 培训 检测 保险 能源 电力 机械 化工 医药 食品 纺织")
            .split(u' ');
    return list;
}

// Source of all made-up values. The C++ standard fixes the sequence of mt19937, and a plain
// remainder is used instead of the library's distributions, whose results differ between
// implementations. Values depend on the order of the draws, so one draw more or less changes every
// value after it.
class Generator
{
public:
    // The list must not be empty, since its size is the divisor.
    QString pick(const QStringList &from) { return from[int(m_random() % quint32(from.size()))]; }
    QString words(int n, const QString &suffix = {})
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += pick(::words());
        return s + suffix;
    }
    // A date within the five years from yearFrom: 2021 gives 2021 to 2025. Days stop at 28 so that
    // each month has them, and the zero padding makes the texts sort in date order.
    QString date(int yearFrom)
    {
        return QStringLiteral("%1-%2-%3")
            .arg(yearFrom + int(m_random() % 5))
            .arg(1 + int(m_random() % 12), 2, 10, QLatin1Char('0'))
            .arg(1 + int(m_random() % 28), 2, 10, QLatin1Char('0'));
    }
    // One cent is 100 units, so the largest draw, 99,999,999, makes 999,999.99.
    Money amount() { return Money::fromUnits(qint64(m_random() % 100000000) * 100); }
    // Up to 100,000.00, with cents.
    Money payment() { return Money::fromUnits(qint64(m_random() % 10000000) * 100); }
    // A number from 0 to n - 1; n must be above zero.
    int below(int n) { return int(m_random() % quint32(n)); }

private:
    std::mt19937 m_random{20260101};
};

// Placeholders per statement: Qt binds many of them slowly, and one row per statement costs a
// round trip per row.
constexpr int Placeholders = 360;

// Two columns and three rows give "insert into t (a,b) values (?,?),(?,?),(?,?)". Table and column
// names cannot be bound and go into the text as they are, so they must be plain identifiers.
QSqlQuery prepareInsert(Database &db, const QString &table, const QStringList &columns, int rows)
{
    QStringList row;
    for (int i = 0; i < columns.size(); ++i)
        row << QStringLiteral("?");
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << u'(' + row.join(u',') + u')';
    QSqlQuery query(db.connection());
    if (!query.prepare(QStringLiteral("insert into %1 (%2) values %3").arg(table, columns.join(u','), all.join(u','))))
        throw DbError(DbError::Kind::Statement, query.lastError().text());
    return query;
}

// The values are one flat list, row after row, matched to the placeholders by position, so there
// must be exactly columns times rows of them. Binding anew on each call lets one prepared
// statement serve many batches.
void execute(Database &db, QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, db.dialect().toDb(values[i]));
    if (!query.exec())
        throw DbError(DbError::Kind::Statement, query.lastError().text());
}

// Inserts `count` rows into `table` inside one transaction, many rows per statement, the statement
// prepared once; `row(i, values)` appends the values of row i in the order of `columns`.
void insertRows(Database &db, const QString &table, const QStringList &columns, int count,
                const std::function<void(int, QVariantList &)> &row)
{
    // The 33 columns of the register give 360 / 33 = 10 rows a statement. The lower bound of 1
    // keeps the loop advancing for a table with more columns than Placeholders.
    const int batch = std::max(1, Placeholders / int(columns.size()));
    Transaction tx(db);
    QSqlQuery full = prepareInsert(db, table, columns, batch);
    for (int start = 0; start < count; start += batch) {
        const int n = std::min(batch, count - start);
        QVariantList values;
        // Rows are asked for strictly in order, which the repeatable draws of the callbacks rely
        // on.
        for (int i = start; i < start + n; ++i)
            row(i, values);
        if (n == batch) {
            execute(db, full, values);
        } else {
            // A shorter last batch has fewer placeholders and needs its own statement: 25 rows in
            // batches of 10 go in as 10, 10 and 5.
            QSqlQuery rest = prepareInsert(db, table, columns, n);
            execute(db, rest, values);
        }
    }
    tx.commit();
}

// Only a unique index on this column alone counts; a column that is part of a wider one is filled
// with random values like the rest.
bool isUnique(const TableDef &table, const QString &column)
{
    for (const IndexDef &index : table.indexes) {
        if (index.unique && index.columns == QStringList{column})
            return true;
    }
    return false;
}

QVariant madeUp(Generator &g, const TableDef &table, const ColumnDef &column, int record)
{
    // Comes before the choice by kind, because random values would soon repeat and break the
    // index. The record number makes the text unique: column "abc" of record 42 gets
    // "ABC-0000042".
    if (isUnique(table, column.name))
        return QStringLiteral("%1-%2").arg(column.name.toUpper()).arg(record, 7, 10, QLatin1Char('0'));
    switch (column.kind) {
    case ColumnKind::Text:
        // The words have two characters each, so this makes eight characters for wide columns and
        // four for the others.
        return g.words(column.width >= 100 ? 4 : 2);
    case ColumnKind::LongText:
        return g.words(10);
    case ColumnKind::Money:
        return QVariant::fromValue(g.payment());
    case ColumnKind::DateText:
        return g.date(2021);
    case ColumnKind::Bit:
        return g.below(2);
    default:
        return g.below(100);
    }
}

// Every contract number of the register but each tenth.
QStringList contractsWithRecords(Database &db)
{
    // The fixed order keeps each contract at the same position in the list, so that the same draw
    // picks the same contract on every run.
    QSqlQuery q = db.exec(QStringLiteral("select htbh from pactinfo order by id"));
    QStringList numbers;
    for (int i = 0; q.next(); ++i) {
        // Goes by position, not by id: of 100,000 contracts the 10th, 20th and so on drop out and
        // 90,000 remain.
        if (i % 10 != 9)
            numbers << q.value(0).toString();
    }
    return numbers;
}

}  // namespace

void fillRegister(Database &db, int count)
{
    const QStringList columns =
        QStringLiteral("htbh htmc htfl sfklx htje money_type jsfs htqdrq htzt ssxm htxs htzxfs zrbm zrr ywy htbd "
                       "start_date end_date "
                       "htjf htjf_fzr htyf htyf_fzr htzynr htycqk dzhtlj swhtwz htsfgd lrr htlrrq xgr htxgrq bz zdy1")
            .split(u' ');
    Generator g;
    const QStringList classes{"采购合同", "销售合同", "服务合同", "工程合同", "租赁合同", "技术合同"};
    const QStringList people{"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"};
    insertRows(db, QStringLiteral("pactinfo"), columns, count, [&](int i, QVariantList &values) {
        // One date serves as signing, start and entry date and as part of the contract number,
        // while the end date is drawn separately.
        const QString signedOn = g.date(2021);
        // remove() changes the string it is called on, hence the copy. Row 12 signed on 2023-02-07
        // becomes HT-20230207-000012; the row number keeps contracts apart that share a date.
        values << QStringLiteral("HT-%1-%2").arg(QString(signedOn).remove(u'-')).arg(i, 6, 10, QLatin1Char('0'))
               << g.words(3, QStringLiteral("合同")) << g.pick(classes)
               << (g.below(2) ? QStringLiteral("收款") : QStringLiteral("付款")) << QVariant::fromValue(g.amount())
               << QStringLiteral("人民币") << QStringLiteral("转账") << signedOn << QStringLiteral("执行中")
               << g.words(2, QStringLiteral("项目")) << QStringLiteral("书面合同") << QStringLiteral("分期执行")
               << g.words(1, QStringLiteral("部")) << g.pick(people) << g.pick(people) << g.words(2) << signedOn
               << g.date(2022) << g.words(2, QStringLiteral("有限公司")) << g.pick(people)
               << g.words(2, QStringLiteral("股份公司")) << g.pick(people) << g.words(12) << QString() << QString()
               << QStringLiteral("档案室") << g.below(2) << g.pick(people) << signedOn << QString() << QString()
               << g.words(4) << QString();
    });
}

void fillRecords(Database &db, const QString &table, int count)
{
    // The table must be one the schema knows, as the result is dereferenced unchecked.
    const TableDef &def = *schema::table(table);
    std::vector<const ColumnDef *> filled;
    QStringList columns;
    for (const ColumnDef &c : def.columns) {
        // The identity column is left out so that the database numbers the rows itself.
        if (c.kind != ColumnKind::Identity) {
            filled.push_back(&c);
            columns << c.name;
        }
    }
    const QStringList contracts = contractsWithRecords(db);
    Generator g;
    insertRows(db, table, columns, count, [&](int i, QVariantList &values) {
        // below() needs at least one contract, so the register must not be empty. Picks are
        // independent: a contract may get many records.
        for (const ColumnDef *c : filled)
            values << (c->name == QLatin1String("htbh") ? contracts[g.below(int(contracts.size()))]
                                                        : madeUp(g, def, *c, i));
    });
}

qint64 fetchBare(Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db.connection());
    // Has to be set before the query runs; it lets the driver drop rows already passed instead of
    // keeping them for going back.
    q.setForwardOnly(true);
    // Without values the text is run directly, which saves the separate prepare step.
    if (values.isEmpty()) {
        q.exec(sql);
    } else {
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, db.dialect().toDb(values[i]));
        q.exec();
    }
    const int width = q.record().count();
    qint64 read = 0;
    while (q.next()) {
        for (int i = 0; i < width; ++i)
            read += q.value(i).isValid();
    }
    return read;
}

namespace {

// The variant holds the connection pointer itself, so constData() is the address of that pointer
// and is dereferenced once. Handle must be the type the open driver uses, as nothing checks the
// cast. The driver keeps ownership: do not close the connection here.
template <typename Handle> Handle *driverHandle(Database &db)
{
    const QVariant handle = db.connection().driver()->handle();
    return *static_cast<Handle *const *>(handle.constData());
}

qint64 fetchSqlite(sqlite3 *connection, const QByteArray &sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &statement, nullptr);
    const int width = sqlite3_column_count(statement);
    qint64 read = 0, touched = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < width; ++i, ++read) {
            // The type is asked before the text is fetched, because SQLite leaves it undefined
            // once a value has been converted.
            if (sqlite3_column_type(statement, i) == SQLITE_TEXT) {
                const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(statement, i));
                // Asked after the conversion to UTF-16, so the size is that of the converted text;
                // two bytes make one unit.
                const int units = sqlite3_column_bytes16(statement, i) / 2;
                for (int k = 0; k < units; ++k)
                    touched += text[k];
            } else {
                touched += sqlite3_column_int64(statement, i);
            }
        }
    }
    sqlite3_finalize(statement);
    // Using the sum in the result keeps the compiler from dropping the loops that read the values.
    return touched == -1 ? 0 : read;
}

qint64 fetchPostgres(PGconn *connection, const QByteArray &sql)
{
    // PQexec() returns once the whole result is in memory, so the loops only walk over it. Values
    // arrive as text, numbers included, and a null counts as a value read with length 0.
    PGresult *result = PQexec(connection, sql.constData());
    const int rows = PQntuples(result), width = PQnfields(result);
    qint64 read = 0, touched = 0;
    for (int r = 0; r < rows; ++r) {
        for (int i = 0; i < width; ++i, ++read) {
            const char *text = PQgetvalue(result, r, i);
            const int size = PQgetlength(result, r, i);
            for (int k = 0; k < size; ++k)
                touched += text[k];
        }
    }
    PQclear(result);
    return touched == -1 ? 0 : read;
}

}  // namespace

// Takes no values to bind, so the statement must be complete as text. Any engine other than SQLite
// is handled as PostgreSQL.
qint64 fetchNative(Database &db, const QString &sql)
{
    if (db.dialect().engine() == Engine::SQLite)
        return fetchSqlite(driverHandle<sqlite3>(db), sql.toUtf8());
    return fetchPostgres(driverHandle<PGconn>(db), sql.toUtf8());
}
