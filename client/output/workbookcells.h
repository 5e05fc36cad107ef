#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct Sheet;

// What both workbook formats share once their cells are decoded.
namespace workbookcells {

// A number's cell style decides whether it is shown as a date or a time.
enum class NumberKind { Plain, Date, Time };

// The kind of number format id: its code from the file when the file defines one, else built in.
NumberKind formatKind(int id, const QHash<int, QString> &codes);
NumberKind codeKind(const QString &code);

// 12, 3.5, 0.1: at most the 15 significant digits a spreadsheet keeps, never an exponent.
QString numberText(double value);
QString cellText(double value, NumberKind kind, bool from1904);

QString booleanText(bool value);
QString errorText(int code);

[[noreturn]] void failDamaged();
[[noreturn]] void failPassword();

// Cells in any order; kept trimmed, empty ones not at all.
class CellGrid
{
public:
    void set(int row, int column, const QString &text);
    Sheet sheet() const;

private:
    QList<QStringList> m_rows;
};

}  // namespace workbookcells
