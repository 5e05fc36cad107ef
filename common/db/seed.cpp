/*
 * Fills a new database with its first rows and builds the program's title texts. writeInitialRows
 * runs the steps one after another on the same connection, and their rows all pass through
 * insertRow. The tables must already exist and be empty, since a second run would meet the unique
 * names of the first. addGridColumns can also be called on its own, to append to a grid that
 * already has columns.
 */
#include "common/db/seed.h"

#include "common/crypto/passwords.h"
#include "common/db/codelists.h"
#include "common/db/contractcolumns.h"
#include "common/db/contractfiles.h"
#include "common/db/contractterms.h"
#include "common/db/database.h"
#include "common/db/permissions.h"
#include "common/db/schema.h"
#include "common/db/treedefs.h"

#include <QStringList>

// Tables laid out by hand.
// clang-format off
namespace {

void insertRow(Database &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    // One mark per column, so three columns give "?,?,?". The values are bound, but table and
    // column names go into the statement's text and must come from the program's own constants.
    const QString marks = QStringList(QList<QString>(columns.size(), QStringLiteral("?"))).join(u',');
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks), values);
}

void treeRoots(Database &db)
{
    for (const TreeDef *t : allTrees()) {
        // These tables take their ids from the program, so the root gets 0 explicitly; its parent
        // -1 matches no root's id.
        insertRow(db, QLatin1String(t->table), {QStringLiteral("id"), QStringLiteral("pid"), QLatin1String(t->nameColumn), QStringLiteral("pyjm")},
                  {0, -1, QString::fromUtf8(t->root), QString()});
    }
}

void administrator(Database &db, const QString &password)
{
    QStringList columns{QStringLiteral("czy"), QStringLiteral("pass")};
    QVariantList values{QString::fromUtf8(AdministratorName), passwords::hash(password)};
    // Sets every permission bit to 1, whatever grantedToNewOperator says for operators added
    // later.
    for (const Permission &p : permissions()) {
        columns << QLatin1String(p.column);
        values << 1;
    }
    insertRow(db, QStringLiteral("operator"), columns, values);
}

// Every 自动 box starts checked.
void settingsRow(Database &db, const QString &company)
{
    QStringList columns{"fwqmc", "user_name", "pwd_str", "BackPath", "LastBackDate", "softname", "gs_name", "gs_fr",
                        "gs_dh", "gs_dz", "wldwid_length", "httx_alert", "httx_days", "main_treeview_width"};
    QVariantList values{QString(), QString(), QString(), QStringLiteral("123"), QString(), programTitle(), company,
                        QString(), QString(), QString(), 4, 1, 7, 180};
    // Names and values are matched by position, so both lists must grow together. The schema's
    // default for these bits is 0, hence the explicit 1.
    for (const QString &flag : schema::autoNumberFlags()) {
        columns << flag;
        values << 1;
    }
    columns << QStringLiteral("htwj_db") << QStringLiteral("htwj_max_mb");
    values << 1 << contractfiles::DefaultLimitMb;
    columns << QStringLiteral("mrtxts") << QStringLiteral("dqzt");
    values << QString::fromLatin1(contractterms::DefaultOffsets) << QString();
    insertRow(db, QStringLiteral("baseset"), columns, values);
}

void customFieldNames(Database &db)
{
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("自定义%1").arg(i);
        insertRow(db, QStringLiteral("zdsz"), {"zd", "old_name", "new_name"}, {QStringLiteral("zdy%1").arg(i), name, name});
    }
}

void gridColumns(Database &db)
{
    // The order matters: the second call numbers its columns after the highest position the first
    // one left, so the hidden term columns follow the shown ones.
    addGridColumns(db, contractColumns(), true);
    addGridColumns(db, contractTermColumns(), false);
}

void starterCodes(Database &db)
{
    for (const CodeListDef &list : codelists::all()) {
        // The starters are one string separated by blanks; skipping empty parts keeps an empty
        // list or a doubled blank from adding a nameless entry.
        for (const QString &name : QString::fromUtf8(list.starters).split(u' ', Qt::SkipEmptyParts))
            insertRow(db, QLatin1String(list.table), {QLatin1String(list.nameColumn)}, {name});
    }
}

}  // namespace

DbError missingSettingsRow()
{
    return DbError(DbError::Kind::RowMissing, QStringLiteral("baseset 表中没有记录"));
}

QString programTitle()
{
    return QString::fromUtf8(ProgramName) + u' ' + QString::fromUtf8(ProgramVersion) + u' ' +
        QString::fromUtf8(ProgramEdition);
}

void addGridColumns(Database &db, const std::vector<ContractColumn> &columns, bool shown)
{
    // On an empty table max() is null, so coalesce gives -1 and numbering starts at 0; with a
    // highest index of 11 it goes on at 12.
    int position = db.scalar(QStringLiteral("select coalesce(max(index_id), -1) + 1 from fieldshow")).toInt();
    for (const ContractColumn &c : columns) {
        insertRow(db, QStringLiteral("fieldshow"), {"index_id", "field", "f_name", "f_width", "is_show"},
                  {position++, QLatin1String(c.field), QString::fromUtf8(c.title), c.width, shown ? 1 : 0});
    }
}

QString titleWithCompany(const QString &title, const QString &company, int gap)
{
    // A name of blanks counts as none. Otherwise title "A", company "B" and gap 2 give "A  [B]".
    if (company.trimmed().isEmpty())
        return title;
    return title + QString(gap, u' ') + u'[' + company + u']';
}

void writeInitialRows(Database &db, const SeedOptions &seed)
{
    treeRoots(db);
    administrator(db, seed.adminPassword);
    settingsRow(db, seed.companyName);
    customFieldNames(db);
    gridColumns(db);
    starterCodes(db);
}
// clang-format on
