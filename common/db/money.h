#pragma once
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// An exact amount of money: a 64-bit count of ten-thousandths (four decimals, as the database keeps).
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static constexpr Money fromWhole(qint64 whole) { return Money(whole * Scale); }

    // "12", "-12.5", "+.25", " 1234.5678 ": digits with an optional sign and point; more than four
    // decimals are rounded half away from zero. Anything else, or a value
    // beyond the 64-bit range (about ±9.2 × 10^14), gives nothing.
    static std::optional<Money> parse(QStringView text);

    constexpr qint64 units() const { return m_units; }
    constexpr bool isZero() const { return m_units == 0; }

    // "###0.00": two decimals, rounded half away from zero, no thousands separator.
    QString toDisplay() const;
    // Up to four decimals, trailing zeros and a bare point dropped: "12.5", "12", "-0.0001".
    QString toPlain() const;

    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    constexpr Money operator-() const { return Money(-m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr bool operator==(Money o) const { return m_units == o.m_units; }
    constexpr bool operator!=(Money o) const { return m_units != o.m_units; }
    constexpr bool operator<(Money o) const { return m_units < o.m_units; }
    constexpr bool operator<=(Money o) const { return m_units <= o.m_units; }
    constexpr bool operator>(Money o) const { return m_units > o.m_units; }
    constexpr bool operator>=(Money o) const { return m_units >= o.m_units; }

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)
