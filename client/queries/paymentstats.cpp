#include "client/queries/paymentstats.h"

namespace paymentstats {

namespace {

struct Shape
{
    const char *columns;  // besides the sums
    const char *groupBy;  // nullptr: the records one by one, newest first
};

Shape shapeOf(View view)
{
    switch (view) {
    case View::Detail:
        return {"pactinfo.htmc,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx,sfkjl.*", nullptr};
    case View::ByContract:
        return {"pactinfo.htmc,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx,sfkjl.htbh",
                "pactinfo.htmc,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx,sfkjl.htbh"};
    case View::ByPartners:
        return {"pactinfo.htjf,pactinfo.htyf,pactinfo.htje,pactinfo.money_type,pactinfo.htfl,pactinfo.sfklx",
                "pactinfo.htjf,pactinfo.htyf,pactinfo.htje,pactinfo.money_type,pactinfo.htfl,pactinfo.sfklx"};
    case View::BySalesperson:
        break;
    }
    return {"pactinfo.ywy,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx",
            "pactinfo.ywy,pactinfo.htfl,pactinfo.htje,pactinfo.money_type,pactinfo.sfklx"};
}

const char *const Sums = ",sum(sfkjl.sjje) as sjzje,(pactinfo.htje-sum(sfkjl.sjje)) as sqje,"
                         "sum(sfkjl.fpje) as fpzje,(pactinfo.htje-sum(sfkjl.fpje)) as wkpje";

}  // namespace

Query search(View view, const Condition &condition)
{
    const Shape shape = shapeOf(view);
    Condition joined = condition;
    joined.addFixed(QStringLiteral("pactinfo.htbh=sfkjl.htbh"));
    QString sql = QStringLiteral("select ") + QLatin1String(shape.columns) +
        (shape.groupBy ? QLatin1String(Sums) : QLatin1String()) + QStringLiteral(" from pactinfo,sfkjl") +
        joined.where();
    sql += shape.groupBy ? QStringLiteral(" group by ") + QLatin1String(shape.groupBy)
                         : QStringLiteral(" order by sfkjl.id desc");
    return {sql, joined.values()};
}

Query list(View view, Type type, const Dialect &dialect)
{
    Condition condition(dialect);
    if (type != Type::All)
        condition.addEqual(QStringLiteral("pactinfo.sfklx"),
                           type == Type::Receipts ? QStringLiteral("收款") : QStringLiteral("付款"));
    return search(view, condition);
}

}  // namespace paymentstats
