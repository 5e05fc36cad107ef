/*
 * Stores files in two levels: a htwj row for each file of a contract, and one htwjnr row for each
 * distinct content, found by its SHA-256 and shared with the templates in htmb. Adding writes the
 * content before the row that refers to it. Removing goes the other way: the file row, then the
 * content if neither table uses it, then the text in htwjwb. The only state held in memory is the
 * hook that add() calls after its commit.
 */
#include "common/db/contractfiles.h"

#include "common/db/database.h"
#include "common/db/seed.h"

#include <QCryptographicHash>
#include <QSqlQuery>

namespace contractfiles {
namespace {

// fileOf() parses with this; text in another form gives an invalid QDateTime, not an error.
const char *const TimeStampFormat = "yyyy-MM-dd HH:mm:ss";

// A function-local static exists from its first use, so the hook can be set at any point of
// startup.
ContentAdded &contentAdded()
{
    static ContentAdded hook;
    return hook;
}

// The indexes follow the select in list(): id is 0, lrsj is 5. Change both together.
StoredFile fileOf(Database &db, const QSqlQuery &row)
{
    const QString addedAt = db.dialect().fromDb(row.value(5), false).toString();
    return {row.value(0).toLongLong(), row.value(1).toString(),
            row.value(2).toLongLong(), row.value(3).toString(),
            row.value(4).toString(),   QDateTime::fromString(addedAt, QLatin1String(TimeStampFormat))};
}

// Locked until the transaction ends, so that the contract cannot go while its file is added.
void requireContract(Database &db, const QString &contract)
{
    const QString select = db.dialect().forUpdate(QStringLiteral("select id from pactinfo where htbh=?"));
    if (!db.exec(select, {contract}).next())
        throw DbError(DbError::Kind::RowMissing,
                      QStringLiteral("合同编号为：%1 的合同资料不存在，可能已被其它客户端删除！").arg(contract));
}

// A content no file and no template uses.
const char *const Unused = "not exists (select 1 from htwj where htwj.sha256=htwjnr.sha256) and "
                           "not exists (select 1 from htmb where htmb.sha256=htwjnr.sha256)";

// Another workstation may store the same content at the same moment: the first one stays. True
// when the content is new.
bool storeContent(Database &db, const QString &sha256, const QByteArray &bytes)
{
    // The count spares sending the bytes when the content is already there; "on conflict" covers
    // an insert by someone else between the two statements.
    if (db.count(QStringLiteral("select count(*) from htwjnr where sha256=?"), {sha256}) > 0)
        return false;
    // a null array would be bound as NULL; an empty file is stored as empty content
    const QByteArray content = bytes.isNull() ? QByteArray("") : bytes;
    db.exec(QStringLiteral("insert into htwjnr (sha256, nr) values (?, ?) on conflict (sha256) do nothing"),
            {sha256, content});
    return true;
}

QVariant setting(Database &db, const char *column)
{
    // A column name cannot be a bound parameter, so it goes into the SQL text: pass only literals.
    QVariant value = db.scalar(QStringLiteral("select %1 from baseset").arg(QLatin1String(column)));
    if (!value.isValid())
        throw missingSettingsRow();
    return value;
}

}  // namespace

QString sha256Of(const QByteArray &bytes)
{
    // The 32 bytes of the hash become 64 hex digits.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString keepContent(Database &db, const QByteArray &bytes)
{
    // Call this in the transaction that also writes the row using the hash. Committed alone, the
    // content counts as unused and the next dropOrphans() deletes it.
    QString sha256 = sha256Of(bytes);
    storeContent(db, sha256, bytes);
    return sha256;
}

QList<StoredFile> list(Database &db, const QString &contract)
{
    QSqlQuery rows = db.exec(
        QStringLiteral("select id, wjmc, wjdx, sha256, lrr, lrsj from htwj where htbh=? order by id"), {contract});
    QList<StoredFile> files;
    while (rows.next())
        files << fileOf(db, rows);
    return files;
}

StoredFile add(Database &db, const QString &contract, const QString &name, const QByteArray &bytes,
               const QString &operatorName)
{
    // The time is cut to whole seconds, so that the returned file agrees with what list() reads
    // later: 10:15:30.742 becomes 10:15:30. The id stays 0 until the insert.
    StoredFile file{0,
                    name,
                    bytes.size(),
                    sha256Of(bytes),
                    operatorName,
                    QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch())};
    Transaction tx(db, Transaction::Kind::Write);
    // This comes before the inserts, so a missing contract throws before anything is written.
    requireContract(db, contract);
    const bool newContent = storeContent(db, file.sha256, bytes);
    QSqlQuery inserted =
        db.exec(QStringLiteral("insert into htwj (htbh, wjmc, wjdx, sha256, lrr, lrsj) values (?, ?, ?, ?, ?, ?)") +
                    db.dialect().returningId(),
                {contract, file.name, file.size, file.sha256, file.addedBy, file.addedAt});
    // Where the insert returns a row, the id is in it; otherwise the driver's last inserted id is
    // taken.
    file.id = inserted.next() ? inserted.value(0).toLongLong() : inserted.lastInsertId().toLongLong();
    tx.commit();
    // Calling an empty std::function would throw, hence the test. The hook runs after the commit,
    // so an exception from it reaches the caller without undoing this commit.
    if (newContent && contentAdded())
        contentAdded()(db, file.sha256, name, bytes);
    return file;
}

QByteArray content(Database &db, qint64 id)
{
    QSqlQuery row = db.exec(
        QStringLiteral("select htwjnr.nr from htwj join htwjnr on htwjnr.sha256=htwj.sha256 where htwj.id=?"), {id});
    if (!row.next())
        throw DbError(DbError::Kind::RowMissing, QStringLiteral("该文件已不存在，可能已被其它客户端删除！"));
    return row.value(0).toByteArray();
}

void remove(Database &db, qint64 id)
{
    Transaction tx(db);
    // Read the hash first: once the row is gone, nothing tells which content it had.
    const QString sha256 = db.scalar(QStringLiteral("select sha256 from htwj where id=?"), {id}).toString();
    db.exec(QStringLiteral("delete from htwj where id=?"), {id});
    // The file row must be gone by now, or it would itself count as a use. With two files of one
    // content, removing the first keeps content and text; removing the second drops both, unless a
    // template uses the content.
    db.exec(QStringLiteral("delete from htwjnr where sha256=? and ") + QLatin1String(Unused), {sha256});
    db.exec(QStringLiteral("delete from htwjwb where sha256=? and not exists "
                           "(select 1 from htwjnr where htwjnr.sha256=htwjwb.sha256)"),
            {sha256});
    tx.commit();
}

void dropOrphans(Database &db)
{
    Transaction tx(db);
    // Each delete can leave orphans for the next one, so the order is files, contents, texts.
    db.exec(QStringLiteral("delete from htwj where not exists (select 1 from pactinfo where pactinfo.htbh=htwj.htbh)"));
    db.exec(QStringLiteral("delete from htwjnr where ") + QLatin1String(Unused));
    db.exec(
        QStringLiteral("delete from htwjwb where not exists (select 1 from htwjnr where htwjnr.sha256=htwjwb.sha256)"));
    tx.commit();
}

void onContentAdded(ContentAdded hook)
{
    // Replaces the earlier hook; an empty function turns it off.
    contentAdded() = std::move(hook);
}

bool storedInDatabase(Database &db)
{
    return setting(db, "htwj_db").toInt() == 1;
}

qint64 limitBytes(Database &db)
{
    // The conversion to 64 bits comes before the multiplication: 50 gives 52428800, while 2048
    // would already overflow a 32-bit int. add() does not check this limit itself.
    return setting(db, "htwj_max_mb").toLongLong() * 1024 * 1024;
}

}  // namespace contractfiles
