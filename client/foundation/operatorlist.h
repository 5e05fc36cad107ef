#pragma once
class Database;
class QComboBox;

// The operator names in creation order, the first selected; the login windows offer them.
void fillOperatorList(QComboBox *list, Database &db);
