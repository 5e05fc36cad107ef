#include "client/output/reportformat.h"

#include "common/db/money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace reportformat {
namespace {

const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

QChar digit(quint64 d)
{
    return Digits[int(d)];
}

// Below ten thousand: 1001 → 壹仟零壹, 1010 → 壹仟零壹拾; a run of zeros inside is one 零.
QString belowTenThousand(quint64 n)
{
    static const QString units[] = {QStringLiteral("仟"), QStringLiteral("佰"), QStringLiteral("拾"), QString()};
    QString text;
    bool zeroPending = false;
    quint64 place = 1000;
    for (const QString &unit : units) {
        const quint64 d = n / place % 10;
        if (d == 0) {
            zeroPending = !text.isEmpty();
        } else {
            if (zeroPending)
                text += digit(0);
            text += digit(d) + unit;
            zeroPending = false;
        }
        place /= 10;
    }
    return text;
}

// A positive whole number, 亿 above 万: the part below a unit starts with 零 when its top digit
// is zero (壹佰万零壹佰, 壹亿零壹).
QString whole(quint64 n)
{
    struct Step
    {
        quint64 size;
        QString unit;
    };
    static const Step steps[] = {{100000000, QStringLiteral("亿")}, {10000, QStringLiteral("万")}};
    for (const Step &step : steps) {
        if (n < step.size)
            continue;
        const quint64 rest = n % step.size;
        QString text = whole(n / step.size) + step.unit;
        if (rest > 0)
            text += (rest < step.size / 10 ? QString(digit(0)) : QString()) + whole(rest);
        return text;
    }
    return belowTenThousand(n);
}

std::optional<Money> amountOf(const QVariant &value)
{
    if (value.typeId() == qMetaTypeId<Money>())
        return value.value<Money>();
    if (value.canConvert<QString>())
        return Money::parse(value.toString());
    return std::nullopt;
}

QString asStored(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        if (value.typeId() == qMetaTypeId<Money>())
            return grouped(value.value<Money>());
        return value.toString();
    }
}

// How the currencies of the starter list are written beside an amount; others by name alone.
struct Currency
{
    const char *name;
    const char *symbol;
    const char *unit;  // after the amount, where the currency's own name does not say it
};
const Currency Currencies[] = {
    {"人民币", "¥", " 元"}, {"美元", "US$", ""}, {"欧元", "€", ""}, {"港币", "HK$", ""},
    {"港元", "HK$", ""},    {"日元", "JP¥", ""}, {"英镑", "£", ""},
};

QString yesNo(const QVariant &value)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (value.typeId() == QMetaType::Bool || (isNumber && (number == 0 || number == 1)))
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return asStored(value);
}

QString datePart(const QVariant &value)
{
    static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    const QString text = asStored(value);
    const QRegularExpressionMatch m = stamp.match(text);
    return m.hasMatch() ? m.captured() : text;
}

// Formats that show an amount, and text that is no amount as stored.
QString amountFormat(const QVariant &value, QString (*show)(const Money &))
{
    const std::optional<Money> amount = amountOf(value);
    return amount ? show(*amount) : asStored(value);
}

}  // namespace

QStringList chainOf(const QString &format)
{
    QStringList chain;
    for (const QString &part : format.split(u'|', Qt::SkipEmptyParts))
        chain << part.trimmed();
    return chain;
}

std::optional<QString> parameterIn(const QString &chain, const QString &name)
{
    for (const QString &format : chainOf(chain)) {
        if (nameOf(format) == name)
            return parameterOf(format);
    }
    return std::nullopt;
}

QString nameOf(const QString &format)
{
    return format.section(u':', 0, 0).trimmed();
}

QString parameterOf(const QString &format)
{
    return format.section(u':', 1).trimmed();
}

QString grouped(const Money &amount)
{
    QString text = amount.toDisplay();
    const qsizetype point = text.indexOf(u'.');
    const qsizetype firstDigit = text.startsWith(u'-') ? 1 : 0;
    for (qsizetype at = (point < 0 ? text.size() : point) - 3; at > firstDigit; at -= 3)
        text.insert(at, u',');
    return text;
}

QString amountInCurrency(const Money &amount, const QString &currency)
{
    const QString name = currency.trimmed().isEmpty() ? QStringLiteral("人民币") : currency.trimmed();
    for (const Currency &c : Currencies) {
        if (name != QString::fromUtf8(c.name))
            continue;
        QString text = name + u' ' + QString::fromUtf8(c.symbol) + grouped(amount) + QString::fromUtf8(c.unit);
        if (name == QStringLiteral("人民币"))
            text += QStringLiteral("（大写：%1）").arg(capitalAmount(amount));
        return text;
    }
    return name + u' ' + grouped(amount);
}

QString apply(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return {};
    if (format.contains(u'|')) {
        // the value formats of the chain: its last one rules
        QString valueFormat;
        for (const QString &f : chainOf(format)) {
            if (nameOf(f) != u"fill" && nameOf(f) != u"amount")
                valueFormat = f;
        }
        return apply(value, valueFormat);
    }
    if (format == u"money")
        return amountFormat(value, grouped);
    if (format == u"cndate") {
        const QDate date = QDate::fromString(datePart(value), QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? date.toString(QStringLiteral("yyyy年M月d日")) : asStored(value);
    }
    if (format == u"plain")
        return amountFormat(value, [](const Money &m) { return m.toPlain(); });
    if (format == u"capital")
        return amountFormat(value, capitalAmount);
    if (format == u"yesno")
        return yesNo(value);
    if (format == u"date")
        return datePart(value);
    return asStored(value);
}

// The People's Bank settlement rules: 整 after 元 when there are no jiao or fen, none after 分;
// after 角 it may be left out, and we leave it out (壹拾元伍角). A zero jiao between yuan and fen
// is written 零 (叁佰贰拾伍元零肆分); an amount below one yuan starts at its first digit (伍分).
QString capitalAmount(const Money &amount)
{
    const qint64 units = amount.units();
    // Negated as unsigned, so the smallest 64-bit amount does not overflow.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    const quint64 fenTotal = (magnitude + 50) / 100;  // half away from zero to the fen
    const quint64 yuan = fenTotal / 100;
    const quint64 jiao = fenTotal / 10 % 10;
    const quint64 fen = fenTotal % 10;
    if (fenTotal == 0)
        return QStringLiteral("零元整");
    QString text = units < 0 ? QStringLiteral("负") : QString();
    if (yuan > 0)
        text += whole(yuan) + u'元';
    if (jiao > 0)
        text += digit(jiao) + QStringLiteral("角");
    else if (yuan > 0 && fen > 0)
        text += digit(0);
    if (fen > 0)
        text += digit(fen) + QStringLiteral("分");
    else if (jiao == 0)
        text += u'整';
    return text;
}

}  // namespace reportformat
