/*
 * Converts civil dates to Chinese lunar dates and finds the days of the 24 solar terms, from two
 * independent sources. fromSolar asks an ICU calendar, while the terms come from a series for the
 * Earth's longitude, which termJulianDay inverts by iteration. termMoment then takes the result
 * from TT to UT, and termDate takes it to the day in China. dayLabel joins both sources for the
 * month view. The ICU calendar is one shared object that fromSolar sets and then reads, so calls
 * from several threads must not overlap.
 */
#include "client/tools/lunarcalendar.h"

#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstddef>
#include <memory>

namespace lunar {
namespace {

// The characters in these strings each fit one UTF-16 unit, so a zero-based index picks a whole
// character.
const char16_t *const Stems = u"甲乙丙丁戊己庚辛壬癸";
const char16_t *const Branches = u"子丑寅卯辰巳午未申酉戌亥";
const char16_t *const Animals = u"鼠牛虎兔龙蛇马羊猴鸡狗猪";
const char16_t *const Digits = u"一二三四五六七八九十";
const char *const Terms[TermCount] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                      "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                      "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

// One calendar for the whole run: creating an ICU calendar loads its data. Its zone is UTC, and a
// date is converted at noon, so the civil date is the one asked for.
icu::Calendar *chineseCalendar()
{
    // A failed creation is kept as null for the rest of the run: it is not tried again, and
    // fromSolar then answers with an empty value. createInstance takes ownership of the cloned
    // zone.
    static const std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale("zh_CN@calendar=chinese"), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return calendar.get();
}

// Takes 1 to 10; the table starts at one, so 0 would read before its beginning.
QChar digit(int n)
{
    return QChar(Digits[n - 1]);
}

// --- the sun -----------------------------------------------------------------------------------

constexpr double Pi = 3.14159265358979323846;
constexpr double J2000 = 2451545.0;  // Julian day of 2000-01-01 12:00 TT
constexpr double TropicalYear = 365.2422;
constexpr double UnixEpochJd = 2440587.5;

double radians(double degrees)
{
    return degrees * Pi / 180.0;
}

double normalized(double degrees)
{
    // fmod keeps the sign of its argument, so a negative angle needs a full turn added: -390 gives
    // -30, then 330.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

// The Earth's heliocentric longitude: the largest terms of VSOP87 (amplitude in 1e-8 rad, phase,
// frequency per Julian millennium), enough for a few arcseconds, some minutes of time.
struct Term
{
    double amplitude, phase, frequency;
};
// clang-format off
const Term L0[] = {
    {175347046, 0, 0},          {3341656, 4.6692568, 6283.07585}, {34894, 4.6261, 12566.1517},
    {3497, 2.7441, 5753.3849},  {3418, 2.8289, 3.5231},          {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},  {2343, 6.1352, 3930.2097},       {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.691},    {1199, 1.1096, 1577.3435},       {990, 5.233, 5884.927},
    {902, 2.045, 26.298},       {857, 3.508, 398.149},           {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},     {505, 4.583, 18849.228},         {492, 4.205, 775.523},
    {357, 2.920, 0.067},        {317, 5.849, 11790.629},         {284, 1.899, 796.298},
    {271, 0.315, 10977.079},    {243, 0.345, 5486.778},          {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},     {202, 2.458, 6069.777},          {156, 0.833, 213.299},
    {132, 3.411, 2942.463},     {126, 1.083, 20.775},            {115, 0.645, 0.980},
    {103, 0.636, 4694.003},     {102, 0.976, 15720.839},         {102, 4.267, 7.114},
    {99, 6.21, 2146.17},        {98, 0.68, 155.42},              {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},        {85, 3.67, 71430.70},            {80, 1.81, 17260.15},
};
// L1 to L4 are the factors of tau to the first up to the fourth power, in the same units as L0.
const Term L1[] = {
    {628331966747, 0, 0},      {206059, 2.678235, 6283.07585}, {4303, 2.6351, 12566.1517},
    {425, 1.590, 3.523},       {119, 5.796, 26.298},           {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},      {72, 1.14, 529.69},             {68, 1.87, 398.15},
    {67, 4.41, 5507.55},       {59, 2.89, 5223.69},            {56, 2.17, 155.42},
};
const Term L2[] = {{52919, 0, 0}, {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}};
const Term L3[] = {{289, 5.844, 6283.076}, {35, 0, 0}, {17, 5.49, 12566.15}};
const Term L4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}};
// clang-format on

template <std::size_t N> double series(const Term (&terms)[N], double tau)
{
    // The sum is still in 1e-8 rad; sunLongitude divides by 1e8 once, after combining the series.
    double sum = 0;
    for (const Term &term : terms)
        sum += term.amplitude * std::cos(term.phase + term.frequency * tau);
    return sum;
}

// The sun's apparent longitude in degrees at Julian day `jd` (TT): the Earth's longitude turned
// round, with nutation (its main terms) and aberration.
double sunLongitude(double jd)
{
    // tau counts Julian millennia of 365250 days from J2000, as the series expect; t below is the
    // same span in centuries, for the nutation angles.
    const double tau = (jd - J2000) / 365250.0;
    const double earth =
        (series(L0, tau) +
         tau * (series(L1, tau) + tau * (series(L2, tau) + tau * (series(L3, tau) + tau * series(L4, tau))))) /
        1e8;
    const double t = tau * 10;
    const double node = radians(125.04452 - 1934.136261 * t);
    const double sunMean = radians(280.4665 + 36000.7698 * t);
    const double moonMean = radians(218.3165 + 481267.8813 * t);
    const double nutationArcsec = -17.20 * std::sin(node) - 1.32 * std::sin(2 * sunMean) -
        0.23 * std::sin(2 * moonMean) + 0.21 * std::sin(2 * node);
    const double fk5Arcsec = -0.09033, aberrationArcsec = -20.4898;
    // Seen from the Earth, the sun stands opposite the Earth's own heliocentric place, hence the
    // 180 degrees. The corrections are in arcseconds, hence the division by 3600.
    return normalized(earth * 180.0 / Pi + 180.0 + (fk5Arcsec + nutationArcsec + aberrationArcsec) / 3600.0);
}

// TT − UT in seconds (Espenak and Meeus's fit for 2005–2050, the long-term parabola elsewhere);
// a minute more or less moves no term to another day.
double deltaTSeconds(double year)
{
    // For 2020, t is 20 and the fit gives 62.92 + 20 * (0.32217 + 0.11178), about 71.6 seconds.
    if (year >= 2005 && year <= 2050) {
        const double t = year - 2000;
        return 62.92 + t * (0.32217 + t * 0.005589);
    }
    const double u = (year - 1820) / 100;
    return -20 + 32 * u * u;
}

// Terms lie 15 degrees apart, starting at 285 for term 0. Term 5 comes to 360 and wraps to 0, the
// spring equinox; term 23 comes to 630 and wraps to 270, the winter solstice.
double termLongitude(int term)
{
    return normalized(285.0 + 15.0 * term);
}

// The Julian day (TT) at which the sun reaches the term's longitude.
double termJulianDay(int year, int term)
{
    // QDate's Julian day number belongs to noon of the date, so half a day less is its midnight.
    const double newYear = QDate(year, 1, 1).toJulianDay() - 0.5;
    double jd = newYear + 5 + term * TropicalYear / TermCount;  // 小寒 is near 6 January
    for (int step = 0; step < 20; ++step) {
        double gap = termLongitude(term) - sunLongitude(jd);
        // The gap is brought to between -180 and 180 degrees so that the step takes the short way
        // round. For term 5 the target is 0; with the sun at 359.9 the plain difference of -359.9
        // would throw the date back a year, while the remainder is 0.1.
        gap = std::remainder(gap, 360.0);
        // The gap becomes days at the sun's mean speed, about 1.0146 days a degree. The true speed
        // varies a little over the year, so the step is repeated until the gap is below 1e-7
        // degree, roughly a hundredth of a second.
        jd += gap * TropicalYear / 360.0;
        if (std::abs(gap) < 1e-7)
            break;
    }
    return jd;
}

}  // namespace

std::optional<LunarDate> fromSolar(const QDate &date)
{
    icu::Calendar *calendar = chineseCalendar();
    if (!calendar || !date.isValid())
        return std::nullopt;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds from 1970-01-01 UTC; the twelve hours added put the moment at noon
    // of the date.
    calendar->setTime(UDate(days * 86400000.0 + 12 * 3600000.0), status);
    LunarDate lunar;
    // In ICU's Chinese calendar this field is the place in the sixty-year cycle, 1 to 60. The
    // cycle's own number is not read, so years sixty apart give the same cycleYear.
    lunar.cycleYear = calendar->get(UCAL_YEAR, status);
    // ICU numbers months from 0. A leap month carries the number of the month it follows, and the
    // separate flag tells the two apart.
    lunar.month = calendar->get(UCAL_MONTH, status) + 1;
    lunar.leapMonth = calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
    lunar.day = calendar->get(UCAL_DATE, status);
    // ICU calls do nothing once status holds an error, so this one check covers setTime and the
    // reads after it.
    if (U_FAILURE(status))
        return std::nullopt;
    return lunar;
}

// Stem and branch advance together, with periods 10 and 12, which makes the cycle of 60. For 43, n
// is 42: stem 2 is 丙 and branch 6 is 午. The cycle year must be at least 1.
QString yearName(int cycleYear)
{
    const int n = cycleYear - 1;
    return QString(QChar(Stems[n % 10])) + QChar(Branches[n % 12]);
}

QString zodiacName(int cycleYear)
{
    return QString(QChar(Animals[(cycleYear - 1) % 12]));
}

QString monthName(int month, bool leapMonth)
{
    QString name;
    switch (month) {
    case 1:
        name = QStringLiteral("正");
        break;
    case 11:
        name = QStringLiteral("冬");
        break;
    case 12:
        name = QStringLiteral("腊");
        break;
    default:
        name = digit(month);
    }
    return (leapMonth ? QStringLiteral("闰") : QString()) + name + u'月';
}

// 20 and 30 have their own branches because digit cannot be asked for 0. So 10 gives 初十, 15 gives
// 十五 and 23 gives 廿三.
QString dayName(int day)
{
    if (day <= 10)
        return u'初' + QString(digit(day));
    if (day < 20)
        return u'十' + QString(digit(day - 10));
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return u'廿' + QString(digit(day - 20));
    return QStringLiteral("三十");
}

QString fullText(const LunarDate &date)
{
    return yearName(date.cycleYear) + QStringLiteral("年（") + zodiacName(date.cycleYear) + QStringLiteral("年）") +
        monthName(date.month, date.leapMonth) + dayName(date.day);
}

QString termName(int term)
{
    return QString::fromUtf8(Terms[term]);
}

QDateTime termMoment(int year, int term)
{
    // The term's share of the year is accurate enough here, since the TT to UT difference changes
    // slowly.
    const double jdUt = termJulianDay(year, term) - deltaTSeconds(year + term / 24.0) / 86400.0;
    const qint64 msecs = std::llround((jdUt - UnixEpochJd) * 86400000.0);
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
}

QDate termDate(int year, int term)
{
    // A term at 16:00 UTC or later already falls on the next day in China.
    return termMoment(year, term).toOffsetFromUtc(8 * 3600).date();
}

// Computes just the one term that can fall in this half of the month. For 21 June the index is 5 *
// 2 + 1 = 11, 夏至, and its date is compared with the one given.
std::optional<int> termOn(const QDate &date)
{
    // two terms a month: the first near the 5th, the second near the 20th
    const int term = (date.month() - 1) * 2 + (date.day() >= 15 ? 1 : 0);
    if (termDate(date.year(), term) == date)
        return term;
    return std::nullopt;
}

TermDay nextTerm(const QDate &date)
{
    int year = date.year(), term = (date.month() - 1) * 2;
    // The search starts at the first term of the date's own month, as those of earlier months are
    // past. From 25 December terms 22 and 23 are both over, so the index wraps to 0 and the year
    // moves on.
    while (termDate(year, term) < date) {
        if (++term == TermCount) {
            term = 0;
            ++year;
        }
    }
    return {term, termDate(year, term)};
}

QString dayLabel(const QDate &date)
{
    // The term is tested first, so on a lunar month's first day that is also a term, the term's
    // name hides the month's.
    if (const std::optional<int> term = termOn(date))
        return termName(*term);
    const std::optional<LunarDate> lunar = fromSolar(date);
    if (!lunar)
        return {};
    return lunar->day == 1 ? monthName(lunar->month, lunar->leapMonth) : dayName(lunar->day);
}

}  // namespace lunar
