#pragma once
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The contract database, described once; the dialect turns it into each engine's DDL.
enum class ColumnKind {
    Identity,  // id assigned by the database in insertion order
    ClientId,  // id assigned by the program (the three classification trees)
    Integer,
    Text,  // short text of `width` characters
    LongText,
    Money,     // exact, four decimals
    Bit,       // 0 or 1
    DateText,  // "yyyy-mm-dd", compared as text; empty when not given
    DateTime,
    Bytes,  // a file's contents
};

struct ColumnDef
{
    QString name;
    ColumnKind kind;
    int width = 0;       // Text only
    int defaultBit = 0;  // Bit only
    int since = 1;       // the schema version that added the column to an existing table
};

struct IndexDef
{
    QStringList columns;
    bool unique = false;
};

struct TableDef
{
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    int since = 1;  // the schema version that added the table

    const ColumnDef *column(const QString &columnName) const;  // case-insensitive, nullptr when absent
};

namespace schema {

constexpr int Version = 6;
constexpr const char *DatabaseName = "ltpact22";

const std::vector<TableDef> &tables();
const TableDef *table(const QString &name);  // nullptr when absent
// The tables a schema version added.
std::vector<TableDef> addedIn(int version);
// The columns a schema version added to the tables it found, by table.
std::vector<std::pair<QString, ColumnDef>> columnsAddedIn(int version);
// The most characters a text column holds; 0 for another kind of column or none.
int textWidth(const QString &table, const QString &column);
// The settings' bits that remember the editors' 自动 boxes: the contract's, the records', the notices'.
QStringList autoNumberFlags();

}  // namespace schema
