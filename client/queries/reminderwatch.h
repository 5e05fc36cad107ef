#pragma once
#include "client/queries/reminders.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class Database;

// While an operator works, finds the contracts and notices that have come into the reminder window
// since the last look, so that they can be told without a box. What the window held when the watch
// started counts as seen: the reminder window shown at login listed it. Each contract or notice is
// told once for each of its dates on this workstation, and a reminder due once on each day it is
// due (a passed notice date each day until it is dealt with).
class ReminderWatch
{
public:
    struct Item
    {
        reminders::Page page;
        QString number;  // contract or notice number
        QString name;
        QString date;  // the date that brought it into the window
        // A reminder due (an end, a notice date, an instalment) is told on each day it is due.
        QDate on = {};
        qint64 instalment = 0;
    };

    explicit ReminderWatch(std::function<QDate()> today = &QDate::currentDate);

    // These throw DbError.
    void start(Database &db, int days);
    // What is newly due since the last look, in the order of the reminder window's tabs.
    QList<Item> newlyDue(Database &db);
    // The contracts ("number name") newly waiting for this operator's approval, each step told once.
    QStringList newlyPending(Database &db);

private:
    QList<Item> dueNow(Database &db) const;
    static QString keyOf(const Item &item);

    std::function<QDate()> m_today;
    int m_days = 7;
    QSet<QString> m_seen;
};

// The desktop message for what is newly due: a title and a line for each tab concerned.
struct ReminderMessage
{
    QString title;
    QString text;
    reminders::Page firstPage;
};
ReminderMessage reminderMessage(const QList<ReminderWatch::Item> &items);
// The message with a line for the contracts waiting for approval.
void addPendingLine(ReminderMessage &message, const QStringList &contracts);
