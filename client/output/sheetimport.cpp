/*
 * Checks worksheet rows and inserts them into one table inside a single transaction, and writes
 * the empty workbook that users fill in. A Table describes the target: its column order fixes the
 * order of the trimmed cells, the width list and the column placeholders. run() maps titles to
 * sheet positions first, then takes each row through trimming, the checks and the insert. The
 * first refusal returns before the commit, so no earlier row stays.
 */
#include "client/output/sheetimport.h"

#include "common/db/database.h"
#include "common/db/schema.h"
#include "common/text/trim.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include <xlsxwriter.h>

namespace sheetimport {
namespace {

// One statement prepared once for all rows: on a server that saves a round trip per row.
class Prepared
{
public:
    Prepared(Database &db, const QString &sql) : m_db(db), m_query(db.connection())
    {
        m_query.setForwardOnly(true);
        if (!m_query.prepare(sql))
            fail();
    }
    QSqlQuery &exec(const QVariantList &values)
    {
        // Values bind by position, so the list must follow the order of the statement's
        // placeholders.
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, m_db.dialect().toDb(values[i]));
        if (!m_query.exec())
            fail();
        return m_query;
    }

private:
    [[noreturn]] void fail()
    {
        const QSqlError error = m_query.lastError();
        // A broken unique constraint gets its own kind, so a caller can tell a duplicate from
        // other failures.
        throw DbError(m_db.dialect().isUniqueViolation(error) ? DbError::Kind::Duplicate : DbError::Kind::Statement,
                      error.text());
    }

    Database &m_db;
    QSqlQuery m_query;
};

QString countStatement(const Table &table)
{
    return QStringLiteral("select count(*) from %1 where %2=?")
        .arg(QLatin1String(table.name), QLatin1String(table.columns.front().field));
}

QString numberRefusal(const Table &table, Prepared &count, const QString &number)
{
    const QString title = QString::fromUtf8(table.columns.front().title);
    if (number.isEmpty())
        return title + QStringLiteral("为空，不能导入！");
    if (number.contains(u'\''))
        return title + QStringLiteral("中有引号，不能导入！");
    QSqlQuery &found = count.exec({number});
    if (found.next() && found.value(0).toLongLong() > 0)
        return title + QStringLiteral("在数据库中重复，请检查！");
    return {};
}

QString insertStatement(const Table &table)
{
    // madeFields come first because table.values returns their values first. With madeFields {a}
    // and columns b and c this gives (a,b,c) values (?,?,?).
    QStringList fields = table.madeFields;
    for (const Column &c : table.columns)
        fields << QLatin1String(c.field);
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(table.name), fields.join(u','),
             QStringList(QList<QString>(fields.size(), QStringLiteral("?"))).join(u','));
}

// Where each column stands in the sheet; -1 for an optional one it lacks.
QList<int> positions(const Table &table, const QStringList &sheetTitles)
{
    QList<int> at;
    for (const Column &c : table.columns) {
        const QString title = QString::fromUtf8(c.title);
        // The match is exact, and when a title stands twice the first position is taken.
        const int position = sheetTitles.indexOf(title);
        if (position < 0 && !c.optional)
            throw ImportError(QStringLiteral("Excel文件的第1行缺少列标题“%1”，不能导入！").arg(title));
        at << position;
    }
    return at;
}

// The most characters each column's text may have, 0 for any: PostgreSQL refuses a longer text with
// its own error and SQLite would keep it whole.
QList<int> widths(const Table &table)
{
    QList<int> found;
    for (const Column &c : table.columns)
        found << schema::textWidth(QLatin1String(table.name), QLatin1String(c.field));
    return found;
}

// The cheap unit count goes first, as it is never below the character count. With a width of 4,
// three characters outside the basic plane take 6 units but count as 3, so they pass.
QString lengthRefusal(const Table &table, const QList<int> &widths, const QStringList &cells)
{
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const int width = widths[i];
        // characters as the database counts them, not UTF-16 units
        if (width > 0 && cells[i].size() > width && cells[i].toUcs4().size() > width)
            return QStringLiteral("%1超过%2个字符，不能导入！")
                .arg(QString::fromUtf8(table.columns[i].title))
                .arg(width);
    }
    return {};
}

QStringList trimmedCells(const QStringList &row, const QList<int> &at)
{
    QStringList cells;
    cells.reserve(at.size());
    for (int position : at)
        cells << trimBlanks(row.value(position));  // nothing at -1
    return cells;
}

}  // namespace

QStringList titles(const Table &table)
{
    QStringList all;
    for (const Column &c : table.columns)
        all << QString::fromUtf8(c.title);
    return all;
}

Outcome run(Database &db, const Table &table, const QStringList &sheetTitles, const QList<QStringList> &rows,
            const Progress &progress)
{
    if (rows.isEmpty())
        return {};  // an empty sheet imports nothing, whatever its titles
    const QList<int> at = positions(table, sheetTitles);
    const QList<int> widest = widths(table);
    // Begun before the statements so that the counts and inserts run inside it; being declared
    // first, it is also destroyed after them.
    Transaction transaction(db);
    Prepared count(db, countStatement(table));
    Prepared insert(db, insertStatement(table));
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = trimmedCells(rows[i], at);
        // Each check runs only while those before it found nothing, so the message names the row's
        // first fault in this order.
        QString refusal = numberRefusal(table, count, cells.front());
        if (refusal.isEmpty())
            refusal = table.refusal(db, cells);
        if (refusal.isEmpty())
            refusal = lengthRefusal(table, widest, cells);
        if (!refusal.isEmpty())  // the transaction rolls back
            return {0, QStringLiteral("要导入的EXCEL数据中，第%1行的%2").arg(i + 2).arg(refusal)};
        insert.exec(table.values(db, cells));
        // Told before the commit: the count is of rows inserted so far, which a later bad row
        // still undoes.
        if (progress)
            progress(i + 1, int(rows.size()));
    }
    transaction.commit();
    return {int(rows.size()), {}};
}

void writeTemplate(const QString &file, const QStringList &titles)
{
    const QString failed = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(file));
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    if (!book)
        throw ImportError(failed);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");  // numbers typed under the titles stay text: 0001 keeps its zeros
    for (lxw_col_t c = 0; c < lxw_col_t(titles.size()); ++c) {
        // The text format belongs to the whole column and so reaches cells not yet filled; the
        // title's own bold format overrides it in the first row.
        worksheet_set_column(sheet, c, c, 14, text);
        worksheet_write_string(sheet, 0, c, titles[c].toUtf8().constData(), bold);
    }
    // The library writes the file at this close, so a path that cannot be written shows up here.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw ImportError(failed);
}

}  // namespace sheetimport
