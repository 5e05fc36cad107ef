#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Chinese lunar dates (from ICU's Chinese calendar) and the 24 solar terms (from the sun's
// apparent longitude), for the perpetual calendar. Dates are civil dates in China (UTC+8).
namespace lunar {

struct LunarDate
{
    int cycleYear = 0;  // 1 = 甲子 … 60 = 癸亥
    int month = 0;      // 1 = 正月 … 12 = 腊月
    bool leapMonth = false;
    int day = 0;  // 1 … 30
};

// Empty for a date ICU cannot convert.
std::optional<LunarDate> fromSolar(const QDate &date);

QString yearName(int cycleYear);               // "丙午"
QString zodiacName(int cycleYear);             // "马"
QString monthName(int month, bool leapMonth);  // "正月", "闰二月", "腊月"
QString dayName(int day);                      // "初一", "十五", "廿三", "三十"
// "丙午年（马年）闰二月初一"
QString fullText(const LunarDate &date);

// The solar terms of a Gregorian year in order: 0 = 小寒 (early January) … 23 = 冬至.
constexpr int TermCount = 24;
QString termName(int term);
// The moment the sun reaches the term's longitude, in UTC.
QDateTime termMoment(int year, int term);
// The day of the term in China.
QDate termDate(int year, int term);
// The term that falls on the date, if any.
std::optional<int> termOn(const QDate &date);

struct TermDay
{
    int term;
    QDate date;
};
// The first term on or after the date.
TermDay nextTerm(const QDate &date);

// The short text of a day in a month view: the solar term on its day, the lunar month's name on
// its first day, otherwise the lunar day.
QString dayLabel(const QDate &date);

}  // namespace lunar
