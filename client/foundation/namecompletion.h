#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;
struct NameList;
class TDM;

// Initials completion of a name box (a line edit or an editable combo box): leaving it with a
// short code or part of a name puts there the first name of the table that has it; nothing
// found, the text stays as typed. A quote is refused with `quoteRefusal` and the focus goes back
// (without a refusal text, a text with a quote is left as it is).
namespace namecompletion {

struct Lookup
{
    QString table;
    QStringList columns;  // the name column first; `found` gets the row's further columns
    QString narrowing;    // fixed SQL that the row must match as well ("pid>=0"), or empty
};

// The look-up of a name list: its name column, and for the trees only the rows below the root.
Lookup of(const NameList &list);

void install(QWidget *box, TDM &dm, const Lookup &lookup, const QString &quoteRefusal = {},
             const std::function<void(const QVariantList &row)> &found = {});

}  // namespace namecompletion
