#pragma once
#include <QStringList>

#include <QString>
#include <QVariant>
#include <optional>

class Money;

// How a report shows a field's value: the formats a layout names after a field.
namespace reportformat {

// "" (money as "money" shows it, dates and text as stored), "money" (#,##0.00: printed amounts
// carry thousands separators), "capital" (大写金额), "yesno" (是/否), "date" (the date part of a
// time stamp), "cndate" (2026年3月1日), "plain" (money without trailing zeros). A layout may chain
// formats ("cndate|fill:8") and give one a parameter after a colon; those the document handles
// itself ("fill", "amount") leave the value as the others make it. A null value is always empty; an
// unknown format is the default.
QString apply(const QVariant &value, const QString &format);

// The formats of a chain, each with its parameter: "cndate", "fill:8".
QStringList chainOf(const QString &format);
// The name of a format without its parameter: "fill" of "fill:8".
QString nameOf(const QString &format);
// The parameter of a format: "8" of "fill:8"; empty when it has none.
QString parameterOf(const QString &format);
// The parameter of the chain's format `name`, or nullopt when the chain has none of that name.
std::optional<QString> parameterIn(const QString &chain, const QString &name);

// An amount as a contract states it in its currency: "人民币 ¥10,000.50 元（大写：壹万元伍角）"; other
// currencies by name and symbol without the 大写, which is the yuan's ("美元 US$10,000.50"). A contract
// without a currency is in 人民币.
QString amountInCurrency(const Money &amount, const QString &currency);

// An amount with thousands separators and two decimals: 1,234,567.80.
QString grouped(const Money &amount);

// The amount in Chinese capital numerals as contracts and receipts carry it, rounded to the fen.
QString capitalAmount(const Money &amount);

}  // namespace reportformat
