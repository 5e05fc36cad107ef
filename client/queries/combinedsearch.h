#pragma once
#include "common/db/boundquery.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

class Dialect;

// The combined search of the contract list: the criteria as the search window gathers them, and
// the query that takes the place of the list's. Every value is bound; a criterion left empty
// adds nothing, so no criterion at all lists every contract.
namespace combinedsearch {

struct Text
{
    QString column;
    QString value;
    bool alwaysExact = false;  // a fixed item of a list ("收款"/"付款") is never matched in part
};

struct DateRange
{
    QString column;
    QDate from, to;  // both days included
};

struct Criteria
{
    bool exact = false;  // texts equal instead of contained
    QList<Text> texts;
    QString archived;  // "", "已归档" or "未归档"
    QList<DateRange> dates;
    QString fileText;  // a stored file of the contract contains it
};

BoundQuery build(const Dialect &dialect, const Criteria &criteria);

}  // namespace combinedsearch
