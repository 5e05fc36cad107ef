#pragma once
#include "common/db/duereminders.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class Database;
class QRandomGenerator;

// Years of a register lived through day by day: made-up contracts (fixed seed) with terms that
// renew, notice periods, payment plans, reminder days of their own or of their class; end dates
// and due dates moved, reminder days changed and instalments paid (early, late, in part) on
// scheduled days, and reminders acknowledged. Each day the register is
// edited as scheduled, the server's daily ending of terms runs, and the reminders the windows
// show are compared with what the schedule itself says is due that day (worked out from the
// schedule alone, event by event, never by asking the register).
namespace remindersim {

struct Figures
{
    int days = 0;
    qint64 expected = 0;
    qint64 raised = 0;
    qint64 missed = 0;    // expected, not raised
    qint64 extra = 0;     // raised, not expected (early, late, stale or acknowledged)
    qint64 repeated = 0;  // raised more than once on a day
    qint64 ends = 0;      // expected of each kind
    qint64 notices = 0;
    qint64 passedNotices = 0;  // of those, after the notice date
    qint64 instalments = 0;
    qint64 overdue = 0;  // of those, after the due date
    qint64 payments = 0;
    qint64 edits = 0;
    qint64 renewals = 0;  // written by the daily ending of terms
    qint64 acknowledged = 0;
    qint64 silenced = 0;     // expected reminders an acknowledgement took away
    QStringList mismatches;  // the first few, "yyyy-MM-dd missed|extra|repeated key"
    double seconds = 0;      // the run, without filling the register
};

class Simulation
{
public:
    Simulation(int contracts, int days, quint32 seed, const QDate &first = QDate(2027, 1, 1));

    // Writes the classes, the installation's reminder days and the contracts.
    void fill(Database &db) const;
    // Lives through the days; `db` was filled first.
    Figures run(Database &db);

    struct Edit
    {
        enum class What { MoveEnd, ContractDays, ClassDays, MoveDue } what;
        int day;
        int target;          // the contract's or the class's index
        QDate date;          // MoveEnd: the new end; MoveDue: the new due date
        QList<int> days;     // the new reminder days; empty: none of its own
        int instalment = 0;  // MoveDue: its index in the plan
    };
    struct Payment
    {
        int day;
        int amount;  // whole yuan
    };
    struct Instalment
    {
        QDate due;
        int amount;                     // whole yuan
        std::vector<Payment> payments;  // by day, each naming the instalment
        int settledOn;                  // the day the payments reach the amount; past the last day: never
    };
    struct Contract
    {
        QString number;
        int classIndex;
        QList<int> days;  // its own reminder days; empty: its class's
        QDate end;
        bool renews;
        int renewalMonths;
        bool renewalInYears;
        int renewalsAllowed;  // 0: no limit
        int noticeCount;      // 0: no notice period
        bool noticeInMonths;
        std::vector<Instalment> plan;
    };
    struct Class
    {
        int parent;  // -1: under the root
        QList<int> days;
    };

private:
    struct Expected
    {
        QString key;    // as the reminders are compared
        QString event;  // what an acknowledgement names
        duereminders::Kind kind;
        bool passed;
    };
    void expect();
    void expectSegment(int contract, int from, int to);
    void expectTerms(int contract, int from, int to);
    void expectInstalments(int contract, int from, int to);
    void add(int contract, duereminders::Kind kind, const QDate &event, int instalment, int day, int from, int to);
    void plan(QRandomGenerator &random, Contract &contract, int index);
    void pay(Database &db, int day, qint64 &payments) const;
    QList<int> daysOf(int contract, int day) const;

    QDate m_first;
    int m_days;
    QList<int> m_installation;
    std::vector<Class> m_classes;
    std::vector<Contract> m_contracts;
    std::vector<Edit> m_edits;                      // by day
    std::vector<std::vector<Expected>> m_expected;  // by day
};

}  // namespace remindersim
