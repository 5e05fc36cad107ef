#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The first worksheet of a workbook: row 1 as titles, then the data rows. Every data row has one
// text per title, so data row i is spreadsheet line i + 2 even when a row inside is empty.
struct Sheet
{
    QStringList titles;
    QList<QStringList> rows;
};

// A workbook that cannot be read; text() is the message for the user.
class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &why);
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
