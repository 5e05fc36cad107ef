/*
 * Paints a calendar month with a lunar line under each day number. paintCell asks cell for the
 * facts of a date and turns them into colours and fonts; cell works them out afresh at each call.
 * The view's own state is m_today, while the selection and the month shown stay with
 * QCalendarWidget.
 */
#include "client/tools/lunarmonthview.h"

#include "client/tools/lunarcalendar.h"

#include <QLocale>
#include <QPainter>

LunarMonthView::LunarMonthView(QWidget *parent) : QCalendarWidget(parent), m_today(QDate::currentDate())
{
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setFirstDayOfWeek(Qt::Sunday);
    setGridVisible(true);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    // the usual span of a perpetual calendar
    setDateRange(QDate(1901, 1, 1), QDate(2100, 12, 31));
    setSelectedDate(m_today);
}

void LunarMonthView::setToday(const QDate &today)
{
    m_today = today;
    setSelectedDate(today);
    // setSelectedDate does nothing when that date is already selected, so the repaint is requested
    // here to move the frame.
    updateCells();
}

LunarMonthView::Cell LunarMonthView::cell(const QDate &date) const
{
    Cell cell;
    cell.today = date == m_today;
    cell.otherMonth = date.month() != monthShown() || date.year() != yearShown();
    // Qt numbers the days from Monday as 1, so this covers Saturday, 6, and Sunday, 7.
    cell.weekend = date.dayOfWeek() >= Qt::Saturday;
    cell.term = lunar::termOn(date).has_value();
    cell.lunar = lunar::dayLabel(date);
    return cell;
}

void LunarMonthView::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    const Cell c = cell(date);
    const bool selected = date == selectedDate();
    painter->save();
    painter->fillRect(rect, selected ? palette().highlight() : palette().base());
    if (c.today) {
        painter->setPen(QPen(QColor(0xd0, 0x30, 0x30), 2));
        painter->drawRect(rect.adjusted(2, 2, -2, -2));
    }
    // Later choices override earlier ones: selection wins over a neighbouring month, which wins
    // over weekend and term colours.
    QColor dayColour = c.weekend ? QColor(0xc0, 0x20, 0x20) : palette().text().color();
    QColor lunarColour = c.term ? QColor(0x10, 0x80, 0x30) : palette().placeholderText().color();
    if (c.otherMonth)
        dayColour = lunarColour = palette().placeholderText().color().lighter(130);
    if (selected)
        dayColour = lunarColour = palette().highlightedText().color();

    QRect top = rect, bottom = rect;
    // The day number gets 11/20 of the height: in a cell 40 high, the parts meet 22 below the top.
    top.setBottom(rect.top() + rect.height() * 11 / 20);
    bottom.setTop(top.bottom());
    QFont dayFont = font();
    dayFont.setPointSizeF(dayFont.pointSizeF() * 1.3);
    dayFont.setBold(c.today);
    painter->setFont(dayFont);
    painter->setPen(dayColour);
    painter->drawText(top, Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));
    QFont lunarFont = font();
    lunarFont.setPointSizeF(lunarFont.pointSizeF() * 0.85);
    painter->setFont(lunarFont);
    painter->setPen(lunarColour);
    painter->drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, c.lunar);
    painter->restore();
}
