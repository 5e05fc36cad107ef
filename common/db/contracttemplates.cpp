/*
 * Keeps the templates in htmb, while their bytes go through contractfiles::keepContent() into the
 * table the contracts' files use. Adding, replacing and describing each run in a write transaction
 * and throw before the commit when the name is taken or the row is gone. Nothing here deletes a
 * content: one that a template no longer uses stays until contractfiles clears it away.
 */
#include "common/db/contracttemplates.h"

#include "common/db/contractfiles.h"
#include "common/db/database.h"

#include <QSqlQuery>

namespace contracttemplates {
namespace {

DbError missing()
{
    return DbError(DbError::Kind::RowMissing, QStringLiteral("该模板已不存在，可能已被其它客户端删除！"));
}

// The id leaves the template itself out of the count, so describe() can save one under its present
// name; add() passes 0, having no id yet. Call it in the same transaction as the write it guards.
void requireFreeName(Database &db, const QString &name, qint64 id)
{
    if (db.count(QStringLiteral("select count(*) from htmb where mbmc=? and id<>?"), {name, id}) > 0)
        throw DbError(DbError::Kind::Duplicate, QStringLiteral("模板名称“%1”已存在！").arg(name));
}

// Whole seconds, because list() reads the time back without fractions.
QDateTime now()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

}  // namespace

QList<Template> list(Database &db, const QString &contractClass)
{
    // The class only sorts, it does not filter: its own templates come first (0), then those
    // without a class (1), then the rest (2), each group by name.
    QSqlQuery rows = db.exec(QStringLiteral("select id, mbmc, htfl, wjmc, sha256, lrr, lrsj, bz from htmb order by "
                                            "case when htfl=? then 0 when htfl='' then 1 else 2 end, mbmc, id"),
                             {contractClass});
    QList<Template> found;
    while (rows.next()) {
        const QString addedAt = db.dialect().fromDb(rows.value(6), false).toString();
        found.append({rows.value(0).toLongLong(), rows.value(1).toString(), rows.value(2).toString(),
                      rows.value(3).toString(), rows.value(4).toString(), rows.value(5).toString(),
                      QDateTime::fromString(addedAt, QStringLiteral("yyyy-MM-dd HH:mm:ss")), rows.value(7).toString()});
    }
    return found;
}

qint64 add(Database &db, const Template &t, const QByteArray &bytes)
{
    Transaction tx(db, Transaction::Kind::Write);
    requireFreeName(db, t.name, 0);
    // The stored hash comes from the bytes and the time from now(), whatever the passed template
    // says.
    const QString sha256 = contractfiles::keepContent(db, bytes);
    QSqlQuery inserted = db.exec(
        QStringLiteral("insert into htmb (mbmc, htfl, wjmc, sha256, lrr, lrsj, bz) values (?, ?, ?, ?, ?, ?, ?)") +
            db.dialect().returningId(),
        {t.name, t.contractClass, t.fileName, sha256, t.addedBy, now(), t.note});
    const qint64 id = inserted.next() ? inserted.value(0).toLongLong() : inserted.lastInsertId().toLongLong();
    tx.commit();
    return id;
}

void replaceFile(Database &db, qint64 id, const QString &fileName, const QByteArray &bytes, const QString &operatorName)
{
    Transaction tx(db, Transaction::Kind::Write);
    // The update needs the hash, so the content is stored first. If the template is gone, the
    // throw skips the commit for both.
    const QString sha256 = contractfiles::keepContent(db, bytes);
    const QSqlQuery updated = db.exec(QStringLiteral("update htmb set wjmc=?, sha256=?, lrr=?, lrsj=? where id=?"),
                                      {fileName, sha256, operatorName, now(), id});
    if (updated.numRowsAffected() < 1)
        throw missing();
    tx.commit();
}

void describe(Database &db, qint64 id, const QString &name, const QString &contractClass, const QString &note)
{
    Transaction tx(db, Transaction::Kind::Write);
    requireFreeName(db, name, id);
    const QSqlQuery updated =
        db.exec(QStringLiteral("update htmb set mbmc=?, htfl=?, bz=? where id=?"), {name, contractClass, note, id});
    // SQLite and PostgreSQL count a matched row even when its values stay the same, so less than 1
    // means that the id does not exist.
    if (updated.numRowsAffected() < 1)
        throw missing();
    tx.commit();
}

void remove(Database &db, qint64 id)
{
    // Deleting a template that is already gone is no error here, unlike in describe() and
    // replaceFile().
    db.exec(QStringLiteral("delete from htmb where id=?"), {id});
}

QByteArray content(Database &db, qint64 id)
{
    QSqlQuery row = db.exec(
        QStringLiteral("select htwjnr.nr from htmb join htwjnr on htwjnr.sha256=htmb.sha256 where htmb.id=?"), {id});
    // The join finds nothing when either the template or its content is missing; both give the
    // same error.
    if (!row.next())
        throw missing();
    return row.value(0).toByteArray();
}

}  // namespace contracttemplates
