#pragma once
#include <vector>

// The columns of the main contract grid in their order, with titles and widths in pixels: the
// rows a new database's fieldshow starts with, and the grid's columns before fieldshow is read.
struct ContractColumn
{
    const char *field;
    const char *title;
    int width;
};

const std::vector<ContractColumn> &contractColumns();
