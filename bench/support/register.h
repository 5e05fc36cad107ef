#pragma once
#include <QString>
#include <QVariantList>
#include <QtGlobal>

class Database;

// Fills pactinfo with `count` made-up contracts (fixed seed: the same register every run), in
// batches inside one transaction.
void fillRegister(Database &db, int count);

// Fills a follow-up record table (sfkjl, htzxqk, htbgqk, htwyqk, htspqk) with `count` made-up
// records, every column as the schema describes it (fixed seed), in batches inside one transaction.
// They belong to nine in ten contracts of the register filled before; the tenth has none, so that
// a join with the register leaves it out.
void fillRecords(Database &db, const QString &table, int count);

// What a list is measured against: the query run forward-only, every value of every row read as the
// driver gives it. Returns the number of values read.
qint64 fetchBare(Database &db, const QString &sql, const QVariantList &values = {});

// The engine's own loop without Qt (sqlite3, libpq), touching every value: each text's
// characters (as UTF-16 on SQLite, where the engine converts them), each number. Returns the
// number of values read.
qint64 fetchNative(Database &db, const QString &sql);
