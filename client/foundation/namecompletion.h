#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;
class TDM;

// Initials completion of a name box (a line edit or an editable combo box): leaving it with a
// short code or part of a name puts there the first name of `table` that has it; nothing found,
// the text stays as typed. A quote is refused with `quoteRefusal` and the focus goes back.
namespace namecompletion {

// `columns` starts with the name column; `found` also gets the row's further columns.
void install(QWidget *box, TDM &dm, const QString &table, const QStringList &columns, const QString &quoteRefusal,
             const std::function<void(const QVariantList &row)> &found = {});

}  // namespace namecompletion
