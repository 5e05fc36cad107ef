#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class Database;

// The files kept with a contract in the database (htwj), each content once by its SHA-256
// (htwjnr), so that every workstation can open them. Every function throws DbError.
namespace contractfiles {

// The size limit of a new database and of one upgraded to keep files.
constexpr int DefaultLimitMb = 50;

struct StoredFile
{
    qint64 id = 0;
    QString name;
    qint64 size = 0;
    QString sha256;  // lower-case hex
    QString addedBy;
    QDateTime addedAt;
};

// Lower-case hex, as htwj and htwjnr keep it.
QString sha256Of(const QByteArray &bytes);

// Keeps the content once (templates share the contents' table); its SHA-256.
QString keepContent(Database &db, const QByteArray &bytes);

// The contract's files in the order they were added.
QList<StoredFile> list(Database &db, const QString &contract);
// Keeps a file with the contract; its content is written only when no file has it yet. The
// contract must exist (in the caller's transaction when it is new): RowMissing otherwise.
StoredFile add(Database &db, const QString &contract, const QString &name, const QByteArray &bytes,
               const QString &operatorName);
// RowMissing when the file is gone (another workstation deleted it).
QByteArray content(Database &db, qint64 id);
// The file, and its content and the content's text when no other file has it.
void remove(Database &db, qint64 id);
// Removes the files of contracts that no longer exist, and the contents and texts no file has.
void dropOrphans(Database &db);

// Called by add() for a content the database did not have yet, while the caller's transaction
// may still be open: the workstation starts reading its text there. None by default.
using ContentAdded =
    std::function<void(Database &db, const QString &sha256, const QString &fileName, const QByteArray &bytes)>;
void onContentAdded(ContentAdded hook);

// The company-wide settings in baseset: whether added files are kept in the database, and the
// largest file kept.
bool storedInDatabase(Database &db);
qint64 limitBytes(Database &db);

}  // namespace contractfiles
