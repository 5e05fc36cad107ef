#include "client/queries/reminders.h"

#include "client/queries/queryview.h"
#include "common/db/database.h"

#include <QSqlQuery>

namespace reminders {

namespace {

using queryview::column;
using queryview::contractColumn;
using F = DataGrid::Footer;

QList<DataGrid::Column> contractColumns()
{
    return queryview::withTotals({contractColumn("htbh"), contractColumn("htmc"), contractColumn("start_date"),
                                  contractColumn("end_date"), contractColumn("htfl"), contractColumn("sfklx"),
                                  contractColumn("htje", F::Sum), contractColumn("money_type"), contractColumn("jsfs"),
                                  contractColumn("htqdrq"), contractColumn("htzt")});
}

QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The rows whose date column lies from today to `days` ahead; an empty date is never one of them.
BoundQuery within(const QString &select, const char *dateColumn, const QDate &today, int days)
{
    const QString column = QLatin1String(dateColumn);
    return {select + QStringLiteral(" where %1<>'' and %1>=? and %1<=?").arg(column),
            {day(today), day(today.addDays(days))}};
}

}  // namespace

const std::vector<PageView> &pages()
{
    static const std::vector<PageView> all = {
        {Page::Starting, "即将开始的合同", "DBGridEh1", contractColumns()},
        {Page::Ending, "即将结束的合同", "DBGridEh2", contractColumns()},
        {Page::Outstanding, "即将结束的合同应收(应付)款", "DBGridEh5",
         queryview::withTotals({contractColumn("htbh"), contractColumn("htmc"), column("end_date", "合同结束日期"),
                                contractColumn("sfklx"), contractColumn("htje", F::Sum), contractColumn("money_type"),
                                column("ysyfje", "已收(已付)金额", F::Sum), column("wswfje", "未收(未付)金额", F::Sum),
                                contractColumn("htfl")})},
        {Page::NoticesStarting, "即将开始的通知", "DBGridEh3",
         queryview::withTotals({column("tzbh", "通知编号"), column("tzmc", "通知名称"), column("tznr", "通知内容"),
                                column("kstx_date", "开始提醒时间"), column("tzry", "通知人员"),
                                column("zycd", "重要程度"), column("tznb", "通知类别"),
                                column("jstx_date", "结束提醒时间"), column("bz", "备注")})},
        {Page::NoticesNow, "正在提醒的通知", "DBGridEh4",
         queryview::withTotals({column("tzbh", "通知编号"), column("tzmc", "通知名称"), column("tznr", "通知内容"),
                                column("kstx_date", "开始提醒时间"), column("jstx_date", "结束提醒时间"),
                                column("tzry", "通知人员"), column("zycd", "重要程度"), column("tznb", "通知类别"),
                                column("bz", "备注")})},
    };
    return all;
}

BoundQuery query(Page page, const QDate &today, int days)
{
    switch (page) {
    case Page::Starting:
        return within(QStringLiteral("select * from pactinfo"), "start_date", today, days);
    case Page::Ending:
        return within(QStringLiteral("select * from pactinfo"), "end_date", today, days);
    case Page::Outstanding:
        // A contract without records has nothing received and nothing computed owed: both empty.
        return within(QStringLiteral("select htbh,htmc,end_date,sfklx,htje,money_type,htfl,"
                                     "(select sum(sjje) from sfkjl where htbh=pactinfo.htbh) as ysyfje,"
                                     "(pactinfo.htje-(select sum(sjje) from sfkjl where htbh=pactinfo.htbh)) as wswfje "
                                     "from pactinfo"),
                      "end_date", today, days);
    case Page::NoticesStarting:
        return {QStringLiteral("select * from tongzhi where kstx_date>=? and kstx_date<=?"),
                {day(today), day(today.addDays(days))}};
    case Page::NoticesNow:
        break;
    }
    return {QStringLiteral("select * from tongzhi where kstx_date<=? and jstx_date>=?"), {day(today), day(today)}};
}

Settings load(Database &db)
{
    QSqlQuery row = db.exec(QStringLiteral("select httx_alert, httx_days from baseset"));
    Settings settings;
    if (row.next())
        settings = {row.value(0).toInt() == 1, row.value(1).toInt()};
    return settings;
}

void save(Database &db, const Settings &settings)
{
    db.exec(QStringLiteral("update baseset set httx_alert=?, httx_days=?"), {settings.alert ? 1 : 0, settings.days});
}

}  // namespace reminders
