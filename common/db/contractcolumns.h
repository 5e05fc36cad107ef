#pragma once
#include <QString>

#include <vector>

// What a contract column holds, which decides how it is searched and shown.
enum class FieldKind { Text, Money, Date, Bit };
enum class FooterKind { None, FixedText, Count, Sum };

// One column of the contract register, in the main grid's order (a column's sort button and
// footer belong to its position). Field, title and width are also the rows a new database's
// fieldshow starts with.
struct ContractColumn
{
    const char *field;
    const char *title;
    int width;
    FieldKind kind;
    int searchOrder;  // place in the quick search's field list, from 1; 0 when not offered there
    bool sortable = true;
    const char *searchTitle = nullptr;  // when the quick search names it otherwise
    FooterKind footer = FooterKind::None;
    const char *footerText = nullptr;
};

const std::vector<ContractColumn> &contractColumns();
// The columns of a contract's terms (contractterms.h): in the grid, hidden at first, and not in the
// quick search; their titles name them in the history and wherever fields are listed.
const std::vector<ContractColumn> &contractTermColumns();
// Both, in the main grid's order.
const std::vector<ContractColumn> &registerColumns();
// The title of any contract column; the field itself for a column without one.
QString contractFieldTitle(const QString &field);
// The column of that field; an unknown field is a programming error (std::out_of_range).
const ContractColumn &contractColumn(const char *field);

// The columns offered in the quick search, in that list's order.
std::vector<const ContractColumn *> quickSearchColumns();
// The quick search's title of a column.
const char *searchTitleOf(const ContractColumn &column);
