// Importing 10,000 contracts from an .xlsx, against reading the same workbook and a bare batched
// insert of its rows (one prepared statement, bound values, one transaction). Prints figures;
// never fails on them.
#include "bench/support/engines.h"
#include "bench/support/timing.h"
#include "client/output/sheetimport.h"
#include "client/output/workbook.h"
#include "client/register/contractimport.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "tests/support/testdb.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <xlsxwriter.h>

namespace {

// Writes one workbook of generated contracts, then on each engine times sheetimport::run against a
// plain batched insert of the same rows. Both sides read the workbook themselves within their
// timing, so the ratio shows what the import adds beyond reading and inserting. The titles come
// from contractimport::table(), which also drives both imports, so the sheet's columns follow the
// order of its fields. A failed insert or an incomplete import ends the program before a figure is
// printed.
constexpr int Contracts = 10000;

// Chooses the value by the column's title and derives it from n alone, so every run and engine
// sees the same data.
QString cell(const QString &title, int n)
{
    static const QStringList dated{"签订日期", "开始日期", "结束日期", "录入日期", "修改日期"};
    // Padding to five digits fits all 10,000 rows, and each gets a number of its own.
    if (title == QStringLiteral("合同编号"))
        return QStringLiteral("HT-20260301-%1").arg(n, 5, 10, QLatin1Char('0'));
    // Row 7 gives 1000 + 259 and 07, so 1259.07. Without the padding, 7 hundredths would read as 7
    // tenths.
    if (title == QStringLiteral("合同金额"))
        return QStringLiteral("%1.%2").arg(1000 + n * 37 % 900000).arg(n % 100, 2, 10, QLatin1Char('0'));
    if (title == QStringLiteral("合同归档"))
        return n % 3 ? QStringLiteral("否") : QStringLiteral("是");
    // Days stop at 28 so that the date exists in every month: row 100 gives 2026-05-17. All date
    // columns of a row get the same day, so no contract ends before it starts.
    if (dated.contains(title))
        return QStringLiteral("2026-%1-%2")
            .arg(1 + n % 12, 2, 10, QLatin1Char('0'))
            .arg(1 + n % 28, 2, 10, QLatin1Char('0'));
    return title + QString::number(n % 97);
}

void writeWorkbook(const QString &file, const QStringList &titles)
{
    // Constant memory needs the rows written in ascending order, as the loops below do.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (lxw_col_t c = 0; c < lxw_col_t(titles.size()); ++c)
        worksheet_write_string(sheet, 0, c, titles[c].toUtf8().constData(), nullptr);
    // Starts at 1 because row 0 holds the titles, so n is both the sheet row and the contract's
    // number.
    for (int n = 1; n <= Contracts; ++n) {
        for (lxw_col_t c = 0; c < lxw_col_t(titles.size()); ++c)
            worksheet_write_string(sheet, lxw_row_t(n), c, cell(titles[c], n).toUtf8().constData(), nullptr);
    }
    workbook_close(book);
}

// The same rows written with nothing around them: one statement, values bound column by column.
void bareImport(Database &db, const QString &file)
{
    // Cells are matched to fields by position, not by title, which works because writeWorkbook()
    // was given the titles of the same table.
    const Sheet sheet = readFirstSheet(file);
    QStringList fields;
    for (const sheetimport::Column &c : contractimport::table().columns)
        fields << QLatin1String(c.field);
    // Both fields must be in the table, since the positions are used as indexes without a check.
    const int amount = int(fields.indexOf(QStringLiteral("htje"))),
              archived = int(fields.indexOf(QStringLiteral("htsfgd")));
    // One list per field instead of one per row, as execBatch expects for each placeholder. The
    // lists must stay equally long.
    std::vector<QVariantList> columns(fields.size());
    for (const QStringList &row : sheet.rows) {
        for (int c = 0; c < fields.size(); ++c)
            columns[c] << row[c];
        // Replaces the text just appended with the amount in the engine's own form. The parse
        // result is used directly, relying on the well-formed amounts cell() writes.
        columns[amount].last() = db.dialect().toDb(QVariant::fromValue(*Money::parse(row[amount])));
        columns[archived].last() = row[archived] == QStringLiteral("是") ? 1 : 0;
    }
    Transaction transaction(db);
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral("insert into pactinfo (%1) values (%2)")
                       .arg(fields.join(u','), QStringList(fields.size(), QStringLiteral("?")).join(u',')));
    // Values are bound by position, so this order must match the field names in the statement.
    for (const QVariantList &values : columns)
        insert.addBindValue(values);
    if (!insert.execBatch())
        qFatal("bare insert failed");
    transaction.commit();
}

void importThrough(Database &db, const QString &file)
{
    const Sheet sheet = readFirstSheet(file);
    const sheetimport::Outcome outcome = sheetimport::run(db, contractimport::table(), sheet.titles, sheet.rows);
    // Anything short of the full count stops the benchmark, since a partial import would look
    // fast.
    if (outcome.imported != Contracts)
        qFatal("import refused: %s", qPrintable(outcome.refusal));
}

void benchEngine(Engine engine, const char *name, const QString &file)
{
    TestDatabase t(engine);
    Database &db = t.db();
    // Every run inserts the same contract numbers, so the rows of the run before must be gone
    // first.
    const auto empty = [&db] { db.exec(QStringLiteral("delete from pactinfo")); };
    const double bare = bestSeconds(
        3, [&] { bareImport(db, file); }, empty);
    const double ours = bestSeconds(
        3, [&] { importThrough(db, file); }, empty);
    std::printf("%s: import %d contract rows from .xlsx: workbook read + bare batched insert %.2f s, import %.2f s, "
                "ratio %.2f (target <= 1.5)\n",
                name, Contracts, bare, ours, ours / bare);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Must outlive the benchmarks on both engines: the directory and the workbook in it are
    // deleted with this object.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("contracts.xlsx"));
    writeWorkbook(file, sheetimport::titles(contractimport::table()));
    onEachEngine([&](Engine engine, const char *name) { benchEngine(engine, name, file); });
    return 0;
}
