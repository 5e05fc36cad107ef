#include "client/reference/partnerimport.h"

#include "client/foundation/shortcode.h"
#include "client/reference/partners.h"
#include "common/db/database.h"
#include "common/text/trim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

namespace partnerimport {
namespace {

struct Column
{
    const char *title;
    const char *field;
};
// By title, in the register's order; the short code and the class id are made from them.
const Column Columns[] = {
    {"单位编号", "dwbh"}, {"单位名称", "dwmc"}, {"单位分类", "flmc"}, {"联系人", "lxr"},    {"联系电话", "lxdh"},
    {"传真", "lxcz"},     {"手机", "mobile"},   {"联系地址", "lxdz"}, {"邮政编码", "yzbm"}, {"开户银行", "khyh"},
    {"银行帐号", "yhzh"}, {"税号", "sh"},       {"公司法人", "gsfr"}, {"电子邮件", "dzyj"}, {"备注", "bz"},
};
constexpr int Number = 0, Name = 1, Class = 2;

QString insertStatement()
{
    QStringList fields{QStringLiteral("pyjm"), QStringLiteral("lbid")};
    for (const Column &c : Columns)
        fields << QLatin1String(c.field);
    return QStringLiteral("insert into wldwzl (%1) values (%2)")
        .arg(fields.join(u','), QStringList(QList<QString>(fields.size(), QStringLiteral("?"))).join(u','));
}

QString rowMessage(int line, const char *what)
{
    return QStringLiteral("要导入的EXCEL数据中，第%1行的%2").arg(line).arg(QString::fromUtf8(what));
}

// Where each column stands in the sheet.
QList<int> positions(const QStringList &sheetTitles)
{
    QList<int> at;
    for (const Column &c : Columns) {
        const QString title = QString::fromUtf8(c.title);
        const int position = sheetTitles.indexOf(title);
        if (position < 0)
            throw ImportError(QStringLiteral("Excel文件的第1行缺少列标题“%1”，不能导入！").arg(title));
        at << position;
    }
    return at;
}

}  // namespace

QString templateFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("往来单位资料导入模板.xlsx"));
}

void writeTemplate(const QString &file)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    if (!book)
        throw ImportError(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(file)));
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");  // numbers typed under the titles stay text: 0001 keeps its zeros
    for (lxw_col_t c = 0; c < lxw_col_t(std::size(Columns)); ++c) {
        worksheet_set_column(sheet, c, c, 14, text);
        worksheet_write_string(sheet, 0, c, Columns[c].title, bold);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw ImportError(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(file)));
}

const QStringList &titles()
{
    static const QStringList all = [] {
        QStringList t;
        for (const Column &c : Columns)
            t << QString::fromUtf8(c.title);
        return t;
    }();
    return all;
}

Outcome run(Database &db, const QStringList &sheetTitles, const QList<QStringList> &rows, const Progress &progress)
{
    if (rows.isEmpty())
        return {};  // an empty sheet imports nothing, whatever its titles
    const QList<int> at = positions(sheetTitles);
    const QString insert = insertStatement();
    Transaction transaction(db);
    for (int i = 0; i < rows.size(); ++i) {
        const int line = i + 2;
        QStringList cells;
        for (int position : at)
            cells << trimBlanks(rows[i].value(position));
        const QString &number = cells[Number];
        QString refusal;
        if (number.isEmpty())
            refusal = rowMessage(line, "单位编号为空，不能导入！");
        else if (number.contains(u'\''))
            refusal = rowMessage(line, "单位编号中有引号，不能导入！");
        else if (partners::numberTaken(db, number))
            refusal = rowMessage(line, "单位编号在数据库中重复，请检查！");
        else if (cells[Name].isEmpty())
            refusal = rowMessage(line, "单位名称为空，不能导入！");
        if (!refusal.isEmpty())
            return {0, refusal};  // the transaction rolls back
        const qint64 classId = partners::classId(db, cells[Class]);
        QVariantList values{shortcode::of(cells[Name]), classId > 0 ? QVariant(classId) : QVariant()};
        for (const QString &cell : cells)
            values << cell;
        db.exec(insert, values);
        if (progress)
            progress(i + 1, int(rows.size()));
    }
    transaction.commit();
    return {int(rows.size()), {}};
}

}  // namespace partnerimport
