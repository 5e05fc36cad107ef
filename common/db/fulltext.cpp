#include "common/db/fulltext.h"

#include "common/db/database.h"

#include <QSqlQuery>

#include <algorithm>

namespace fulltext {
namespace {

bool onSqlite(const Database &db)
{
    return db.dialect().engine() == Engine::SQLite;
}

// The FTS5 table reads the index form from htwjwb itself (external content); the triggers keep
// its index in step with the rows.
const char *const SqliteIndex[] = {
    "create virtual table if not exists htwjsy using fts5(sy, content='htwjwb', content_rowid='id', "
    "tokenize='trigram')",
    "create trigger if not exists htwjwb_sy_insert after insert on htwjwb begin "
    "insert into htwjsy (rowid, sy) values (new.id, new.sy); end",
    "create trigger if not exists htwjwb_sy_delete after delete on htwjwb begin "
    "insert into htwjsy (htwjsy, rowid, sy) values ('delete', old.id, old.sy); end",
    "create trigger if not exists htwjwb_sy_update after update of sy on htwjwb begin "
    "insert into htwjsy (htwjsy, rowid, sy) values ('delete', old.id, old.sy); "
    "insert into htwjsy (rowid, sy) values (new.id, new.sy); end",
};

// A trusted extension since PostgreSQL 13: the database owner, who upgrades, may create it.
const char *const PostgresIndex[] = {
    "create extension if not exists pg_trgm",
    "create index if not exists htwjwb_sy_trgm on htwjwb using gin (sy gin_trgm_ops)",
};

qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

// An FTS5 phrase: the text in double quotes, its own quotes doubled, so nothing in it is syntax.
QString phrase(const QString &text)
{
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The condition on the htwjwb row `w` that its text holds the index form `form`.
BoundQuery holding(const Dialect &dialect, const QString &form)
{
    if (dialect.engine() == Engine::PostgreSQL)
        return {QStringLiteral("w.sy like ? escape '\\'"), {Dialect::containsPattern(form)}};
    // a trigram index cannot look for fewer than three characters
    if (codePoints(form) < 3)
        return {QStringLiteral("instr(w.sy, ?) > 0"), {form}};
    return {QStringLiteral("w.id in (select rowid from htwjsy where htwjsy match ?)"), {phrase(form)}};
}

QString position(const Dialect &dialect)
{
    return dialect.engine() == Engine::SQLite ? QStringLiteral("instr(w.sy, ?)") : QStringLiteral("strpos(w.sy, ?)");
}

Hit hitOf(const QSqlQuery &row, const QString &typed)
{
    Hit hit{row.value(0).toString(), row.value(1).toString(), row.value(2).toLongLong(), row.value(3).toString(),
            oneLine(row.value(5).toString())};
    const qsizetype found = hit.passage.indexOf(typed, 0, Qt::CaseInsensitive);
    hit.hitStart = found >= 0 ? int(found) : int(std::min<qint64>(row.value(4).toLongLong(), PassageContext));
    hit.hitLength = int(typed.size());
    return hit;
}

}  // namespace

QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c.isSpace())
            c = u' ';
    }
    return text;
}

void install(Database &db)
{
    if (onSqlite(db)) {
        for (const char *statement : SqliteIndex)
            db.exec(QLatin1String(statement));
        return;
    }
    for (const char *statement : PostgresIndex)
        db.exec(QLatin1String(statement));
}

QString indexForm(const QString &text)
{
    QString form;
    form.reserve(text.size() * 2);
    for (const char32_t c : text.toUcs4()) {
        const QString lower = QString::fromUcs4(&c, 1).toLower();
        form += lower;
        form += lower;
    }
    return form;
}

void store(Database &db, const QString &sha256, const textextract::Result &result)
{
    const QVariantList values{int(result.state), result.extractor, result.text, indexForm(result.text), sha256};
    Transaction tx(db);
    if (db.exec(QStringLiteral("update htwjwb set zt=?, tqq=?, nr=?, sy=? where sha256=?"), values).numRowsAffected() <
        1)
        db.exec(QStringLiteral("insert into htwjwb (zt, tqq, nr, sy, sha256) values (?, ?, ?, ?, ?) "
                               "on conflict (sha256) do nothing"),
                values);
    tx.commit();
}

std::optional<textextract::State> stateOf(Database &db, const QString &sha256)
{
    const QVariant state = db.scalar(QStringLiteral("select zt from htwjwb where sha256=?"), {sha256});
    if (!state.isValid())
        return std::nullopt;
    return textextract::State(state.toInt());
}

BoundQuery searchQuery(const Dialect &dialect, const QString &typed, int limit)
{
    const QString text = typed.trimmed();
    const QString form = indexForm(text);
    const BoundQuery condition = holding(dialect, form);
    // The hit's place in the index form, halved, is its place in the text. The contents are
    // limited before the join, a word in every file need not be looked for in all of them, and
    // their texts are read only for the passage.
    const QString sql =
        QStringLiteral("select f.htbh, coalesce(c.htmc, '') as htmc, f.id as wjid, f.wjmc, h.pos, "
                       "substr(t.nr, case when h.pos > %1 then h.pos - %1 + 1 else 1 end, ?) as passage "
                       "from (select w.id, w.sha256, (%2 - 1) / 2 as pos from htwjwb w where %3 limit ?) h "
                       "join htwjwb t on t.id=h.id join htwj f on f.sha256=h.sha256 "
                       "left join pactinfo c on c.htbh=f.htbh order by f.htbh, f.id limit ?")
            .arg(QString::number(PassageContext), position(dialect), condition.sql);
    QVariantList values{int(codePoints(text)) + 2 * PassageContext, form};
    values << condition.values << limit << limit;
    return {sql, values};
}

void withIndex(Database &db, const std::function<void()> &work)
{
    Transaction tx(db);
    if (!onSqlite(db))
        db.exec(QStringLiteral("set local enable_seqscan = off"));
    work();
    tx.commit();
}

QList<Hit> search(Database &db, const QString &typed, int limit)
{
    QList<Hit> hits;
    if (typed.trimmed().isEmpty())
        return hits;
    const BoundQuery query = searchQuery(db.dialect(), typed, limit);
    withIndex(db, [&] {
        QSqlQuery rows = db.exec(query.sql, query.values);
        while (rows.next())
            hits << hitOf(rows, typed.trimmed());
    });
    return hits;
}

BoundQuery contractsContaining(const Dialect &dialect, const QString &column, const QString &typed)
{
    const BoundQuery inner = holding(dialect, indexForm(typed.trimmed()));
    return {column + QStringLiteral(" in (select f.htbh from htwj f join htwjwb w on w.sha256=f.sha256 where ") +
                inner.sql + u')',
            inner.values};
}

}  // namespace fulltext
