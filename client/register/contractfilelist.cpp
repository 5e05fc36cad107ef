/*
 * Keeps the editor's file rows in step with the database. An entry with id 0 is waiting and
 * carries its own bytes; the bytes of a kept one are fetched when asked for. add() and remove()
 * write to the database before touching the list, so a DbError leaves the list as it was.
 */
#include "client/register/contractfilelist.h"

#include "common/db/database.h"

void ContractFileList::load(Database &db, const QString &contract)
{
    // Cleared before the query, so waiting files are dropped and a failed query leaves the list
    // empty.
    m_entries.clear();
    for (const contractfiles::StoredFile &file : contractfiles::list(db, contract))
        m_entries.append({file, {}});
}

void ContractFileList::add(Database &db, const QString &contract, const QString &name, const QByteArray &bytes,
                           const QString &operatorName)
{
    m_entries.append({contractfiles::add(db, contract, name, bytes, operatorName), {}});
}

void ContractFileList::addWaiting(const QString &name, const QByteArray &bytes, const QString &operatorName)
{
    // No id is set, which is what marks the entry as waiting.
    contractfiles::StoredFile file;
    file.name = name;
    file.size = bytes.size();
    file.sha256 = contractfiles::sha256Of(bytes);
    file.addedBy = operatorName;
    m_entries.append({file, bytes});
}

void ContractFileList::storeWaiting(Database &db, const QString &contract) const
{
    for (const Entry &e : m_entries) {
        if (e.waiting())
            contractfiles::add(db, contract, e.file.name, e.waitingBytes, e.file.addedBy);
    }
}

QByteArray ContractFileList::bytesOf(Database &db, int row) const
{
    const Entry &e = m_entries.at(row);
    return e.waiting() ? e.waitingBytes : contractfiles::content(db, e.file.id);
}

void ContractFileList::remove(Database &db, int row)
{
    if (!m_entries.at(row).waiting())
        contractfiles::remove(db, m_entries.at(row).file.id);
    m_entries.removeAt(row);
}
