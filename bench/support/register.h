#pragma once
#include <QString>
#include <QtGlobal>

class Database;

// Fills pactinfo with `count` made-up contracts (fixed seed: the same register every run), in
// batches inside one transaction.
void fillRegister(Database &db, int count);

// What a list is measured against: the query run forward-only, every value of every row read as the
// driver gives it. Returns the number of values read.
qint64 fetchBare(Database &db, const QString &sql);
