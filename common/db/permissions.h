#pragma once
#include <QString>

#include <vector>

// The protected actions: one bit column of table operator each, in the order the permission
// window lists them under their group headings.
struct Permission
{
    const char *column;
    const char *group;
    const char *caption;
    bool grantedToNewOperator;  // the column default, i.e. what a newly added operator may do
};

const std::vector<Permission> &permissions();

// True when `column` is one of the permission columns (names come only from this list).
bool isPermissionColumn(const QString &column);
