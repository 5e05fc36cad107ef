#pragma once
#include "common/db/boundquery.h"
#include "common/text/textextract.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Database;
class Dialect;

// The text of the stored files (htwjwb, once per content by its SHA-256) and the search in it.
// The index keeps the text in a form where each character stands twice, so that a two-character
// Chinese word is as long as a trigram: SQLite's FTS5 trigram index and PostgreSQL's pg_trgm GIN
// index find words of any length from two characters on; a single character is looked for in
// the whole text. Every function throws DbError.
namespace fulltext {

// At most this many files are listed for one search.
constexpr int MaxHits = 500;
// Characters of the text shown on each side of a hit.
constexpr int PassageContext = 40;

// The index beside the table: on SQLite an FTS5 table kept by triggers, on PostgreSQL the
// pg_trgm extension and a GIN index. Made only where missing.
void install(Database &db);

// Lower case, each character twice: the form the index keeps and a search looks for.
QString indexForm(const QString &text);

// The text of a content, replacing what was kept for it. A content deleted meanwhile leaves a
// row no file reaches; the next removal of unused contents takes it.
void store(Database &db, const QString &sha256, const textextract::Result &result);
// What is kept for a content; nothing when its text was never extracted.
std::optional<textextract::State> stateOf(Database &db, const QString &sha256);

struct Hit
{
    QString contract;
    QString contractName;
    qint64 fileId = 0;
    QString fileName;
    QString passage;   // about PassageContext characters either side of the hit, on one line
    int hitStart = 0;  // where the typed text is in the passage
    int hitLength = 0;
};

// The query of search(): htbh, htmc, wjid, wjmc, pos (the hit's place in the text) and passage
// (as kept, lines and all). `typed` must not be blank.
BoundQuery searchQuery(const Dialect &dialect, const QString &typed, int limit = MaxHits);
// Runs `work`, statements with searchQuery() or contractsContaining(), so that PostgreSQL takes
// the trigram index: its planner does not count reading long texts and would read every one.
void withIndex(Database &db, const std::function<void()> &work);
// The passage as it is shown: every blank, tab and line end one space.
QString oneLine(QString text);

// The files whose text contains `typed` (blanks around it do not count; case does not matter),
// by contract number and the order the files were added. Nothing for a blank text.
QList<Hit> search(Database &db, const QString &typed, int limit = MaxHits);

// "`column` in (…)": the contract numbers with a file whose text contains `typed`, for a
// search condition. `typed` must not be blank.
BoundQuery contractsContaining(const Dialect &dialect, const QString &column, const QString &typed);

}  // namespace fulltext
