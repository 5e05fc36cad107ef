#pragma once
#include <QCalendarWidget>
#include <QDate>
#include <QString>

// A month of the perpetual calendar: each day with its lunar day or solar term beneath, today
// framed. Keys are the calendar's own: arrows move the day, PageUp and PageDown the month.
class LunarMonthView : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit LunarMonthView(QWidget *parent = nullptr);

    // Today as the view marks it; tests fix it.
    QDate today() const { return m_today; }
    void setToday(const QDate &today);

    struct Cell
    {
        bool today = false;
        bool otherMonth = false;
        bool weekend = false;
        bool term = false;
        QString lunar;
    };
    Cell cell(const QDate &date) const;

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;

private:
    QDate m_today;
};
