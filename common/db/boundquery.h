#pragma once
#include <QString>
#include <QVariantList>

// A statement and the values bound to its placeholders, in order.
struct BoundQuery
{
    QString sql;
    QVariantList values;
};
