/*
 * Describes the import of contracts to sheetimport: the target table, the pairs of sheet title and
 * database field, a check and a conversion. No row is read or written here; table() only hands the
 * two functions over. A row's cells are indexed in the order of the pairs, and values() relies on
 * refusal() having passed the same row.
 */
#include "client/register/contractimport.h"

#include "common/db/database.h"
#include "common/db/money.h"
#include "common/text/settingsfolder.h"

#include <QDate>

namespace contractimport {
namespace {

// Positions of the cells the checks and conversions need, in the order of the table below.
enum Cell {
    // Positions count from 0: 合同编号 is 0, so 合同名称 is 1, and 合同金额, the eighth pair, is 7. Inserting
    // or moving a pair in table() means renumbering here, because the compiler cannot notice a
    // mismatch.
    Name = 1,
    PaymentKind = 6,
    Amount = 7,
    Signed = 14,
    Starts = 15,
    Ends = 16,
    PartyA = 19,
    PartyB = 21,
    State = 23,
    Archived = 24,
    Entered = 26,
    EnteredBy = 27,
    Modified = 29,
};

// The application shows and reads every date in this form.
QDate dateOf(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// What the number's checks leave, in order.
QString refusal(Database &, const QStringList &cells)
{
    const auto empty = [&cells](Cell c) { return cells[c].isEmpty(); };
    // The tests run from top to bottom and the first failure is returned, so a row with neither a
    // name nor a valid amount is refused for the name alone. An empty result lets the row through.
    if (empty(Name))
        return QStringLiteral("合同名称为空，不能导入！");
    if (empty(PaymentKind))
        return QStringLiteral("收付类型为空，不能导入！");
    if (!Money::parse(cells[Amount]))
        return QStringLiteral("合同金额数据格式不是货币型，不能导入！");
    if (empty(State))
        return QStringLiteral("合同状态为空，不能导入！");
    if (empty(PartyA))
        return QStringLiteral("合同甲方为空，不能导入！");
    if (empty(PartyB))
        return QStringLiteral("合同乙方为空，不能导入！");
    if (empty(Archived))
        return QStringLiteral("合同归档为空，不能导入！");
    // Exactly these two texts pass, which lets values() treat whatever is not 是 as not archived.
    if (cells[Archived] != QStringLiteral("是") && cells[Archived] != QStringLiteral("否"))
        return QStringLiteral("合同归档只能填“是”或“否”，请检查！");
    // The entry date is the one date that must be valid: 2024-02-30 is refused here, while in the
    // signing, start, end or change date it would just be left out.
    if (!dateOf(cells[Entered]).isValid())
        return QStringLiteral("录入日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
    if (empty(EnteredBy))
        return QStringLiteral("录入人为空，不能导入！");
    return {};
}

// A date that is no date is not written.
QVariant optionalDate(const QString &text)
{
    const QDate date = dateOf(text);
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariantList values(Database &, const QStringList &cells)
{
    // Every cell starts as its text, and the lines below replace those that need a type. A column
    // they do not mention, such as 备注, goes on as a string.
    QVariantList values(cells.cbegin(), cells.cend());
    // The dereference needs a parsed amount; refusal() has tested the same cell with the same
    // function.
    values[Amount] = QVariant::fromValue(*Money::parse(cells[Amount]));
    values[Archived] = cells[Archived] == QStringLiteral("是");
    values[Entered] = dateOf(cells[Entered]);
    // These four may be empty or malformed without stopping the import, so they go through
    // optionalDate() and not dateOf().
    for (Cell c : {Signed, Starts, Ends, Modified})
        values[c] = optionalDate(cells[c]);
    return values;
}

}  // namespace

const sheetimport::Table &table()
{
    // Built on the first call and kept for the rest of the run, so callers may hold the reference.
    static const sheetimport::Table contracts{"pactinfo",
                                              {{"合同编号", "htbh"},
                                               {"合同名称", "htmc"},
                                               {"合同分类", "htfl"},
                                               {"所属项目", "ssxm"},
                                               {"合同形式", "htxs"},
                                               {"执行方式", "htzxfs"},
                                               {"收付类型", "sfklx"},
                                               {"合同金额", "htje"},
                                               {"结算方式", "jsfs"},
                                               {"货币类型", "money_type"},
                                               {"责任部门", "zrbm"},
                                               {"责任人", "zrr"},
                                               {"业务员", "ywy"},
                                               {"合同标的", "htbd"},
                                               {"签订日期", "htqdrq"},
                                               {"开始日期", "start_date"},
                                               {"结束日期", "end_date"},
                                               {"合同主要内容", "htzynr"},
                                               {"合同异常情况", "htycqk"},
                                               {"合同甲方", "htjf"},
                                               {"甲方负责人", "htjf_fzr"},
                                               {"合同乙方", "htyf"},
                                               {"乙方负责人", "htyf_fzr"},
                                               {"合同状态", "htzt"},
                                               {"合同归档", "htsfgd"},
                                               {"实物合同位置", "swhtwz"},
                                               {"录入日期", "htlrrq"},
                                               {"录入人", "lrr"},
                                               {"修改人", "xgr"},
                                               {"修改日期", "htxgrq"},
                                               {"备注", "bz"}},
                                              {},
                                              refusal,
                                              values};
    return contracts;
}

QString templateFile()
{
    return shippedFile(QStringLiteral("合同数据导入模板.xlsx"));
}

}  // namespace contractimport
