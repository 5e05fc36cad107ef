/*
 * Sets up PostgreSQL roles so that the database itself enforces what each operator may do. install
 * gives one group role the rights in everyOperator and gives each permission in guardedPermissions
 * a role of its own. It then creates security definer functions and a trigger on operator that
 * keep one login role per operator row, a member of the group and of the permission roles whose
 * bits are 1. Later changes to operators go through that trigger, so install must run first. The
 * role names built in SQL have to match those from identity, which setPassword and roles use to
 * find the same roles.
 */
#include "common/provision/operatorroles.h"

#include "common/crypto/passwords.h"
#include "common/crypto/storedcipher.h"
#include "common/db/approval.h"
#include "common/db/codelists.h"
#include "common/db/database.h"
#include "common/db/identity.h"
#include "common/db/permissions.h"
#include "common/db/recordkinds.h"
#include "common/db/schema.h"
#include "common/db/seed.h"
#include "common/db/treedefs.h"

#include <QRegularExpression>

namespace operatorroles {
namespace {

// The shape of a SCRAM verifier, which functions check before they take one.
const char *const VerifierShape = R"(^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$)";

// A session left in a transaction gives up its locks after this.
const char *const IdleInTransaction = "120s";

// Quotes text as an SQL string by doubling its single quotes, so a'b becomes 'a''b'. Backslashes
// pass through unchanged, which relies on PostgreSQL's default standard_conforming_strings; the
// verifier pattern needs this.
QString literal(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

// Builds an SQL array for a function body: a and b give array['a','b']::text[]. The cast matters
// for an empty list, because PostgreSQL cannot work out the type of a bare array[].
QString arrayOf(const QStringList &texts)
{
    QStringList quoted;
    for (const QString &t : texts)
        quoted << literal(t);
    return QStringLiteral("array[%1]::text[]").arg(quoted.join(u','));
}

// One source for three places: the names pact_may accepts, the columns pact_set_permissions writes
// and the operator columns everyOperator lets operators read. A permission added to permissions()
// reaches all three at the next install.
QStringList allPermissionColumns()
{
    QStringList columns;
    for (const Permission &p : permissions())
        columns << QLatin1String(p.column);
    return columns;
}

// The permissions that have a role of their own. pact_ensure_role reads each name as a column of
// operator and turns its bit into membership or no membership.
QStringList guardedColumns()
{
    QStringList columns;
    for (const Guarded &g : guardedPermissions())
        columns << g.column;
    return columns;
}

// A right to delete payments covers the payment plans as well.
std::vector<Grant> deletes(const QStringList &tables)
{
    std::vector<Grant> grants;
    for (const QString &t : tables)
        grants.push_back({QStringLiteral("delete"), t});
    // The comparison is with the payment table's exact name, so a caller that lists it, alone or
    // among others, also gets delete on htfkjh without naming it.
    if (tables.contains(QLatin1String(recordkinds::of(RecordKind::Payment).table)))
        grants.push_back({QStringLiteral("delete"), QStringLiteral("htfkjh")});
    return grants;
}

// The tables a table right needs besides itself: the sequence that numbers new rows.
bool inserts(const Grant &g)
{
    // A search in the privilege text, so it also holds for a mixed grant such as "insert, update
    // (htbh)".
    return g.privileges.contains(QLatin1String("insert"));
}

// A right on columns: those of them the table has. In an upgrade of several versions, a column a
// later version adds gets its right when that version installs the rights again.
QString onExistingColumns(Database &owner, const Grant &g)
{
    // The column list is expected to close the text, as in "insert, update (htbh)": everything
    // before the parenthesis is kept as it is, and the last character is dropped as the closing
    // one. Privileges written after a column list would be lost.
    const qsizetype open = g.privileges.indexOf(u'(');
    if (open < 0)
        return g.privileges;
    QStringList present;
    // The table names reach the grants unquoted, and PostgreSQL folds those to lower case, so the
    // catalog has to be asked for the lower-case name.
    QSqlQuery columns = owner.exec(QStringLiteral("select column_name from information_schema.columns where "
                                                  "table_schema='public' and table_name=?"),
                                   {g.table.toLower()});
    while (columns.next())
        present << columns.value(0).toString();
    QStringList kept;
    // For "update (f_width, index_id)" the part after the parenthesis, less its last character,
    // splits into f_width and index_id. If only f_width exists yet, the result is "update
    // (f_width)".
    for (const QString &column : g.privileges.mid(open + 1).chopped(1).split(u',')) {
        if (present.contains(column.trimmed(), Qt::CaseInsensitive))
            kept << column.trimmed();
    }
    // An empty result tells grantExactly to skip the whole grant, including any privilege named
    // before the parenthesis, since an empty column list is not valid SQL.
    return kept.isEmpty() ? QString() : g.privileges.left(open) + u'(' + kept.join(QStringLiteral(", ")) + u')';
}

// In an upgrade of several versions, a table a later version adds gets its rights when that
// version installs the rights again.
QStringList existingTables(Database &owner)
{
    QStringList tables;
    QSqlQuery rows =
        owner.exec(QStringLiteral("select table_name from information_schema.tables where table_schema='public'"));
    while (rows.next())
        tables << rows.value(0).toString();
    return tables;
}

// The statements that give `role` exactly `grants`, after taking away what it had.
// `fresh`: the role was made just now, so it holds nothing to revoke.
void grantExactly(Database &owner, const QString &role, const std::vector<Grant> &grants, bool fresh)
{
    // The role must exist already. Callers pass createGroup's result as `fresh`, and as an
    // argument it is evaluated before this body runs.
    const QString grantee = owner.quotedIdentifier(role);
    if (!fresh) {
        // Revoking at table level also takes away rights given on single columns, so a column
        // dropped from a grant list does not linger from an earlier install.
        owner.exec(QStringLiteral("revoke all on all tables in schema public from %1").arg(grantee));
        owner.exec(QStringLiteral("revoke all on all sequences in schema public from %1").arg(grantee));
    }
    const QStringList tables = existingTables(owner);
    // Grants add up, so a table may appear several times: everyOperator gives select on pactinfo
    // in one entry and insert, update in another.
    for (const Grant &g : grants) {
        if (!tables.contains(g.table, Qt::CaseInsensitive))
            continue;
        const QString privileges = onExistingColumns(owner, g);
        if (privileges.isEmpty())
            continue;
        owner.exec(QStringLiteral("grant %1 on table %2 to %3").arg(privileges, g.table, grantee));
        if (!inserts(g))
            continue;
        // Inserting into a serial column calls nextval on its sequence, which needs a right of its
        // own. PostgreSQL raises an error here when the table has no id column, so a grant with
        // insert must name a table that has one; an id without a sequence gives null and is
        // skipped.
        const QString sequence =
            owner.scalar(QStringLiteral("select pg_get_serial_sequence(?, 'id')"), {g.table}).toString();
        if (!sequence.isEmpty())
            owner.exec(QStringLiteral("grant usage, select on sequence %1 to %2").arg(sequence, grantee));
    }
}

// Whether the role was made now.
bool createGroup(Database &owner, const QString &role)
{
    // Roles belong to the whole server, not to one database, so this one may survive from an
    // earlier install. The false returned then makes grantExactly revoke the old rights first.
    if (owner.count(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}) > 0)
        return false;
    // The role only carries rights; nobody logs in as it. Operators receive the rights by being
    // members.
    owner.exec(QStringLiteral("create role %1 nologin").arg(owner.quotedIdentifier(role)));
    return true;
}

// The functions run as the owner (security definer) and find what they use in public alone,
// where nobody else may create anything.
QString definer(const QString &name, const QString &arguments, const QString &returns, const QString &body)
{
    // pg_temp is named last on purpose: left out, it would be searched first for tables, and a
    // caller's temporary table could stand in for a real one. The four texts go in with one arg
    // call, so a percent sign inside a body is not taken for a placeholder. Create or replace
    // keeps the execute rights a function already has.
    return QStringLiteral("create or replace function %1(%2) returns %3 language plpgsql security definer "
                          "set search_path = public, pg_temp as $body$\n%4\n$body$")
        .arg(name, arguments, returns, body);
}

// The prefixes are held as quoted SQL literals, ready to be joined to an id or a column name
// inside a function body. The group comes in two forms: plain where an identifier is made of it,
// and quoted in the copy that functions receives.
struct Names
{
    QString group, permissionPrefix, operatorPrefix;
};

// Returns statements to be run in order. Every member of n must already be an SQL literal, because
// it is pasted into the bodies as it stands. Names and patterns are filled in when the text is
// built, so a change to the permission lists takes effect only after another install.
QStringList functions(const Names &n)
{
    const QString admin = literal(QString::fromUtf8(AdministratorName));
    // A value in this shape is stored by PostgreSQL as a finished verifier; other text would be
    // taken as a plain password and hashed. The functions that set a password therefore test it
    // before alter role.
    const QString verifierPattern = literal(QLatin1String(VerifierShape));
    // 42501 is PostgreSQL's code for insufficient privilege, so a refusal by pact_require carries
    // the same code as one by the database's own rights.
    const QString denied = QStringLiteral("raise exception '对不起，您没有这个权限！' using errcode = '42501'");
    // The trigger function must precede the trigger that names it, and dropping the trigger first
    // lets the list run again. Adding, deleting or granting only changes the operator row; the
    // trigger then creates, drops or adjusts the role in the same transaction.
    // pact_set_permissions writes every permission column, so one not listed in `granted` becomes
    // 0. pact_claim_password locks the row and empties pass on success, so the same old hash
    // cannot be claimed twice.
    return {
        // who the database authenticated: the session's own login, which set role cannot change
        definer(QStringLiteral("pact_operator_id"), {}, QStringLiteral("bigint"),
                QStringLiteral("begin\n  return (select id from operator where %1 || id = session_user);\nend")
                    .arg(n.operatorPrefix)),
        definer(QStringLiteral("pact_may"), QStringLiteral("permission text"), QStringLiteral("boolean"),
                QStringLiteral("declare allowed boolean;\n"
                               "begin\n"
                               "  if not permission = any(%1) then return false; end if;\n"
                               "  execute format('select %I = 1 from operator where id = $1', permission)\n"
                               "    into allowed using pact_operator_id();\n"
                               "  return coalesce(allowed, false);\n"
                               "end")
                    .arg(arrayOf(allPermissionColumns()))),
        definer(QStringLiteral("pact_require"), QStringLiteral("permission text"), QStringLiteral("void"),
                QStringLiteral("begin\n  if not pact_may(permission) then %1; end if;\nend").arg(denied)),
        // the role of an operator row, its memberships those of its bits
        definer(QStringLiteral("pact_member"), QStringLiteral("group_name text, member_name text"),
                QStringLiteral("boolean"),
                QStringLiteral("begin\n"
                               "  return exists (select 1 from pg_auth_members m join pg_roles g on g.oid = m.roleid\n"
                               "    join pg_roles r on r.oid = m.member where g.rolname = group_name\n"
                               "    and r.rolname = member_name);\n"
                               "end")),
        definer(
            QStringLiteral("pact_ensure_role"), QStringLiteral("op_id bigint"), QStringLiteral("void"),
            QStringLiteral("declare role text := %1 || op_id; col text; allowed boolean;\n"
                           "begin\n"
                           "  if not exists (select 1 from pg_roles where rolname = role) then\n"
                           "    execute format('create role %I login in role %I', role, %2);\n"
                           "  end if;\n"
                           "  if not pact_member(%2, role) then execute format('grant %I to %I', %2, role); end if;\n"
                           "  execute format('alter role %I set idle_in_transaction_session_timeout = %L', role, "
                           "%4);\n"
                           "  foreach col in array %3 loop\n"
                           "    execute format('select %I = 1 from operator where id = $1', col) into allowed "
                           "using op_id;\n"
                           "    if allowed and not pact_member(%5 || col, role) then\n"
                           "      execute format('grant %I to %I', %5 || col, role);\n"
                           "    elsif not allowed and pact_member(%5 || col, role) then\n"
                           "      execute format('revoke %I from %I', %5 || col, role);\n"
                           "    end if;\n"
                           "  end loop;\n"
                           "end")
                .arg(n.operatorPrefix, n.group, arrayOf(guardedColumns()), literal(QLatin1String(IdleInTransaction)),
                     n.permissionPrefix)),
        definer(QStringLiteral("pact_operator_changed"), {}, QStringLiteral("trigger"),
                QStringLiteral("begin\n"
                               "  if tg_op = 'DELETE' then\n"
                               "    execute format('drop role if exists %I', %1 || old.id);\n"
                               "  else\n"
                               "    perform pact_ensure_role(new.id);\n"
                               "  end if;\n"
                               "  return null;\n"
                               "end")
                    .arg(n.operatorPrefix)),
        QStringLiteral("drop trigger if exists pact_operator_roles on operator"),
        QStringLiteral("create trigger pact_operator_roles after insert or update or delete on operator "
                       "for each row execute function pact_operator_changed()"),
        definer(QStringLiteral("pact_add_operator"), QStringLiteral("name text, verifier text"),
                QStringLiteral("bigint"),
                QStringLiteral("declare new_id bigint;\n"
                               "begin\n"
                               "  perform pact_require('xtgl_add_edit_user');\n"
                               "  if coalesce(btrim(name), '') = '' or position('''' in name) > 0 then\n"
                               "    raise exception '操作员名称不正确' using errcode = '22023';\n"
                               "  end if;\n"
                               "  if verifier !~ %1 then\n"
                               "    raise exception '口令只能以 SCRAM-SHA-256 校验值给出' using errcode = '22023';\n"
                               "  end if;\n"
                               "  -- the row's trigger makes its role (or takes over one a restored backup left)\n"
                               "  insert into operator (czy, pass) values (name, '') returning id into new_id;\n"
                               "  execute format('alter role %I password %L', %2 || new_id, verifier);\n"
                               "  return new_id;\n"
                               "end")
                    .arg(verifierPattern, n.operatorPrefix)),
        definer(QStringLiteral("pact_delete_operator"), QStringLiteral("name text"), QStringLiteral("integer"),
                QStringLiteral("declare op_id bigint;\n"
                               "begin\n"
                               "  perform pact_require('xtgl_add_edit_user');\n"
                               "  if name = %1 then\n"
                               "    raise exception '不能删除超级用户——系统管理员！' using errcode = '42501';\n"
                               "  end if;\n"
                               "  select id into op_id from operator where czy = name;\n"
                               "  if op_id is null then return 0; end if;\n"
                               "  if op_id = pact_operator_id() then\n"
                               "    raise exception '不能删除当前登陆操作员！' using errcode = '42501';\n"
                               "  end if;\n"
                               "  delete from operator where id = op_id;\n"
                               "  return 1;\n"
                               "end")
                    .arg(admin)),
        definer(QStringLiteral("pact_set_permissions"), QStringLiteral("name text, granted text[]"),
                QStringLiteral("integer"),
                QStringLiteral("declare assignments text;\n"
                               "  changed integer;\n"
                               "begin\n"
                               "  perform pact_require('xtgl_setquanxian');\n"
                               "  if name = %1 then\n"
                               "    raise exception '不能给超级用户——系统管理员授权！' using errcode = '42501';\n"
                               "  end if;\n"
                               "  select string_agg(format('%I = %s', c, case when c = any(granted) then 1 else 0 "
                               "end), ', ')\n"
                               "    into assignments from unnest(%2) as c;\n"
                               "  execute 'update operator set ' || assignments || ' where czy = $1' using name;\n"
                               "  get diagnostics changed = row_count;\n"
                               "  return changed;\n"
                               "end")
                    .arg(admin, arrayOf(allPermissionColumns()))),
        // a password kept as a hash (a database from before): its salt and rounds, to prove it once
        definer(QStringLiteral("pact_password_salt"), QStringLiteral("name text"), QStringLiteral("text"),
                QStringLiteral("begin\n"
                               "  return (select split_part(pass, '$', 2) || '$' || split_part(pass, '$', 3)\n"
                               "    from operator where czy = name and pass like 'pbkdf2-sha256$%');\n"
                               "end")),
        definer(QStringLiteral("pact_claim_password"), QStringLiteral("name text, derived text, verifier text"),
                QStringLiteral("boolean"),
                QStringLiteral("declare op_id bigint; stored text;\n"
                               "begin\n"
                               "  if verifier !~ %1 then return false; end if;\n"
                               "  select id, pass into op_id, stored from operator where czy = name for update;\n"
                               "  if stored is null or stored not like 'pbkdf2-sha256$%' or split_part(stored, '$', 4) "
                               "<> derived then\n"
                               "    return false;\n"
                               "  end if;\n"
                               "  execute format('alter role %I password %L', %2 || op_id, verifier);\n"
                               "  update operator set pass = '' where id = op_id;\n"
                               "  return true;\n"
                               "end")
                    .arg(verifierPattern, n.operatorPrefix)),
        // data initialisation takes the history of the contracts it cleared
        definer(QStringLiteral("pact_forget_deleted_history"), {}, QStringLiteral("void"),
                QStringLiteral("begin\n"
                               "  perform pact_require('sjwh_sjcsh');\n"
                               "  delete from htls where not exists (select 1 from pactinfo where pactinfo.htbh = "
                               "htls.htbh);\n"
                               "end")),
    };
}

// Who may call which function; the rest are the owner's own.
void grantFunctions(Database &owner, const Names &n, const QString &workstationRole)
{
    const QString group = owner.quotedIdentifier(n.group), workstation = owner.quotedIdentifier(workstationRole);
    // Each signature must match its definition in functions, as PostgreSQL identifies a function
    // by name and argument types. A function added there needs an entry here too, or everyone
    // keeps the right to execute it.
    const char *const all[] = {"pact_operator_id()",
                               "pact_may(text)",
                               "pact_require(text)",
                               "pact_member(text, text)",
                               "pact_ensure_role(bigint)",
                               "pact_operator_changed()",
                               "pact_add_operator(text, text)",
                               "pact_delete_operator(text)",
                               "pact_set_permissions(text, text[])",
                               "pact_password_salt(text)",
                               "pact_claim_password(text, text, text)",
                               "pact_forget_deleted_history()"};
    // PostgreSQL lets public execute every new function. The helpers not granted again below still
    // work inside the others, because those run as the owner.
    for (const char *f : all)
        owner.exec(QStringLiteral("revoke all on function %1 from public").arg(QLatin1String(f)));
    // The functions here that change data call pact_require themselves, so execute for the whole
    // group does not replace the permission check. pact_may and pact_operator_id answer only about
    // the session's own login.
    for (const char *f :
         {"pact_add_operator(text, text)", "pact_delete_operator(text)", "pact_set_permissions(text, text[])",
          "pact_forget_deleted_history()", "pact_may(text)", "pact_operator_id()"})
        owner.exec(QStringLiteral("grant execute on function %1 to %2").arg(QLatin1String(f), group));
    // An operator whose password is still a hash has no role password to log in with, so these two
    // must also be callable from the workstation login.
    for (const char *f : {"pact_password_salt(text)", "pact_claim_password(text, text, text)"}) {
        owner.exec(QStringLiteral("grant execute on function %1 to %2").arg(QLatin1String(f), group));
        owner.exec(QStringLiteral("grant execute on function %1 to %2").arg(QLatin1String(f), workstation));
    }
}

// Passwords an older release kept in the cipher form can be read here: they become role
// passwords now. Hashes cannot; they wait for their operator's next login.
void convertCipherPasswords(Database &owner)
{
    // An empty pass means that the password already lives in the role, so a repeated install finds
    // nothing left to convert.
    QSqlQuery rows = owner.exec(QStringLiteral("select czy, pass from operator where pass <> '' and pass not like ?"),
                                {QStringLiteral("pbkdf2-sha256$%")});
    // All rows are read before the first is converted, since setPassword updates the same table
    // the query is reading.
    std::vector<std::pair<QString, QString>> found;
    while (rows.next())
        found.emplace_back(rows.value(0).toString(), decipherStored(rows.value(1).toString()));
    for (const auto &[name, password] : found)
        setPassword(owner, name, password);
}

}  // namespace

// The rights every operator has whatever the permission bits say. Apart from tongzhi and ybqh no
// delete is given here; deleting elsewhere comes from guardedPermissions.
std::vector<Grant> everyOperator()
{
    std::vector<Grant> grants;
    for (const TableDef &t : schema::tables()) {
        // cstate gets no right at all, and operator is left out because select on the whole table
        // would include pass; its readable columns are granted one by one below.
        if (t.name != QLatin1String("cstate") && t.name != QLatin1String("operator"))
            grants.push_back({QStringLiteral("select"), t.name});
    }
    // the password column stays the owner's
    grants.push_back({QStringLiteral("select (id, czy, %1)").arg(allPermissionColumns().join(QStringLiteral(", "))),
                      QStringLiteral("operator")});
    for (const QString &t : QStringList{"pactinfo"} + recordkinds::tables() + QStringList{"wldwzl", "htwj", "htfkjh"})
        grants.push_back({QStringLiteral("insert, update"), t});
    // Insert without update: an operator can add rows here but not alter them, and removing them
    // takes a guarded permission.
    grants.push_back({QStringLiteral("insert"), QStringLiteral("htwjnr")});
    // whoever adds a file writes its text, and its OCR text later
    grants.push_back({QStringLiteral("insert, update"), QStringLiteral("htwjwb")});
    // a reminder dealt with, which follows its contract's new number
    grants.push_back({QStringLiteral("insert, update (htbh)"), QStringLiteral("httxcl")});
    // notices and the postcode list have no permission of their own to write them
    grants.push_back({QStringLiteral("insert, update, delete"), QStringLiteral("tongzhi")});
    grants.push_back({QStringLiteral("insert, update, delete"), QStringLiteral("ybqh")});
    // what every operator's windows remember: the reminders' settings, the tree's width, 自动
    grants.push_back({QStringLiteral("update (main_treeview_width, httx_alert, httx_days, %1)")
                          .arg(schema::autoNumberFlags().join(QStringLiteral(", "))),
                      QStringLiteral("baseset")});
    return grants;
}

// Pairs each permission column with the table rights its role carries. A column must appear in one
// entry only: install calls grantExactly per entry, and a second entry for the same role would
// first revoke what the first had granted.
const std::vector<Guarded> &guardedPermissions()
{
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<Guarded> guarded = [] {
        // Column rights let several permissions share a table: on fieldshow, base_zdy_set may
        // change f_name, xtgl_gridset is_show, and xtgl_gridsave f_width and index_id, and none of
        // them can write the others' columns.
        std::vector<Guarded> all = {
            {QStringLiteral("htgl_deleteht"),
             deletes(QStringList{"pactinfo"} + recordkinds::tables() +
                     QStringList{"htwj", "htwjnr", "htwjwb", "httxcl"})},
            {QStringLiteral("base_wldwzl_delete"), deletes({"wldwzl"})},
            {QStringLiteral("base_gsxx_set"),
             {{QStringLiteral("update (gs_name, gs_fr, gs_dh, gs_dz)"), QStringLiteral("baseset")}}},
            {QStringLiteral("xtgl_xtcs"),
             {{QStringLiteral("update (softname, wldwid_length, httx_alert, htwj_db, htwj_max_mb, mrtxts, dqzt)"),
               QStringLiteral("baseset")}}},
            {QStringLiteral("base_zdy_set"),
             {{QStringLiteral("update (new_name)"), QStringLiteral("zdsz")},
              {QStringLiteral("update (f_name)"), QStringLiteral("fieldshow")}}},
            // the templates of contract documents are managed with the right to design the prints
            {QStringLiteral("htprint_report_set"),
             {{QStringLiteral("insert, update, delete"), QStringLiteral("htmb")}}},
            // approval flows are who may decide on contracts: theirs who set rights
            {QStringLiteral("xtgl_setquanxian"),
             {{QStringLiteral("insert, update, delete"), QStringLiteral("splc")},
              {QStringLiteral("insert, update, delete"), QStringLiteral("spbz")},
              {QStringLiteral("insert, update, delete"), QStringLiteral("spry")},
              {QStringLiteral("insert, update, delete"), QStringLiteral("spzy")}}},
            {QStringLiteral("xtgl_gridset"), {{QStringLiteral("update (is_show)"), QStringLiteral("fieldshow")}}},
            {QStringLiteral("xtgl_gridsave"),
             {{QStringLiteral("update (f_width, index_id)"), QStringLiteral("fieldshow")}}},
            {QStringLiteral("sjwh_sjcsh"),
             deletes(recordkinds::tables() +
                     QStringList{"tongzhi", "pactinfo", "wldwzl", "dwfl", "htfl", "xmgl", "departset", "zrrset",
                                 "ywyset", "htwj", "htwjnr", "htwjwb", "httxcl"})},
        };
        // Each kind of record has its own delete permission, limited to its table; for payments,
        // deletes adds htfkjh. Operators holding htgl_deleteht can delete from all of these tables
        // without the single permissions.
        for (const RecordKindDef &kind : recordkinds::all())
            all.push_back({QString::fromLatin1(recordkinds::permission(kind, RecordCommand::Delete)),
                           deletes({QLatin1String(kind.table)})});
        const QString writes = QStringLiteral("insert, update, delete");
        // the trees' windows open with these (the contract and project trees' controls are then
        // always enabled)
        const std::pair<Tree, const char *> trees[] = {
            {Tree::PartnerClasses, "base_wldwfl"}, {Tree::ContractClasses, "base_htfl"}, {Tree::Projects, "base_xmgl"}};
        // The table names come from the tree definitions, so only the pairing of tree and
        // permission is kept here.
        for (const auto &[tree, permission] : trees)
            all.push_back({QLatin1String(permission), {{writes, QLatin1String(treeDef(tree).table)}}});
        for (const CodeListDef &list : codelists::all())
            all.push_back({QLatin1String(list.permission), {{writes, QLatin1String(list.table)}}});
        return all;
    }();
    return guarded;
}

// Can be run again on a database that already has the roles: rights are revoked and granted anew,
// functions replaced and the trigger recreated. The order matters, since function grants need the
// functions, memberships need the permission roles, and passwords need the operators' roles. The
// connection must be allowed to create roles.
void install(Database &owner, const QString &workstationRole)
{
    const QString database = owner.settings().database;
    // The SQL functions join these prefixes to a column or an id, so base_xmgl gives a role ending
    // in p_base_xmgl and operator 12 one ending in op_12. identity::permissionRole and
    // identity::operatorRole must produce the same names.
    const Names n{identity::operatorsGroup(database), literal(identity::rolePrefix(database) + QStringLiteral("p_")),
                  literal(identity::rolePrefix(database) + QStringLiteral("op_"))};
    grantExactly(owner, n.group, everyOperator(), createGroup(owner, n.group));
    const QString connect = QStringLiteral("grant connect on database %1 to %2")
                                .arg(owner.quotedIdentifier(database), owner.quotedIdentifier(n.group));
    owner.exec(connect);
    owner.exec(QStringLiteral("grant usage on schema public to %1").arg(owner.quotedIdentifier(n.group)));
    // These roles must exist before pact_ensure_role runs, because it grants them to the operators
    // whose bit is 1.
    for (const Guarded &g : guardedPermissions()) {
        const QString role = identity::permissionRole(database, g.column);
        grantExactly(owner, role, g.grants, createGroup(owner, role));
    }
    // Inside the function bodies the group is a string compared with rolname or passed to format,
    // so it is quoted here; grantFunctions gets the plain name, which it turns into an identifier.
    const Names quoted{literal(n.group), n.permissionPrefix, n.operatorPrefix};
    for (const QString &statement : functions(quoted))
        owner.exec(statement);
    grantFunctions(owner, n, workstationRole);
    approval::grantToOperators(owner);
    // The trigger acts only on later changes, so operators already in the table get their roles
    // here. The ids are collected first, so that the query is finished before roles are altered.
    QSqlQuery ids = owner.exec(QStringLiteral("select id from operator order by id"));
    QList<qint64> operatorIds;
    while (ids.next())
        operatorIds << ids.value(0).toLongLong();
    for (const qint64 id : operatorIds)
        owner.exec(QStringLiteral("select pact_ensure_role(?)"), {id});
    // Comes last because setPassword alters the operator's role, which the loop above has just
    // made sure exists.
    convertCipherPasswords(owner);
}

// Moves an operator's password into the role's verifier. The role must exist already, through the
// trigger or install; an unknown name raises RowMissing before anything is changed.
void setPassword(Database &owner, const QString &operatorName, const QString &password)
{
    const QVariant id = owner.scalar(QStringLiteral("select id from operator where czy=?"), {operatorName});
    if (!id.isValid())
        throw DbError(DbError::Kind::RowMissing, QStringLiteral("操作员“%1”不存在").arg(operatorName));
    // the verifier holds only base64 text and separators (checked), so it may stand as a literal
    owner.exec(QStringLiteral("alter role %1 password %2")
                   .arg(owner.quotedIdentifier(identity::operatorRole(owner.settings().database, id.toLongLong())),
                        literal(identity::verifier(owner, password))));
    // Emptying pass ends the old form: convertCipherPasswords skips the row from now on, and
    // pact_claim_password no longer finds a hash to accept. The update also fires the trigger,
    // which merely checks the role's memberships again.
    owner.exec(QStringLiteral("update operator set pass='' where czy=?"), {operatorName});
}

// Names the roles that belong to one database. The group and the permission roles are listed by
// rule, whether or not they exist; the operators' roles are looked up on the server, which also
// finds one whose operator row is gone.
QStringList roles(Database &db, const QString &database)
{
    QStringList names{identity::operatorsGroup(database)};
    for (const Guarded &g : guardedPermissions())
        names << identity::permissionRole(database, g.column);
    // The prefix is escaped so that special characters in it match only themselves. The anchors
    // and digits admit a name ending in op_12 but not op_12x, which keeps out roles that merely
    // begin alike.
    const QString pattern = u'^' + QRegularExpression::escape(identity::rolePrefix(database) + QStringLiteral("op_")) +
        QStringLiteral("[0-9]+$");
    QSqlQuery operators = db.exec(QStringLiteral("select rolname from pg_roles where rolname ~ ?"), {pattern});
    while (operators.next())
        names << operators.value(0).toString();
    return names;
}

}  // namespace operatorroles
