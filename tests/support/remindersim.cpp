/*
 * Checks due reminders against a schedule worked out separately, day by day over random contracts.
 * The constructor draws classes, contracts, payment plans and edits from one seeded generator,
 * then works out what each day should raise; fill writes the starting state to a database, and run
 * plays the days on it and compares. Call fill before run on the same database, since run reads
 * the stored instalments and then changes the rows. Days are counted from m_first, which is day 0,
 * and index m_expected. Both sides follow the same m_edits, sorted by day, so they must agree on
 * what an edit does.
 */
#include "tests/support/remindersim.h"

#include "common/db/contractterms.h"
#include "common/db/database.h"
#include "common/db/money.h"
#include "common/db/paymentplan.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <climits>

namespace remindersim {

using duereminders::Due;
using duereminders::Kind;

namespace {

constexpr int Shown = 20;  // mismatches kept for the failure message

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// An empty list gives an empty text, which is how a contract or class without days of its own is
// stored.
QString daysText(const QList<int> &days)
{
    QStringList parts;
    for (const int d : days)
        parts << QString::number(d);
    return parts.join(u',');
}

// A few of the usual reminder days, the largest first.
QList<int> someDays(QRandomGenerator &random)
{
    static const int choices[] = {120, 90, 45, 30, 14, 7, 3, 1, 0};
    QList<int> days;
    const int wanted = 1 + int(random.bounded(3));
    // A repeated draw is discarded and drawn again; at most three of the nine choices are wanted,
    // so the loop can end.
    while (days.size() < wanted) {
        const int d = choices[random.bounded(int(std::size(choices)))];
        if (!days.contains(d))
            days << d;
    }
    std::sort(days.begin(), days.end(), std::greater<>());
    return days;
}

// Never on the last days of a month, so that moving by months keeps the day.
QDate dayBefore28(const QDate &date)
{
    // The 28th goes back too: 28 to 31 January all become the 27th, a day that February also has,
    // so repeated month steps never get clamped.
    return date.day() > 27 ? QDate(date.year(), date.month(), 27) : date;
}

// A reminder as compared: its kind, contract, event date, days to it, and the instalment's number
// in its plan (0 for the terms).
QString keyOf(Kind kind, const QString &contract, const QDate &event, int days, int instalment)
{
    return duereminders::kindText(kind) + u'|' + contract + u'|' + dateText(event) + u'|' + QString::number(days) +
        u'|' + QString::number(instalment);
}

QString eventOf(Kind kind, const QString &contract, const QDate &event, int instalment)
{
    // Leaves out the days to the event, so one acknowledgement covers the later reminders of the
    // same event; a moved date makes a new event.
    return duereminders::kindText(kind) + u'|' + contract + u'|' + dateText(event) + u'|' + QString::number(instalment);
}

}  // namespace

// The draws come from one generator in a fixed order, so adding or moving one changes what follows
// it for the same seed. At least two days are needed, because edits fall on days 1 to days - 1.
Simulation::Simulation(int contracts, int days, quint32 seed, const QDate &first)
    : m_first(first), m_days(days), m_installation{90, 60, 30, 7}
{
    QRandomGenerator random(seed);
    // A parent of -1 means none. Class 1 has no days and takes 60 and 30 from class 0; class 2 has
    // neither days nor a parent and falls back to the installation's.
    m_classes = {{-1, {60, 30}}, {0, {}}, {-1, {}}, {-1, {45, 10, 1}}};
    for (int i = 0; i < contracts; ++i) {
        Contract c;
        c.number = QStringLiteral("HT%1").arg(i, 5, 10, QLatin1Char('0'));
        c.classIndex = int(random.bounded(int(m_classes.size())));
        if (random.bounded(4) == 0)
            c.days = someDays(random);
        c.end = dayBefore28(first.addDays(random.bounded(1500)));
        c.renews = random.bounded(10) < 6;
        static const int months[] = {1, 3, 6, 12, 24};
        c.renewalMonths = months[random.bounded(int(std::size(months)))];
        // Only 12 and 24 months can be put in years; the unit changes what fill stores, not the
        // length of the term.
        c.renewalInYears = c.renewalMonths % 12 == 0 && random.bounded(2) == 0;
        // Zero means renewal without limit, as expectTerms reads it.
        c.renewalsAllowed = int(random.bounded(4));
        c.noticeInMonths = random.bounded(2) == 0;
        // Half the contracts have no notice; the others have 1 or 2 months, or 5 to 60 days.
        c.noticeCount = random.bounded(2) == 0 ? 0
            : c.noticeInMonths                 ? 1 + int(random.bounded(2))
                                               : 5 + int(random.bounded(56));
        if (random.bounded(5) == 0)
            plan(random, c, i);
        m_contracts.push_back(c);
        // Seven contracts in ten get no edits of their own here; the others get one or two.
        if (random.bounded(10) >= 3)
            continue;
        for (int e = 1 + int(random.bounded(2)); e > 0; --e) {
            const int day = 1 + int(random.bounded(days - 1));
            // The new end is at least 26 days after the edit: 30 days on, less at most 4 when a
            // 31st goes back to the 27th.
            if (random.bounded(10) < 6)
                m_edits.push_back(
                    {Edit::What::MoveEnd, day, i, dayBefore28(first.addDays(day + 30 + random.bounded(670))), {}});
            else
                m_edits.push_back(
                    {Edit::What::ContractDays, day, i, {}, random.bounded(3) == 0 ? QList<int>() : someDays(random)});
        }
    }
    for (int e = 0; e < 3; ++e) {
        const int day = 1 + int(random.bounded(days - 1));
        m_edits.push_back({Edit::What::ClassDays,
                           day,
                           int(random.bounded(int(m_classes.size()))),
                           {},
                           random.bounded(3) == 0 ? QList<int>() : someDays(random)});
    }
    // Loops over the edits stop at the first one past their day, which needs this order. Being
    // stable, the sort lets the same edit win in run and in the expectations when two on one day
    // have the same target.
    std::stable_sort(m_edits.begin(), m_edits.end(), [](const Edit &a, const Edit &b) { return a.day < b.day; });
    // Must come last: it reads the finished contracts and the sorted edits.
    expect();
}

// Two to six monthly instalments of 100; each paid in full before or after its due date, in two
// parts, or in part only; one in ten has its due date moved some day.
void Simulation::plan(QRandomGenerator &random, Contract &contract, int index)
{
    const QDate first = dayBefore28(m_first.addDays(random.bounded(m_days)));
    for (int n = 2 + int(random.bounded(5)), k = 0; k < n; ++k) {
        // INT_MAX stands for never settled, and stays when the payments don't reach the amount.
        Instalment instalment{first.addMonths(k), 100, {}, INT_MAX};
        const int dueDay = int(m_first.daysTo(instalment.due));
        const int way = int(random.bounded(10));
        if (way < 4) {
            // Paid in full from 100 days before the due date to 59 days after it.
            instalment.payments.push_back({dueDay - 100 + int(random.bounded(160)), 100});
        } else if (way < 7) {
            const int firstPart = dueDay - 30 + int(random.bounded(60));
            instalment.payments.push_back({firstPart, 40});
            instalment.payments.push_back({firstPart + 1 + int(random.bounded(60)), 60});
        } else if (way < 9) {
            instalment.payments.push_back({dueDay + 1 + int(random.bounded(90)), 100});
        } else {
            instalment.payments.push_back({dueDay + int(random.bounded(20)), 30});  // the rest never
        }
        int paid = 0;
        for (const Payment &p : instalment.payments) {
            paid += p.amount;
            if (paid >= instalment.amount) {
                // A payment before day 0 is recorded on day 0, so it settles the instalment then.
                // Parts of 40 on day 50 and 60 on day 70 settle it on day 70.
                instalment.settledOn = std::max(p.day, 0);
                break;
            }
        }
        // The move is from 10 days back to 9 days on. Due dates start at least 28 days apart, so
        // the instalments keep their order and numbers even when neighbours move towards each
        // other. The payment days stay as drawn.
        if (random.bounded(10) == 0) {
            const int day = 1 + int(random.bounded(m_days - 1));
            m_edits.push_back(
                {Edit::What::MoveDue, day, index, instalment.due.addDays(-10 + int(random.bounded(20))), {}, k});
        }
        contract.plan.push_back(instalment);
    }
}

void Simulation::fill(Database &db) const
{
    Transaction tx(db, Transaction::Kind::Write);
    db.exec(QStringLiteral("update baseset set mrtxts=?"), {daysText(m_installation)});
    for (size_t i = 0; i < m_classes.size(); ++i) {
        // Ids are the class index plus one, so a class without a parent gets pid 0 and class 1 is
        // stored as id 2 under pid 1. The class edits in run count on the same shift.
        db.exec(QStringLiteral("insert into htfl (id, pid, htfl_name, txts) values (?, ?, ?, ?)"),
                {qint64(i + 1), qint64(m_classes[i].parent + 1), QStringLiteral("分类%1").arg(i),
                 daysText(m_classes[i].days)});
    }
    for (const Contract &c : m_contracts) {
        // The contract refers to its class by name, not by id. A renewal of 24 months held in
        // years is stored as 2 with the year unit, and the amount is the sum of the plan's
        // instalments of 100.
        db.exec(
            QStringLiteral("insert into pactinfo (htbh, htmc, htfl, end_date, zdxy, xyzq, xyzqdw, kxycs, yxycs, tzq, "
                           "tzqdw, txts, htje) values (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
            {c.number, QString(QStringLiteral("合同") + c.number), QStringLiteral("分类%1").arg(c.classIndex),
             dateText(c.end), c.renews ? 1 : 0, c.renewalInYears ? c.renewalMonths / 12 : c.renewalMonths,
             c.renewalInYears ? QStringLiteral("年") : QStringLiteral("月"), c.renewalsAllowed, c.noticeCount,
             c.noticeCount == 0     ? QString()
                 : c.noticeInMonths ? QStringLiteral("月")
                                    : QStringLiteral("天"),
             daysText(c.days), QVariant::fromValue(Money::fromWhole(100 * qint64(c.plan.size())))});
        // The plan is saved in order of due date; pay later looks for instalment k under qc k + 1.
        QList<paymentplan::Instalment> plan;
        for (const Instalment &i : c.plan)
            plan.push_back({0, 0, i.due, Money::fromWhole(i.amount), {}, {}});
        if (!plan.isEmpty())
            paymentplan::save(db, c.number, plan, {QStringLiteral("模拟"), m_first});
    }
    tx.commit();
}

// The reminder days in force for the contract on the day: its own, else its class's or the
// nearest class's above, else the installation's; with the day itself.
QList<int> Simulation::daysOf(int contract, int day) const
{
    QList<int> own = m_contracts[size_t(contract)].days;
    std::vector<QList<int>> classDays;
    for (const Class &c : m_classes)
        classDays.push_back(c.days);
    for (const Edit &e : m_edits) {
        // Edits of the day itself count, because run applies them before it asks for the
        // reminders.
        if (e.day > day)
            break;
        if (e.what == Edit::What::ContractDays && e.target == contract)
            own = e.days;
        else if (e.what == Edit::What::ClassDays)
            classDays[size_t(e.target)] = e.days;
    }
    QList<int> days = own;
    // An edit can empty a list as well as fill it, so the climb uses the lists as edited: a
    // contract in class 1 with both lists empty goes on to class 0.
    for (int c = m_contracts[size_t(contract)].classIndex; days.isEmpty() && c >= 0; c = m_classes[size_t(c)].parent)
        days = classDays[size_t(c)];
    if (days.isEmpty())
        days = m_installation;
    // Zero may already be among the days; a second one would count the same reminder twice in the
    // figures.
    if (!days.contains(0))
        days << 0;
    return days;
}

// Keeps a reminder only if its day is in [from, to), so callers may offer days outside the segment
// or the simulation. An event on day 40 has 7 days to go on day 33 and -2 on day 42, where it
// counts as passed.
void Simulation::add(int contract, Kind kind, const QDate &event, int instalment, int day, int from, int to)
{
    if (day < from || day >= to)
        return;
    const QString &number = m_contracts[size_t(contract)].number;
    const int before = int(m_first.addDays(day).daysTo(event));
    m_expected[size_t(day)].push_back(
        {keyOf(kind, number, event, before, instalment), eventOf(kind, number, event, instalment), kind, before < 0});
}

// Each term's end and notice date on each reminder day before them, and a passed notice each day
// until its term ends.
void Simulation::expectTerms(int contract, int from, int to)
{
    const Contract &c = m_contracts[size_t(contract)];
    QDate end = c.end;
    int done = 0;
    for (const Edit &e : m_edits) {
        if (e.day > from)
            break;
        if (e.what == Edit::What::MoveEnd && e.target == contract) {
            end = e.date;
            // A moved end starts the renewals afresh, matching the yxycs=0 that run writes.
            done = 0;
        }
    }
    const QList<int> days = daysOf(contract, from);
    const int furthest = *std::max_element(days.begin(), days.end());
    // Each segment walks again from the first term, and add drops what lies outside. Later terms
    // are expected while an earlier one still runs: with ends on days 50 and 80 and a reminder 60
    // days ahead, the second is due on day 20.
    for (;; ++done) {
        QDate notice;
        if (c.noticeCount > 0)
            notice = c.noticeInMonths ? end.addMonths(-c.noticeCount) : end.addDays(-c.noticeCount);
        const int endDay = int(m_first.daysTo(end));
        // Without a notice the end takes its place, so the check below works for both.
        const int noticeDay = notice.isValid() ? int(m_first.daysTo(notice)) : endDay;
        // The notice is never after the end, so this is the term's earliest reminder day, and
        // later terms start later still. With a notice on day 200 and 90 days as the furthest,
        // nothing falls before day 110.
        if (noticeDay - furthest >= to)
            break;
        for (const int d : days) {
            add(contract, Kind::End, end, 0, endDay - d, from, to);
            if (notice.isValid())
                add(contract, Kind::Notice, notice, 0, noticeDay - d, from, to);
        }
        if (notice.isValid()) {
            // A notice on day 70 of a term ending on day 100 is repeated on days 71 to 100, the
            // end included.
            for (int day = std::max(from, noticeDay + 1); day <= std::min(to - 1, endDay); ++day)
                add(contract, Kind::Notice, notice, 0, day, from, to);
        }
        // The check follows the term's reminders, so two allowed renewals give three terms.
        if (!c.renews || (c.renewalsAllowed > 0 && done >= c.renewalsAllowed))
            break;
        end = end.addMonths(c.renewalMonths);
    }
}

// Each instalment on each reminder day before its due date and each day once overdue, until the
// day its payments settle it.
void Simulation::expectInstalments(int contract, int from, int to)
{
    const Contract &c = m_contracts[size_t(contract)];
    const QList<int> days = daysOf(contract, from);
    for (int k = 0; k < int(c.plan.size()); ++k) {
        const Instalment &instalment = c.plan[size_t(k)];
        QDate due = instalment.due;
        for (const Edit &e : m_edits) {
            if (e.day > from)
                break;
            if (e.what == Edit::What::MoveDue && e.target == contract && e.instalment == k)
                due = e.date;
        }
        const int dueDay = int(m_first.daysTo(due));
        // The settling day is left out because run records payments before asking. Due on day 40
        // and settled on day 43, an instalment is overdue on days 41 and 42 only.
        const int until = std::min(to, instalment.settledOn);
        for (const int d : days)
            add(contract, Kind::Instalment, due, k + 1, dueDay - d, from, until);
        for (int day = std::max(from, dueDay + 1); day < until; ++day)
            add(contract, Kind::Instalment, due, k + 1, day, from, until);
    }
}

// Every reminder of the days [from, to), in which nothing of the contract is edited.
void Simulation::expectSegment(int contract, int from, int to)
{
    expectTerms(contract, from, to);
    expectInstalments(contract, from, to);
}

// Cuts each contract's days at the edits that may affect it, so its state is constant within a
// segment. Edits on days 12 and 30 of 100 give [0, 12), [12, 30) and [30, 100).
void Simulation::expect()
{
    m_expected.assign(size_t(m_days), {});
    QList<int> classEdits;
    for (const Edit &e : m_edits) {
        // Class edits cut the days of each contract whatever its class; a needless cut only splits
        // a segment and changes no result.
        if (e.what == Edit::What::ClassDays)
            classEdits << e.day;
    }
    for (int i = 0; i < int(m_contracts.size()); ++i) {
        QList<int> bounds = classEdits;
        for (const Edit &e : m_edits) {
            // The target of a class edit is a class index, so it must not be compared with a
            // contract's.
            if (e.target == i && e.what != Edit::What::ClassDays)
                bounds << e.day;
        }
        bounds << 0 << m_days;
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        for (int b = 0; b + 1 < bounds.size(); ++b)
            expectSegment(i, bounds[b], bounds[b + 1]);
    }
}

// The day's payments, each naming its instalment and recorded on the day (those before the first
// day on the first).
void Simulation::pay(Database &db, int day, qint64 &payments) const
{
    for (const Contract &c : m_contracts) {
        for (size_t k = 0; k < c.plan.size(); ++k) {
            for (const Payment &p : c.plan[k].payments) {
                if (std::max(p.day, 0) != day)
                    continue;
                const qint64 id =
                    db.scalar(QStringLiteral("select id from htfkjh where htbh=? and qc=?"), {c.number, qint64(k + 1)})
                        .toLongLong();
                // The counter belongs to the caller and runs on across days, which keeps the
                // payment numbers distinct.
                db.exec(QStringLiteral("insert into sfkjl (htbh, sfbh, sjje, sfrq, jhid) values (?, ?, ?, ?, ?)"),
                        {c.number, QStringLiteral("SF%1").arg(++payments),
                         QVariant::fromValue(Money::fromWhole(p.amount)), dateText(m_first.addDays(day)), id});
            }
        }
    }
}

// Each day goes in the order the expectations assume: edits, payments, renewal of ended terms,
// then the reminders. Acknowledgements come after the comparison and silence an event from the
// next day on.
Figures Simulation::run(Database &db)
{
    Figures f;
    f.days = m_days;
    QHash<qint64, int> numberOf;  // an instalment's number in its plan, by its id
    // Read once before the first day, so the comparison relies on instalments keeping their ids
    // when a plan is saved again with a moved date.
    QSqlQuery ids = db.exec(QStringLiteral("select id, qc from htfkjh"));
    while (ids.next())
        numberOf.insert(ids.value(0).toLongLong(), ids.value(1).toInt());
    QSet<QString> acknowledged;
    size_t nextEdit = 0;
    QElapsedTimer timer;
    timer.start();
    const auto mismatch = [&](int day, const char *what, const QString &key) {
        // Only the list is capped; the counts of missed, extra and repeated reminders go on.
        if (f.mismatches.size() < Shown)
            f.mismatches << dateText(m_first.addDays(day)) + u' ' + QLatin1String(what) + u' ' + key;
    };
    for (int day = 0; day < m_days; ++day) {
        const QDate today = m_first.addDays(day);
        for (; nextEdit < m_edits.size() && m_edits[nextEdit].day == day; ++nextEdit) {
            const Edit &e = m_edits[nextEdit];
            const QString &number = m_contracts[size_t(e.target)].number;
            if (e.what == Edit::What::MoveEnd) {
                db.exec(QStringLiteral("update pactinfo set end_date=?, yxycs=0 where htbh=?"),
                        {dateText(e.date), number});
            } else if (e.what == Edit::What::ContractDays) {
                db.exec(QStringLiteral("update pactinfo set txts=? where htbh=?"), {daysText(e.days), number});
            } else if (e.what == Edit::What::ClassDays) {
                db.exec(QStringLiteral("update htfl set txts=? where id=?"), {daysText(e.days), e.target + 1});
            } else {
                QList<paymentplan::Instalment> plan = paymentplan::planOf(db, number);
                plan[e.instalment].due = e.date;
                paymentplan::save(db, number, plan, {QStringLiteral("模拟"), today});
            }
            ++f.edits;
        }
        pay(db, day, f.payments);
        f.renewals += contractterms::advanceEndedTerms(db, today).renewals;

        QHash<QString, int> raised;
        const QList<Due> due = duereminders::dueOn(db, today);
        const auto keyOfDue = [&](const Due &d) {
            return keyOf(d.kind, d.contract, d.event, d.days, numberOf.value(d.instalment));
        };
        for (const Due &d : due)
            ++raised[keyOfDue(d)];
        f.raised += due.size();

        QSet<QString> expected;
        for (const Expected &e : m_expected[size_t(day)]) {
            // A silenced reminder isn't put in the expected set, so if it is raised all the same
            // it shows up as extra.
            if (acknowledged.contains(e.event)) {
                ++f.silenced;
                continue;
            }
            expected.insert(e.key);
            f.ends += e.kind == Kind::End;
            f.notices += e.kind == Kind::Notice;
            // Passed notices are counted among the notices as well, and overdue instalments among
            // the instalments.
            f.passedNotices += e.kind == Kind::Notice && e.passed;
            f.instalments += e.kind == Kind::Instalment;
            f.overdue += e.kind == Kind::Instalment && e.passed;
            if (!raised.contains(e.key)) {
                ++f.missed;
                mismatch(day, "missed", e.key);
            }
        }
        f.expected += expected.size();
        for (auto r = raised.cbegin(); r != raised.cend(); ++r) {
            if (!expected.contains(r.key())) {
                f.extra += r.value();
                mismatch(day, "extra", r.key());
            } else if (r.value() > 1) {
                // Counts only the surplus: a reminder raised three times adds 2.
                f.repeated += r.value() - 1;
                mismatch(day, "repeated", r.key());
            }
        }
        // one in nine of what the schedule says is due is dealt with on the day (chosen by a checksum:
        // qHash is seeded anew in each process)
        for (const Due &d : due) {
            const QString event = eventOf(d.kind, d.contract, d.event, numberOf.value(d.instalment));
            // Reminders that weren't expected are never acknowledged, and two of the same event on
            // one day lead to a single acknowledgement.
            if (qChecksum(event.toUtf8()) % 9 != 0 || acknowledged.contains(event) || !expected.contains(keyOfDue(d)))
                continue;
            duereminders::acknowledge(db, d, QStringLiteral("模拟"), QDateTime(today, QTime(17, 0)));
            acknowledged.insert(event);
            ++f.acknowledged;
        }
    }
    f.seconds = timer.nsecsElapsed() / 1e9;
    return f;
}

}  // namespace remindersim
