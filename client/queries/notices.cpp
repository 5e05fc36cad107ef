/*
 * Builds the queries for the notice list and its search by one field, and supplies the choices the
 * search offers. A caller picks an entry of searchFields() and passes it to search(), which turns
 * the input into a condition between the same select and ordering that all() uses.
 */
#include "client/queries/notices.h"

#include "common/db/condition.h"
#include "common/text/trim.h"

namespace notices {

namespace {

const QString Select = QStringLiteral("select * from tongzhi");
// Starts with a blank because it is appended directly to the table name or the where clause.
const QString Newest = QStringLiteral(" order by id desc");

}  // namespace

BoundQuery all()
{
    return {Select + Newest, {}};
}

QStringList importanceLevels()
{
    return {QStringLiteral("不重要"), QStringLiteral("重要"), QStringLiteral("最重要"), QStringLiteral("非常重要")};
}

QStringList categories()
{
    return {QStringLiteral("会议通知"), QStringLiteral("劳动通知"), QStringLiteral("培训通知"),
            QStringLiteral("其它通知")};
}

const std::vector<SearchField> &searchFields()
{
    using Input = SearchField::Input;
    // The column names go into the SQL text as they stand, while what the operator enters is
    // handed to the condition.
    static const std::vector<SearchField> fields = {
        {"通知编号", "tzbh", Input::Text},
        {"通知名称", "tzmc", Input::Text},
        {"通知内容", "tznr", Input::Text},
        {"通知人员", "tzry", Input::Text},
        {"重要程度", "zycd", Input::Importance},
        {"通知类别", "tznb", Input::Category},
        {"开始提醒时间", "kstx_date", Input::Dates},
        {"结束提醒时间", "jstx_date", Input::Dates},
        {"备注", "bz", Input::Text},
        {"录入日期", "lrrq", Input::Dates},
        {"录入人", "lrr", Input::Text},
        {"修改日期", "xgrq", Input::Dates},
        {"修改人", "xgr", Input::Text},
    };
    return fields;
}

BoundQuery search(const Dialect &dialect, const SearchField &field, const QString &text, const QDate &from,
                  const QDate &to, bool exact)
{
    Condition condition(dialect);
    const QString column = QLatin1String(field.column);
    const QString value = trimBlanks(text);
    if (field.input == SearchField::Input::Dates)
        condition.addDateRange(column, from, to);
    else if (field.input == SearchField::Input::Importance || (exact && value.isEmpty()))
        condition.addEqual(column, value);  // a blank text is searched for too: fields left empty
    else
        condition.addText(column, value, exact);
    return {Select + condition.where() + Newest, condition.values()};
}

}  // namespace notices
