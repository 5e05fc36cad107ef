#pragma once
#include "common/db/boundquery.h"

#include <QDate>
#include <QList>
#include <QString>

class Dataset;
class Dialect;

// The number of contracts signed in a date range, grouped by one classification column.
namespace countanalysis {

// A grouping choice: the list item the operator picks and the pactinfo column it groups by.
struct Dimension
{
    const char *item;
    const char *column;
};

// In list order.
const QList<Dimension> &dimensions();

enum class Archive { Any, Archived, Unarchived };

struct Criteria
{
    int dimension = 0;  // index into dimensions()
    QDate from;         // signing dates, both included
    QDate to;
    QString payType;  // 收款 or 付款; empty: both
    Archive archive = Archive::Any;
};

// One row per value of the column, its count in SumHtsl; contracts without a signing date never
// take part. Every contract is counted, also where the column is NULL (those form one group).
BoundQuery query(const Criteria &criteria, const Dialect &dialect);

struct Group
{
    QString label;  // the column's value; NULL reads as empty text
    qint64 count = 0;
};

// The groups of a list opened with query(), in its order.
QList<Group> groupsOf(const Dataset &list);

// "按" + item + "统计合同数量"
QString chartTitle(int dimension);

// Where the range starts by default: ten years before today; 29 February falls back to the 28th.
QDate defaultStart(const QDate &today);

// A picture file name as chosen in the save dialog: .png saves PNG; .bmp or anything else a
// bitmap, the .bmp suffix added when the name lacks it.
struct PictureFile
{
    QString name;
    const char *format;
};
PictureFile pictureFile(const QString &chosen);

}  // namespace countanalysis
