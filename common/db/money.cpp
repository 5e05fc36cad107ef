/*
 * Converts between text and exact ten-thousandths without floating point. parse() gathers the
 * whole and fractional digits separately and joins them at the end; toDisplay() and toPlain()
 * share fixed(), which rounds the unsigned magnitude and restores the sign last.
 */
#include "common/db/money.h"

#include <limits>

namespace {

// The largest whole part whose ten-thousandths still fit in 64 bits (as a Delphi Currency).
constexpr qint64 WholeLimit = (std::numeric_limits<qint64>::max() - Money::Scale) / Money::Scale;

// |units| rounded to `decimals` places of the four kept, half away from zero, as text.
QString fixed(qint64 units, int decimals)
{
    const bool negative = units < 0;
    quint64 magnitude = negative ? quint64(-units) : quint64(units);
    quint64 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // Half a step is added before dividing: with two decimals, 12350 units become 12400 / 100 =
    // 124, shown as 1.24.
    magnitude = (magnitude + step / 2) / step;
    quint64 divisor = 1;
    for (int i = 0; i < decimals; ++i)
        divisor *= 10;
    QString text = QString::number(magnitude / divisor);
    if (decimals > 0)
        text += u'.' + QStringLiteral("%1").arg(magnitude % divisor, decimals, 10, QLatin1Char('0'));
    // Tested after rounding, so -49 units at two decimals give "0.00" and not "-0.00".
    if (negative && magnitude != 0)
        text.prepend(u'-');
    return text;
}

}  // namespace

std::optional<Money> Money::parse(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    qint64 whole = 0;
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool seenPoint = false;
    bool seenDigit = false;
    for (const QChar c : text) {
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        seenDigit = true;
        const int digit = c.unicode() - u'0';
        if (!seenPoint) {
            whole = whole * 10 + digit;
            // Checked at each digit, so neither whole * 10 nor the final sum, carry included, can
            // overflow.
            if (whole > WholeLimit)
                return std::nullopt;
        } else if (fractionDigits < 4) {
            fraction = fraction * 10 + digit;
            ++fractionDigits;
        } else if (fractionDigits++ == 4) {
            roundUp = digit >= 5;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    for (int i = std::min(fractionDigits, 4); i < 4; ++i)
        fraction *= 10;
    // A carry crosses the point by itself: 0.99999 gives 9999 + 1 = 10000 units, exactly 1.
    const qint64 units = whole * Scale + fraction + (roundUp ? 1 : 0);
    return Money(negative ? -units : units);
}

QString Money::toDisplay() const
{
    return fixed(m_units, 2);
}

QString Money::toPlain() const
{
    QString text = fixed(m_units, 4);
    // Four decimals guarantee a point, which stops the loop before it reaches the zeros of "100".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}
