/*
 * Describes the contract register to the sheet import: the columns, a check for each row and the
 * conversion of its cells to database values. `table` bundles these as `templateColumns`,
 * `refusal` and `values`. The cells arrive as texts by column position, so the `Cell` positions,
 * the field list and `TermFields` must agree. `values` relies on the checks in `refusal` having
 * passed for the same row.
 */
#include "client/register/contractimport.h"

#include "common/db/contractcolumns.h"
#include "common/db/contractterms.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "common/text/settingsfolder.h"

#include <QDate>

#include <optional>
#include <utility>

namespace contractimport {
namespace {

// Positions of the cells the checks and conversions need, in the order of the table below.
enum Cell {
    // Positions count from 0, and 0 is the contract number `htbh`. Inserting a column in the field
    // list shifts each position after it.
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
    // the terms, which older workbooks lack
    Renews = 31,
    // Counts on from 31, so this is 32 and `ReminderDays` ends at 38. The order must follow
    // `TermFields`, and each unit must come right after its count, since `termsRefusal` finds the
    // count at the unit's position less one.
    Renewal,
    RenewalUnit,
    RenewalsAllowed,
    RenewalsDone,
    Notice,
    NoticeUnit,
    ReminderDays,
};

// The terms' columns, after the register's.
const char *const TermFields[] = {"zdxy", "xyzq", "xyzqdw", "kxycs", "yxycs", "tzq", "tzqdw", "txts"};
// A flag as typed, or as the grid exports it.
const QStringList Yes = {QStringLiteral("是"), QStringLiteral("1")};
// Built from `Yes`, which therefore has to be defined above it.
const QStringList YesOrNo = Yes + QStringList{QStringLiteral("否"), QStringLiteral("0")};
using contractterms::countFromText;

// Returns the first objection to the terms, or an empty text when there is none.
QString termsRefusal(const QStringList &cells)
{
    // Index into `TermFields`: `Notice` is 36, and 36 - 31 = 5 gives "tzq".
    const auto title = [](Cell c) { return QString::fromUtf8(contractColumn(TermFields[c - Renews]).title); };
    if (!cells[Renews].isEmpty() && !YesOrNo.contains(cells[Renews]))
        return QStringLiteral("自动续约只能填“是”或“否”，请检查！");
    // Has to come before the steps below, which dereference the parsed counts without testing them
    // again.
    for (Cell c : {Renewal, RenewalsAllowed, RenewalsDone, Notice}) {
        if (!countFromText(cells[c]))
            return title(c) + QStringLiteral("只能填0或正整数，不能导入！");
    }
    const std::pair<Cell, QStringList> units[] = {{RenewalUnit, contractterms::unitTexts(contractterms::RenewalUnits)},
                                                  {NoticeUnit, contractterms::unitTexts(contractterms::NoticeUnits)}};
    for (const auto &[unit, allowed] : units) {
        if (!cells[unit].isEmpty() && !allowed.contains(cells[unit]))
            return title(unit) + QStringLiteral("只能填“%1”，请检查！").arg(allowed.join(QStringLiteral("”或“")));
        // A unit is required only with a count above 0. For `NoticeUnit` at 37 the count is in
        // cell 36, so a notice of 30 with no unit is refused, while 0 with no unit passes.
        if (*countFromText(cells[unit - 1]) > 0 && cells[unit].isEmpty())
            return title(unit) + QStringLiteral("为空，不能导入！");
    }
    // Automatic renewal needs a period to renew by, so a count of 0 is refused here although it is
    // valid otherwise.
    if (Yes.contains(cells[Renews]) && *countFromText(cells[Renewal]) == 0)
        return QStringLiteral("自动续约的合同续约周期为空，不能导入！");
    if (!contractterms::parseOffsets(cells[ReminderDays]))
        return contractterms::offsetsRefusal(title(ReminderDays));
    return {};
}

// The application shows and reads every date in this form.
QDate dateOf(const QString &text)
{
    // Text in another form gives an invalid date rather than an error; callers test for that.
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// What the number's checks leave, in order.
QString refusal(Database &, const QStringList &cells)
{
    const auto empty = [&cells](Cell c) { return cells[c].isEmpty(); };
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
    if (!YesOrNo.contains(cells[Archived]))
        return QStringLiteral("合同归档只能填“是”或“否”，请检查！");
    // The entry date is the one date a row must have; the four others go through `optionalDate`
    // and may be missing.
    if (!dateOf(cells[Entered]).isValid())
        return QStringLiteral("录入日期格式不是日期型，日期格式为“yyyy-mm-dd”！");
    if (empty(EnteredBy))
        return QStringLiteral("录入人为空，不能导入！");
    // The terms come last, so a row with several faults is reported by its first one in this
    // order.
    return termsRefusal(cells);
}

// A date that is no date is not written.
QVariant optionalDate(const QString &text)
{
    const QDate date = dateOf(text);
    // An empty `QVariant` is written as null, so the row is still imported without that date.
    return date.isValid() ? QVariant(date) : QVariant();
}

// Starts with the cells as they are and replaces those that need a type; the rest stay texts. The
// parsed results are dereferenced directly, which is valid only for a row `refusal` let through.
QVariantList values(Database &, const QStringList &cells)
{
    QVariantList values(cells.cbegin(), cells.cend());
    values[Amount] = QVariant::fromValue(*Money::parse(cells[Amount]));
    values[Archived] = Yes.contains(cells[Archived]);
    values[Entered] = dateOf(cells[Entered]);
    for (Cell c : {Signed, Starts, Ends, Modified})
        values[c] = optionalDate(cells[c]);
    values[Renews] = Yes.contains(cells[Renews]) ? 1 : 0;
    for (Cell c : {Renewal, RenewalsAllowed, RenewalsDone, Notice})
        values[c] = *countFromText(cells[c]);
    // Parsed and written back, so the database gets the offsets in the form `offsetsText`
    // produces, however they were typed.
    values[ReminderDays] = contractterms::offsetsText(*contractterms::parseOffsets(cells[ReminderDays]));
    return values;
}

// The template's columns, in the order of its sheet, under the register's titles.
std::vector<sheetimport::Column> templateColumns()
{
    // 31 fields, at positions 0 to 30, which is why the terms start at 31. The titles come from
    // the contract columns, so a title changed there changes what a sheet must carry.
    static const char *const Fields[] = {"htbh",   "htmc",       "htfl",       "ssxm",   "htxs",   "htzxfs", "sfklx",
                                         "htje",   "jsfs",       "money_type", "zrbm",   "zrr",    "ywy",    "htbd",
                                         "htqdrq", "start_date", "end_date",   "htzynr", "htycqk", "htjf",   "htjf_fzr",
                                         "htyf",   "htyf_fzr",   "htzt",       "htsfgd", "swhtwz", "htlrrq", "lrr",
                                         "xgr",    "htxgrq",     "bz"};
    std::vector<sheetimport::Column> columns;
    for (const char *field : Fields)
        columns.push_back({contractColumn(field).title, field});
    // The `true` marks these columns as ones a sheet may lack.
    for (const char *field : TermFields)
        columns.push_back({contractColumn(field).title, field, true});
    return columns;
}

}  // namespace

const sheetimport::Table &table()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const sheetimport::Table contracts{"pactinfo", templateColumns(), {}, refusal, values};
    return contracts;
}

QString templateFile()
{
    return shippedFile(QStringLiteral("合同数据导入模板.xlsx"));
}

}  // namespace contractimport
