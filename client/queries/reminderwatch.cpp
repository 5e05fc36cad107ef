/*
 * Tells which reminders have become due since the last look by comparing keys built from each item
 * with a set of keys already seen. start() fills that set from whatever is due at the moment, and
 * newlyDue() runs the same collection again and keeps only items with an unknown key.
 * newlyPending() does likewise for approvals and shares the set; start() empties it and enters no
 * approvals, so the first call afterwards returns every step then waiting. The free functions at
 * the end only turn such lists into message text.
 */
#include "client/queries/reminderwatch.h"

#include "common/db/approval.h"
#include "common/db/database.h"

#include <QSqlQuery>

#include <utility>

namespace {

using reminders::Page;

// The pages the watch looks at, with the columns naming an item and its date. What is still owed
// on a contract ending soon is the same contract as "ending".
struct Watched
{
    Page page;
    const char *number;
    const char *name;
    const char *date;
};
// These names are put into the SQL text as they stand, so each must be a column of its page's
// query. Both notice pages use the same three, which lets keyOf() give a notice one key on either
// page.
constexpr Watched WatchedPages[] = {
    {Page::Starting, "htbh", "htmc", "start_date"},
    {Page::Ending, "htbh", "htmc", "end_date"},
    {Page::NoticesStarting, "tzbh", "tzmc", "kstx_date"},
    {Page::NoticesNow, "tzbh", "tzmc", "kstx_date"},
};

}  // namespace

ReminderWatch::ReminderWatch(std::function<QDate()> today) : m_today(std::move(today))
{}

void ReminderWatch::start(Database &db, int days)
{
    // Set before dueNow(), which reads it for the look-ahead.
    m_days = days;
    m_seen.clear();
    for (const Item &item : dueNow(db))
        m_seen.insert(keyOf(item));
}

QList<ReminderWatch::Item> ReminderWatch::newlyDue(Database &db)
{
    QList<Item> fresh;
    for (const Item &item : dueNow(db)) {
        const QString key = keyOf(item);
        if (!m_seen.contains(key)) {
            // Entered at once, so a notice found on both notice pages in one look is returned only
            // once, for the earlier page in WatchedPages.
            m_seen.insert(key);
            fresh << item;
        }
    }
    return fresh;
}

QStringList ReminderWatch::newlyPending(Database &db)
{
    QStringList fresh;
    for (const approval::Pending &p : approval::pending(db)) {
        // A contract reaching its next step gets a new key, "approval|12|1" and then
        // "approval|12|2". The prefix keeps these apart from the keys of keyOf(), which start with
        // a page number or "notice".
        const QString key = QStringLiteral("approval|%1|%2").arg(p.contractId).arg(p.step);
        if (!m_seen.contains(key)) {
            m_seen.insert(key);
            fresh << p.number + u' ' + p.name;
        }
    }
    return fresh;
}

QList<ReminderWatch::Item> ReminderWatch::dueNow(Database &db) const
{
    QList<Item> items;
    // Read once, so that all pages and keys of one look agree on the day even around midnight.
    const QDate today = m_today();
    for (const Watched &watched : WatchedPages) {
        const BoundQuery page = reminders::query(watched.page, today, m_days);
        QSqlQuery rows = db.exec(
            QStringLiteral("select %1, %2, %3 from (%4) due order by %3, %1")
                .arg(QLatin1String(watched.number), QLatin1String(watched.name), QLatin1String(watched.date), page.sql),
            page.values);
        while (rows.next())
            items << Item{watched.page, rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()};
    }
    // Only these items carry today's date in `on`; tomorrow their key differs and they are told
    // again.
    for (const duereminders::Due &due : duereminders::dueOn(db, today)) {
        items << Item{reminders::pageOf(due.kind),
                      due.contract,
                      due.name,
                      due.event.toString(QStringLiteral("yyyy-MM-dd")),
                      today,
                      due.instalment};
    }
    return items;
}

QString ReminderWatch::keyOf(const Item &item)
{
    // a notice starting soon and the same notice being reminded are one
    const bool notice = item.page == Page::NoticesStarting || item.page == Page::NoticesNow;
    // An item starting on 2024-05-01 gives "0|A1|2024-05-01|0|", with nothing at the end because a
    // null date has no text. The page number separates a contract's start from its end on the same
    // day.
    return (notice ? QStringLiteral("notice") : QString::number(int(item.page))) + u'|' + item.number + u'|' +
        item.date + u'|' + QString::number(item.instalment) + u'|' + item.on.toString(Qt::ISODate);
}

ReminderMessage reminderMessage(const QList<ReminderWatch::Item> &items)
{
    ReminderMessage message{
        QStringLiteral("合同及通知提醒"), {}, items.isEmpty() ? Page::Starting : items.first().page};
    for (const reminders::PageView &view : reminders::pages()) {
        QStringList names;
        for (const ReminderWatch::Item &item : items) {
            if (item.page == view.page)
                names << item.number + u' ' + item.name;
        }
        if (names.isEmpty())
            continue;
        if (!message.text.isEmpty())
            message.text += u'\n';
        constexpr int Shown = 3;
        // Five names give the count 5, the first three names and the mark for more. The names are
        // inserted last, because a later arg() would take a percent sign with a digit in them for
        // a placeholder.
        message.text += QStringLiteral("%1 %2 项：%3")
                            .arg(QString::fromUtf8(view.caption))
                            .arg(names.size())
                            .arg(names.mid(0, Shown).join(QStringLiteral("、")));
        if (names.size() > Shown)
            message.text += QStringLiteral(" 等");
    }
    return message;
}

void addPendingLine(ReminderMessage &message, const QStringList &contracts)
{
    if (contracts.isEmpty())
        return;
    constexpr int Shown = 3;
    message.text += (message.text.isEmpty() ? QString() : QStringLiteral("\n")) +
        QStringLiteral("待审批合同 %1 项：%2")
            .arg(contracts.size())
            .arg(contracts.mid(0, Shown).join(QStringLiteral("、"))) +
        (contracts.size() > Shown ? QStringLiteral(" 等") : QString());
}
