#pragma once
#include "common/db/contractfiles.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Database;

// The files the contract editor lists: those kept with its contract and, while a new contract is
// entered, those waiting to be kept with it when it is saved. Throws DbError.
class ContractFileList
{
public:
    struct Entry
    {
        contractfiles::StoredFile file;  // id 0 while waiting
        QByteArray waitingBytes;
        bool waiting() const { return file.id == 0; }
    };

    const QList<Entry> &entries() const { return m_entries; }

    // The files kept with the contract.
    void load(Database &db, const QString &contract);
    void clear() { m_entries.clear(); }
    // Kept with the contract at once.
    void add(Database &db, const QString &contract, const QString &name, const QByteArray &bytes,
             const QString &operatorName);
    void addWaiting(const QString &name, const QByteArray &bytes, const QString &operatorName);
    // Keeps the waiting files with the new contract in the caller's transaction; the list stays
    // as it is, since that transaction may still be undone.
    void storeWaiting(Database &db, const QString &contract) const;

    QByteArray bytesOf(Database &db, int row) const;
    // Out of the list, and out of the database when it was kept there.
    void remove(Database &db, int row);

private:
    QList<Entry> m_entries;
};
