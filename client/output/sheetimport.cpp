#include "client/output/sheetimport.h"

#include "common/db/database.h"
#include "common/text/trim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

namespace sheetimport {
namespace {

QString insertStatement(const Table &table)
{
    QStringList fields = table.madeFields;
    for (const Column &c : table.columns)
        fields << QLatin1String(c.field);
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(table.name), fields.join(u','),
             QStringList(QList<QString>(fields.size(), QStringLiteral("?"))).join(u','));
}

// Where each column stands in the sheet.
QList<int> positions(const Table &table, const QStringList &sheetTitles)
{
    QList<int> at;
    for (const QString &title : titles(table)) {
        const int position = sheetTitles.indexOf(title);
        if (position < 0)
            throw ImportError(QStringLiteral("Excel文件的第1行缺少列标题“%1”，不能导入！").arg(title));
        at << position;
    }
    return at;
}

QStringList trimmedCells(const QStringList &row, const QList<int> &at)
{
    QStringList cells;
    cells.reserve(at.size());
    for (int position : at)
        cells << trimBlanks(row.value(position));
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
    const QString insert = insertStatement(table);
    Transaction transaction(db);
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList cells = trimmedCells(rows[i], at);
        const QString refusal = table.refusal(db, cells);
        if (!refusal.isEmpty())  // the transaction rolls back
            return {0, QStringLiteral("要导入的EXCEL数据中，第%1行的%2").arg(i + 2).arg(refusal)};
        db.exec(insert, table.values(db, cells));
        if (progress)
            progress(i + 1, int(rows.size()));
    }
    transaction.commit();
    return {int(rows.size()), {}};
}

QString besideProgram(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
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
        worksheet_set_column(sheet, c, c, 14, text);
        worksheet_write_string(sheet, 0, c, titles[c].toUtf8().constData(), bold);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw ImportError(failed);
}

}  // namespace sheetimport
