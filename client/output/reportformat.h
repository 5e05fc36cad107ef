#pragma once
#include <QString>
#include <QVariant>

class Money;

// How a report shows a field's value: the formats a layout names after a field.
namespace reportformat {

// "" (as the grids show it: money "###0.00", dates and text as stored), "money", "capital"
// (大写金额), "yesno" (是/否), "date" (the date part of a time stamp), "plain" (money without
// trailing zeros). A null value is always empty; an unknown format is the default.
QString apply(const QVariant &value, const QString &format);

// The amount in Chinese capital numerals as contracts and receipts carry it, rounded to the fen.
QString capitalAmount(const Money &amount);

}  // namespace reportformat
