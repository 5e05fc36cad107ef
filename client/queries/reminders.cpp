/*
 * Supplies the reminder pages: their grids, their rows and the settings behind them. Five pages
 * read their rows through query(); the other three show reminders worked out by duereminders,
 * which dueRows() turns into rows and dueAt() turns back into a reminder. DuePages links those
 * three to their kinds and so decides which path a page takes. load() and save() keep the alert
 * switch and the number of days in baseset.
 */
#include "client/queries/reminders.h"

#include "client/queries/queryview.h"
#include "common/db/database.h"
#include "common/db/dataset.h"

#include <QSqlQuery>

namespace reminders {

namespace {

using queryview::column;
using queryview::contractColumn;
using F = DataGrid::Footer;

// Shared by the pages of starting and ending contracts, whose queries select every column of
// pactinfo.
QList<DataGrid::Column> contractColumns()
{
    return queryview::withTotals({contractColumn("htbh"), contractColumn("htmc"), contractColumn("start_date"),
                                  contractColumn("end_date"), contractColumn("htfl"), contractColumn("sfklx"),
                                  contractColumn("htje", F::Sum), contractColumn("money_type"), contractColumn("jsfs"),
                                  contractColumn("htqdrq"), contractColumn("htzt")});
}

// Year first and padded with zeros, so comparing two such texts gives the same order as comparing
// the dates. The conditions below depend on this.
QString day(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The rows whose date column lies from today to `days` ahead; an empty date is never one of them.
BoundQuery within(const QString &select, const char *dateColumn, const QDate &today, int days)
{
    // Both ends are included: on the 10th with 7 days ahead, the 10th and the 17th are both
    // listed. A negative number of days puts the end before the start and matches nothing. The
    // select text must not have a where of its own, as one is appended here.
    const QString column = QLatin1String(dateColumn);
    return {select + QStringLiteral(" where %1<>'' and %1>=? and %1<=?").arg(column),
            {day(today), day(today.addDays(days))}};
}

// A reminder due: its contract, the date it is about, and how far that is from today.
QList<DataGrid::Column> dueColumns(const char *dateTitle)
{
    // These fields must be among dueFields(), where ts is the bare number of days and zt its
    // wording.
    return queryview::withTotals({contractColumn("htbh"), contractColumn("htmc"), column("sjrq", dateTitle),
                                  column("zt", "提醒"), column("ts", "天数")});
}

// An instalment's also with what is still owed of it.
QList<DataGrid::Column> instalmentColumns()
{
    QList<DataGrid::Column> columns = dueColumns("应付日期");
    columns.push_back(column("wswfje", "未收(未付)金额", F::Sum));
    return columns;
}

// Read in both directions by pageOf() and kindOf(), so each page and each kind may occur once.
constexpr std::pair<Page, duereminders::Kind> DuePages[] = {{Page::TermEnds, duereminders::Kind::End},
                                                            {Page::NoticeDates, duereminders::Kind::Notice},
                                                            {Page::Instalments, duereminders::Kind::Instalment}};

}  // namespace

Page pageOf(duereminders::Kind kind)
{
    for (const auto &[page, itsKind] : DuePages) {
        if (itsKind == kind)
            return page;
    }
    // A kind missing from DuePages falls back to the first of the due pages.
    return Page::TermEnds;
}

std::optional<duereminders::Kind> kindOf(Page page)
{
    for (const auto &[itsPage, kind] : DuePages) {
        if (itsPage == page)
            return kind;
    }
    // No kind means that the page is filled by query() instead.
    return std::nullopt;
}

// Names the values of dueRows() position by position; a change in one needs the same change in the
// other. fqid has no grid column but travels with the row, so that dueAt() can tell which
// instalment it is.
QStringList dueFields()
{
    return {QStringLiteral("htbh"), QStringLiteral("htmc"), QStringLiteral("sjrq"),  QStringLiteral("ts"),
            QStringLiteral("zt"),   QStringLiteral("fqid"), QStringLiteral("wswfje")};
}

std::vector<QVariantList> dueRows(Page page, const QList<duereminders::Due> &due)
{
    std::vector<QVariantList> rows;
    for (const duereminders::Due &d : due) {
        // On a page without a kind the empty optional equals no reminder's kind, so the result is
        // empty.
        if (kindOf(page) == d.kind)
            rows.push_back({d.contract, d.name, day(d.event), qint64(d.days), daysText(d.days), d.instalment,
                            QVariant::fromValue(d.outstanding)});
    }
    return rows;
}

// The page must be one of the three in DuePages, because the optional is dereferenced without a
// test. Contract, name, date, days and instalment are read back from the row; the outstanding
// amount is not, and keeps its default.
duereminders::Due dueAt(Page page, const Dataset &list, int row)
{
    duereminders::Due due{
        *kindOf(page), list.value(row, QStringLiteral("htbh")).toString(),
        list.value(row, QStringLiteral("htmc")).toString(),
        QDate::fromString(list.value(row, QStringLiteral("sjrq")).toString(), QStringLiteral("yyyy-MM-dd"))};
    due.days = list.value(row, QStringLiteral("ts")).toInt();
    due.instalment = list.value(row, QStringLiteral("fqid")).toLongLong();
    return due;
}

// The sign chooses the wording: 3 gives "还有3天", -2 gives "已过2天" and 0 gives "今天".
QString daysText(int days)
{
    if (days == 0)
        return QStringLiteral("今天");
    return days > 0 ? QStringLiteral("还有%1天").arg(days) : QStringLiteral("已过%1天").arg(-days);
}

const std::vector<PageView> &pages()
{
    // Each page's columns must match the fields its source delivers, which is query() for the
    // first five and dueFields() for the last three.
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
        {Page::TermEnds, "合同到期提醒", "DBGridEh6", dueColumns("合同结束日期")},
        {Page::NoticeDates, "通知期提醒", "DBGridEh7", dueColumns("通知截止日期")},
        {Page::Instalments, "分期付款提醒", "DBGridEh8", instalmentColumns()},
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
        // An empty start date sorts before any date text, so the first comparison already drops
        // it.
        return {QStringLiteral("select * from tongzhi where kstx_date>=? and kstx_date<=?"),
                {day(today), day(today.addDays(days))}};
    case Page::NoticesNow:
        // Start and end day both count as running, and today is bound once for each comparison. A
        // notice that starts today can therefore be on this page and on the one of starting
        // notices.
        return {QStringLiteral("select * from tongzhi where kstx_date<=? and jstx_date>=?"), {day(today), day(today)}};
    case Page::TermEnds:
    case Page::NoticeDates:
    case Page::Instalments:
        break;  // worked out by duereminders, not a query
    }
    // The due pages get an empty query, so their rows have to come from dueRows().
    return {};
}

// Reads the first row of baseset and leaves the defaults of Settings when there is none. The alert
// is on for the value 1 alone; any other number, or an empty value, counts as off.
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
    // Has no where clause, so it changes every row of baseset but does not create one. The alert
    // is written as 1 or 0 to suit the test in load().
    db.exec(QStringLiteral("update baseset set httx_alert=?, httx_days=?"), {settings.alert ? 1 : 0, settings.days});
}

}  // namespace reminders
