#include "client/output/workbookcells.h"

#include "client/output/sheet.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace workbookcells {

namespace {

// Built-in formats; 27-36 and 50-58 are the Chinese editions' own date and time formats.
NumberKind builtInKind(int id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54) ||
        id == 57 || id == 58)
        return NumberKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55 || id == 56)
        return NumberKind::Time;
    return NumberKind::Plain;
}

// Day 60 of the 1900 system is 1900-02-29, a day that never was: spreadsheets kept Lotus's leap
// year mistake, so days before it count from one day later.
QString dateText(qint64 day, bool from1904)
{
    if (from1904)
        return QDate(1904, 1, 1).addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
    if (day == 60)
        return QStringLiteral("1900-02-29");
    const QDate base = day < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return base.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Where a quoted or bracketed part that opens at `from` ends; an unclosed one runs to the end.
qsizetype closing(const QString &code, QChar mark, qsizetype from)
{
    const qsizetype at = code.indexOf(mark, from + 1);
    return at < 0 ? code.size() : at;
}

// [h], [mm], [ss]: elapsed time; any other bracket is a colour, condition or locale.
bool elapsed(const QString &inside)
{
    return !inside.isEmpty() && inside.count(inside[0]) == inside.size() && QStringLiteral("hms").contains(inside[0]);
}

}  // namespace

NumberKind formatKind(int id, const QHash<int, QString> &codes)
{
    const auto code = codes.constFind(id);
    return code == codes.cend() ? builtInKind(id) : codeKind(*code);
}

// Only the first section counts; quoted text, [colours] and escaped characters are no parts of a date.
NumberKind codeKind(const QString &code)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('"'))
            i = closing(code, QLatin1Char('"'), i);
        else if (c == QLatin1Char('[')) {
            const qsizetype close = closing(code, QLatin1Char(']'), i);
            time |= elapsed(code.mid(i + 1, close - i - 1).toLower());
            i = close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('y') || c == QLatin1Char('d'))
            date = true;
        else if (c == QLatin1Char('h') || c == QLatin1Char('s'))
            time = true;
        else if (c == QLatin1Char('m'))
            month = true;
    }
    if (date || (month && !time))
        return NumberKind::Date;
    return time ? NumberKind::Time : NumberKind::Plain;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    const double kept = QString::number(value, 'g', 15).toDouble();
    return QString::number(kept == 0 ? 0.0 : kept, 'f', QLocale::FloatingPointShortest);
}

QString cellText(double value, NumberKind kind, bool from1904)
{
    // 2958465 is 9999-12-31; beyond it or below zero a date style shows no date
    if (kind == NumberKind::Plain || value < 0 || value > 2958466)
        return numberText(value);
    const qint64 seconds = std::llround(value * 86400);
    if (kind == NumberKind::Time)
        return timeText(seconds % 86400);
    return dateText(seconds / 86400, from1904);
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString errorText(int code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

void failDamaged()
{
    throw WorkbookError(QStringLiteral("文件不完整或已损坏"));
}

void failPassword()
{
    throw WorkbookError(QStringLiteral("文件设有密码，请先在Excel中取消密码再导入"));
}

void CellGrid::set(int row, int column, const QString &text)
{
    const QString kept = text.trimmed();
    if (kept.isEmpty() || row < 0 || column < 0)
        return;
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    QStringList &cells = m_rows[row];
    if (cells.size() <= column)
        cells.resize(column + 1);
    cells[column] = kept;
}

Sheet CellGrid::sheet() const
{
    Sheet sheet;
    if (m_rows.isEmpty())
        return sheet;
    sheet.titles = m_rows.first();
    for (qsizetype r = 1; r < m_rows.size(); ++r) {
        QStringList row = m_rows[r];
        row.resize(sheet.titles.size());
        sheet.rows << row;
    }
    // cells under no title are dropped, which may leave rows at the end with nothing in them
    const auto blank = [](const QStringList &row) { return row.join(QString()).isEmpty(); };
    while (!sheet.rows.isEmpty() && blank(sheet.rows.last()))
        sheet.rows.removeLast();
    return sheet;
}

}  // namespace workbookcells
