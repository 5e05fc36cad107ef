/*
 * Shows the day selected in the calendar as a solar date, a lunar date and a solar term. Every
 * change of selection passes through showSelectedDay(), which rewrites all three labels.
 */
#include "client/tools/Tfrmwnl.h"

#include "client/tools/lunarcalendar.h"
#include "ui_Tfrmwnl.h"

#include <QLocale>

Tfrmwnl::Tfrmwnl(TDM &, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmwnl)
{
    ui->setupUi(this);
    connect(ui->Calendar1, &QCalendarWidget::selectionChanged, this, &Tfrmwnl::showSelectedDay);
    connect(ui->BtnToday, &QPushButton::clicked, this, &Tfrmwnl::goToToday);
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // No selection signal has arrived yet, so the labels are filled for the initial day by hand.
    showSelectedDay();
    ui->Calendar1->setFocus();
}

Tfrmwnl::~Tfrmwnl() = default;

void Tfrmwnl::showSelectedDay()
{
    const QDate date = ui->Calendar1->selectedDate();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    ui->LblSolar->setText(chinese.toString(date, QStringLiteral("yyyy年M月d日 dddd")));
    const std::optional<lunar::LunarDate> lunarDate = lunar::fromSolar(date);
    // A day without a lunar conversion empties the label instead of keeping the previous day's
    // text.
    ui->LblLunar->setText(lunarDate ? QStringLiteral("农历") + lunar::fullText(*lunarDate) : QString());
    if (const std::optional<int> term = lunar::termOn(date)) {
        // The offset is 8 × 3600 = 28800 seconds, UTC+8, whatever the computer's time zone: a
        // moment at 18:15 UTC reads 02:15.
        const QDateTime moment = lunar::termMoment(date.year(), *term).toOffsetFromUtc(8 * 3600);
        ui->LblTerm->setText(lunar::termName(*term) + QStringLiteral("（北京时间 ") +
                             moment.toString(QStringLiteral("HH:mm")) + u'）');
    } else {
        const lunar::TermDay next = lunar::nextTerm(date);
        ui->LblTerm->setText(QStringLiteral("下一个节气：") + lunar::termName(next.term) + u'（' +
                             chinese.toString(next.date, QStringLiteral("M月d日")) + u'）');
    }
}

void Tfrmwnl::goToToday()
{
    // Selecting another day emits selectionChanged, which refreshes the labels.
    ui->Calendar1->setSelectedDate(ui->Calendar1->today());
    ui->Calendar1->setFocus();
}
