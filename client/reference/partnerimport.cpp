/*
 * Describes the partner register to the generic sheet import. One Table names the target, pairs
 * each sheet title with its column, and carries two callbacks: one objects to a row, the other
 * computes the row's values. Import, title list and template all work from that table, so a column
 * added there reaches all three.
 */
#include "client/reference/partnerimport.h"

#include "client/foundation/shortcode.h"
#include "client/reference/partners.h"
#include "common/db/database.h"
#include "common/db/schema.h"
#include "common/text/settingsfolder.h"

namespace partnerimport {
namespace {

// By title, in the register's order; the short code and the class id are made from them.
constexpr int Name = 1, Class = 2;

// Name and Class are positions in table()'s title list, so reordering the titles there means
// changing these constants too.
QString refusal(Database &, const QStringList &cells)
{
    if (cells[Name].isEmpty())
        return QStringLiteral("单位名称为空，不能导入！");
    return {};
}

// A name may make a short code longer than its column: the start of it is enough to find the partner.
QString shortCodeOf(const QString &name)
{
    // Looked up once, at the first row, and kept for the life of the program.
    static const int width = schema::textWidth(QStringLiteral("wldwzl"), QStringLiteral("pyjm"));
    return shortcode::of(name).left(width);
}

QVariantList values(Database &db, const QStringList &cells)
{
    // A blank or unknown class comes back as 0 and is stored as a null lbid, while the typed class
    // text still goes to flmc. The two derived values lead, in the order pyjm, lbid that table()
    // lists them, and the cells follow in title order; changing one order means changing the
    // other.
    const qint64 classId = partners::classId(db, cells[Class]);
    QVariantList values{shortCodeOf(cells[Name]), classId > 0 ? QVariant(classId) : QVariant()};
    for (const QString &cell : cells)
        values << cell;
    return values;
}

}  // namespace

const sheetimport::Table &table()
{
    static const sheetimport::Table partners{"wldwzl",
                                             {{"单位编号", "dwbh"},
                                              {"单位名称", "dwmc"},
                                              {"单位分类", "flmc"},
                                              {"联系人", "lxr"},
                                              {"联系电话", "lxdh"},
                                              {"传真", "lxcz"},
                                              {"手机", "mobile"},
                                              {"联系地址", "lxdz"},
                                              {"邮政编码", "yzbm"},
                                              {"开户银行", "khyh"},
                                              {"银行帐号", "yhzh"},
                                              {"税号", "sh"},
                                              {"公司法人", "gsfr"},
                                              {"电子邮件", "dzyj"},
                                              {"备注", "bz"}},
                                             {QStringLiteral("pyjm"), QStringLiteral("lbid")},
                                             refusal,
                                             values};
    return partners;
}

QString templateFile()
{
    return shippedFile(QStringLiteral("往来单位资料导入模板.xlsx"));
}

void writeTemplate(const QString &file)
{
    sheetimport::writeTemplate(file, titles());
}

const QStringList &titles()
{
    static const QStringList all = sheetimport::titles(table());
    return all;
}

Outcome run(Database &db, const QStringList &sheetTitles, const QList<QStringList> &rows, const Progress &progress)
{
    return sheetimport::run(db, table(), sheetTitles, rows, progress);
}

}  // namespace partnerimport
