#include "common/db/schema.h"

#include "common/db/codelists.h"
#include "common/db/permissions.h"
#include "common/db/recordkinds.h"
#include "common/db/treedefs.h"

// Tables laid out by hand.
// clang-format off
namespace {

// These helpers fill ColumnDef in its field order; what they leave out keeps the defaults of the
// struct, width 0 and default bit 0.
ColumnDef id() { return {QStringLiteral("id"), ColumnKind::Identity}; }
ColumnDef clientId() { return {QStringLiteral("id"), ColumnKind::ClientId}; }
ColumnDef text(const char *name, int width) { return {QLatin1String(name), ColumnKind::Text, width}; }
ColumnDef longText(const char *name) { return {QLatin1String(name), ColumnKind::LongText}; }
ColumnDef money(const char *name) { return {QLatin1String(name), ColumnKind::Money}; }
// The 0 fills `width`, so that byDefault lands in defaultBit.
ColumnDef bit(const char *name, int byDefault = 0) { return {QLatin1String(name), ColumnKind::Bit, 0, byDefault}; }
ColumnDef date(const char *name) { return {QLatin1String(name), ColumnKind::DateText}; }
ColumnDef integer(const char *name) { return {QLatin1String(name), ColumnKind::Integer}; }
ColumnDef dateTime(const char *name) { return {QLatin1String(name), ColumnKind::DateTime}; }
ColumnDef bytes(const char *name) { return {QLatin1String(name), ColumnKind::Bytes}; }

ColumnDef since(int version, ColumnDef column) { column.since = version; return column; }

IndexDef unique(QStringList columns) { return {std::move(columns), true}; }
IndexDef plain(QStringList columns) { return {std::move(columns), false}; }

// lrr, lrrq, xgr, xgrq: who entered and who last changed a record, and when; `after` follows them.
std::vector<ColumnDef> withStamps(std::vector<ColumnDef> columns, std::vector<ColumnDef> after = {})
{
    // The stamps go behind the record's own columns. sfkjl passes its bz in `after` to have it
    // follow the stamps; the other tables that have a bz list it before them.
    columns.insert(columns.end(), {text("lrr", 50), date("lrrq"), text("xgr", 50), date("xgrq")});
    columns.insert(columns.end(), after.begin(), after.end());
    return columns;
}

// Version 6: where a contract stands in its approval: 草稿, 审批中, 已驳回, 已批准, or empty for none.
ColumnDef approvalState() { return since(6, text("spzt", 10)); }

TableDef contracts()
{
    std::vector<ColumnDef> c = {
        id(), text("htbh", 50), text("htmc", 200), text("htfl", 100), text("sfklx", 20), money("htje"),
        text("money_type", 50), text("jsfs", 50), date("htqdrq"), text("htzt", 50), text("ssxm", 100),
        text("htxs", 50), text("htzxfs", 50), text("zrbm", 100), text("zrr", 50), text("ywy", 50),
        text("htbd", 200), date("start_date"), date("end_date"), text("htjf", 200), text("htjf_fzr", 50),
        text("htyf", 200), text("htyf_fzr", 50), longText("htzynr"), longText("htycqk"), text("dzhtlj", 255),
        text("swhtwz", 200), bit("htsfgd"), text("lrr", 50), date("htlrrq"), text("xgr", 50), date("htxgrq"),
        text("bz", 255)};
    for (const char *custom : {"zdy1", "zdy2", "zdy3", "zdy4", "zdy5", "zdy6"})
        c.push_back(text(custom, 200));
    // Version 5: the terms (contractterms.h). A renewal or notice period is a count and a unit
    // (天, 月, 年); kxycs 0 is no limit; txts the contract's own reminder days, empty for its class's;
    // dqcl the end date whose ending has been dealt with, so an ended term takes its status once.
    for (const ColumnDef &term : {bit("zdxy"), integer("xyzq"), text("xyzqdw", 10), integer("kxycs"),
                                  integer("yxycs"), integer("tzq"), text("tzqdw", 10), text("txts", 100), date("dqcl")})
        c.push_back(since(5, term));
    c.push_back(approvalState());
    return {QStringLiteral("pactinfo"), c,
            {unique({"htbh"}), plain({"htfl"}), plain({"htqdrq"}), plain({"start_date"}), plain({"end_date"})}};
}

// A follow-up record: its id and contract, its own columns (its number first, when it has one),
// the stamps; its number unique, its contract and its date indexed.
TableDef record(RecordKind kind, std::vector<ColumnDef> own, std::vector<ColumnDef> afterStamps = {})
{
    const RecordKindDef &def = recordkinds::of(kind);
    std::vector<ColumnDef> columns = {id(), text("htbh", 50)};
    columns.insert(columns.end(), own.begin(), own.end());
    std::vector<IndexDef> indexes;
    if (def.numberColumn)
        indexes.push_back(unique({QLatin1String(def.numberColumn)}));
    indexes.push_back(plain({"htbh"}));
    indexes.push_back(plain({QLatin1String(def.dateColumn)}));
    return {QLatin1String(def.table), withStamps(std::move(columns), std::move(afterStamps)), std::move(indexes)};
}

std::vector<TableDef> followUpRecords()
{
    return {
        record(RecordKind::Payment,
               {text("sfbh", 50), money("fpje"), money("sjje"), text("jsfs", 50), date("sfrq")}, {text("bz", 255)}),
        record(RecordKind::Execution, {date("rq"), text("zxjd", 100), text("zrr", 50), longText("htzxqksm")}),
        record(RecordKind::Change,
               {text("bgbh", 50), text("bgxm", 50), text("bgq", 255), text("bgh", 255), date("bgrq"),
                longText("bgsm"), text("sqr", 50), date("sqrq"), text("pzr", 50), date("pzrq"), text("bz", 255)}),
        record(RecordKind::Breach,
               {text("wybh", 50), text("htjd", 50), text("dfdsr", 200), text("wyyy", 255), date("wyksrq"),
                date("wyjsrq"), money("wyje"), text("clcx", 255), longText("cljg"), text("bz", 255)}),
        record(RecordKind::Claim,
               {text("spbh", 50), date("sprq"), longText("spyy"), text("spyj", 255), text("spfs", 100), money("spje"),
                text("bz", 255)}),
    };
}

TableDef tree(Tree which)
{
    const TreeDef &def = treeDef(which);
    TableDef t{QLatin1String(def.table),
               {clientId(), integer("pid"), text(def.nameColumn, 100), text("pyjm", 100)},
               {unique({QLatin1String(def.nameColumn)})}};
    // a class's reminder days, for its contracts that name none of their own
    if (which == Tree::ContractClasses)
        t.columns.push_back(since(5, text("txts", 100)));
    return t;
}

// A code list: an id and a unique name, some with a short code.
TableDef codeList(const CodeListDef &list)
{
    TableDef t{QLatin1String(list.table), {id(), text(list.nameColumn, 100)}, {unique({QLatin1String(list.nameColumn)})}};
    // namelookup names pyjm in its SQL, so a list without this column cannot be searched through
    // it.
    if (list.hasShortCode)
        t.columns.push_back(text("pyjm", 100));
    return t;
}

std::vector<TableDef> referenceData()
{
    std::vector<TableDef> all = {
        {QStringLiteral("wldwzl"),
         {id(), text("dwbh", 50), text("dwmc", 200), integer("lbid"), text("flmc", 100), text("pyjm", 100),
          text("lxr", 50), text("lxdh", 50), text("mobile", 50), text("lxcz", 50), text("lxdz", 255),
          text("yzbm", 20), text("dzyj", 100), text("khyh", 200), text("yhzh", 100), text("sh", 50),
          text("gsfr", 50), longText("bz")},
         {unique({"dwbh"}), plain({"dwmc"}), plain({"lbid"})}},
        tree(Tree::PartnerClasses),
        tree(Tree::ContractClasses),
        tree(Tree::Projects),
    };
    for (const CodeListDef &list : codelists::all())
        all.push_back(codeList(list));
    // Unique as a pair: the same city may appear under two provinces, but only once in each.
    all.push_back({QStringLiteral("ybqh"),
                   {id(), text("province", 50), text("city", 50), text("post_id", 10), text("tel_id", 10)},
                   {unique({"province", "city"})}});
    return all;
}

TableDef operators()
{
    std::vector<ColumnDef> c = {id(), text("czy", 50), text("pass", 255)};
    // One bit per permission, in list order. The default is what a new operator gets when the
    // insert does not name the column.
    for (const Permission &p : permissions())
        c.push_back(bit(p.column, p.grantedToNewOperator ? 1 : 0));
    return {QStringLiteral("operator"), c, {unique({"czy"})}};
}

// The one row of settings; each editor's 自动 box is remembered in a bit of its own.
TableDef settings()
{
    std::vector<ColumnDef> c = {
        id(), text("fwqmc", 255), text("user_name", 100), text("pwd_str", 255), text("BackPath", 255),
        text("LastBackDate", 19), text("softname", 100), text("gs_name", 200), text("gs_fr", 50), text("gs_dh", 50),
        text("gs_dz", 255), integer("wldwid_length"), bit("httx_alert"), integer("httx_days"),
        integer("main_treeview_width")};
    for (const QString &flag : schema::autoNumberFlags())
        c.push_back({flag, ColumnKind::Bit});
    c.insert(c.end(), {since(3, bit("htwj_db", 1)), since(3, integer("htwj_max_mb"))});
    // the reminder days of contracts whose class names none, and the status of a term that ended
    // without a renewal (empty: the status stays)
    c.insert(c.end(), {since(5, text("mrtxts", 100)), since(5, text("dqzt", 50))});
    return {QStringLiteral("baseset"), c, {}};
}

std::vector<TableDef> settingsAndRegistry()
{
    return {
        {QStringLiteral("tongzhi"),
         withStamps({id(), text("tzbh", 50), text("tzmc", 200), text("tznb", 50), longText("tznr"),
                     text("tzry", 255), text("zycd", 50), date("kstx_date"), date("jstx_date"), text("bz", 255)}),
         {unique({"tzbh"}), plain({"kstx_date"}), plain({"jstx_date"})}},
        {QStringLiteral("zdsz"), {id(), text("zd", 10), text("old_name", 50), text("new_name", 50)}, {}},
        {QStringLiteral("fieldshow"),
         {id(), integer("index_id"), text("field", 50), text("f_name", 50), integer("f_width"), bit("is_show", 1)},
         {}},
        settings(),
        {QStringLiteral("cstate"),
         {id(), text("Client_IP", 50), text("Client_User", 100), text("Client_Port", 10),
          {QStringLiteral("Client_InTime"), ColumnKind::DateTime}},
         {plain({"Client_IP", "Client_Port"})}},
        {QStringLiteral("dbversion"), {id(), integer("version")}, {}},
    };
}

// Version 3: a contract's files kept in the database, each content once by its SHA-256, and every
// change of a contract with who made it, when and where.
std::vector<TableDef> filesAndHistory()
{
    // The trailing 3 sets `since`, which is how addedIn() finds these tables. htwj and htwjnr are
    // joined by sha256: plain in htwj, unique in htwjnr, so several files with equal contents
    // share one row of bytes. Such a row is still needed while any htwj row carries its hash. The
    // width of 64 fits a SHA-256 written in hex.
    return {
        {QStringLiteral("htwj"),
         {id(), text("htbh", 50), text("wjmc", 255), integer("wjdx"), text("sha256", 64), text("lrr", 50),
          dateTime("lrsj")},
         {plain({"htbh"}), plain({"sha256"})}, 3},
        {QStringLiteral("htwjnr"), {id(), text("sha256", 64), bytes("nr")}, {unique({"sha256"})}, 3},
        {QStringLiteral("htls"),
         {id(), text("htbh", 50), text("czlx", 20), text("zd", 50), text("zdmc", 50), longText("jz"),
          longText("xz"), text("czy", 50), dateTime("czsj"), text("gzz", 100)},
         {plain({"htbh"})}, 3},
    };
}

// Version 6: the .docx templates of contract documents, shared by every workstation; a template's
// content is kept once by its SHA-256 with the contract files' contents (htwjnr). An empty class
// serves every class.
std::vector<TableDef> documentTemplates()
{
    return {
        {QStringLiteral("htmb"),
         {id(), text("mbmc", 100), text("htfl", 100), text("wjmc", 255), text("sha256", 64), text("lrr", 50),
          dateTime("lrsj"), text("bz", 255)},
         {unique({"mbmc"}), plain({"sha256"})}, 6},
    };
}

// Version 6: who dealt with a reminder and when. The event is named by its kind, its date (the
// end, the notice date, the instalment's due date) and the instalment (fqid, null for the others),
// so that a date edited later makes a new event that is reminded again.
std::vector<TableDef> reminderAcknowledgements()
{
    return {{QStringLiteral("httxcl"),
             {id(), text("htbh", 50), text("txlx", 20), date("sjrq"), integer("fqid"), text("clr", 50),
              dateTime("clsj"), text("bz", 255)},
             {plain({"htbh"}), plain({"sjrq"})}, 6}};
}

// Version 6: a contract's plan of instalments, and the instalment an operator meant a payment for
// (jhid, the instalment's id; 0 or null: matched by due date).
std::vector<TableDef> paymentPlans()
{
    return {{QStringLiteral("htfkjh"),
             withStamps({id(), text("htbh", 50), integer("qc"), date("dqrq"), money("je"), text("yt", 200),
                         text("bz", 255)}),
             {plain({"htbh"}), plain({"dqrq"})}, 6}};
}

void addPlanChoice(std::vector<TableDef> &tables)
{
    for (TableDef &t : tables) {
        if (t.name == QLatin1String(recordkinds::of(RecordKind::Payment).table))
            t.columns.push_back(since(6, integer("jhid")));
    }
}

// A condition of a flow or of one of its steps: an amount from (>=) and to (<), each only when its
// bit is set; a contract class (its subclasses too), a department, a money direction, each empty
// for any.
std::vector<ColumnDef> approvalConditions(std::vector<ColumnDef> columns)
{
    columns.insert(columns.end(), {bit("jeqs_yx"), money("jeqs"), bit("jejz_yx"), money("jejz"), text("htfl", 100),
                                   text("zrbm", 100), text("sfklx", 20)});
    return columns;
}

// Version 6: approval flows, their steps and approvers, the named groups of approvers; and each
// contract's way through its flow, with the steps it took at submission, so that a flow changed
// later leaves it alone, and every action.
std::vector<TableDef> approvalTables()
{
    return {
        {QStringLiteral("splc"),
         approvalConditions({id(), text("lcmc", 100), integer("yxj"), bit("qy", 1), text("jszt", 50), bit("spbh")}),
         {unique({"lcmc"})}, 6},
        {QStringLiteral("spbz"), approvalConditions({id(), integer("lcid"), integer("xh"), text("bzmc", 100), bit("hq")}),
         {plain({"lcid"})}, 6},
        {QStringLiteral("spry"), {id(), integer("bzid"), integer("czyid"), text("zm", 100)}, {plain({"bzid"})}, 6},
        {QStringLiteral("spzy"), {id(), text("zm", 100), integer("czyid")}, {unique({"zm", "czyid"})}, 6},
        {QStringLiteral("htsp"),
         {id(), integer("htid"), integer("lcid"), text("lcmc", 100), text("jszt", 50), bit("spbh"), integer("dqbz"),
          text("zt", 10), integer("tjrid"), text("tjr", 50), dateTime("tjsj")},
         {unique({"htid"})}, 6},
        {QStringLiteral("htspbz"),
         {id(), integer("spid"), integer("xh"), integer("bzid"), text("bzmc", 100), bit("hq"), text("jg", 10),
          text("jdr", 50)},
         {unique({"spid", "xh"})}, 6},
        {QStringLiteral("htspry"),
         {id(), integer("spid"), integer("xh"), integer("czyid"), text("czy", 50), text("dz", 10), longText("yj"),
          dateTime("czsj")},
         {unique({"spid", "xh", "czyid"}), plain({"czyid"})}, 6},
        {QStringLiteral("htspjl"),
         {id(), integer("htid"), text("htbh", 50), integer("xh"), text("bzmc", 100), integer("czyid"), text("czy", 50),
          text("dz", 10), longText("yj"), dateTime("czsj")},
         {plain({"htid"})}, 6},
    };
}

// Version 6: the searchable text of each stored content (zt: textextract::State, tqq: how it was
// read, nr: the text, sy: its index form, fulltext.h); the index itself is made by fulltext::install.
std::vector<TableDef> fileTexts()
{
    return {{QStringLiteral("htwjwb"),
             {id(), text("sha256", 64), integer("zt"), text("tqq", 20), longText("nr"), longText("sy")},
             {unique({"sha256"})},
             6}};
}

std::vector<TableDef> allTables()
{
    std::vector<TableDef> all{contracts()};
    for (auto part : {followUpRecords(), referenceData(), std::vector<TableDef>{operators()}, settingsAndRegistry(),
                      filesAndHistory(), documentTemplates(), paymentPlans(),
                      approvalTables(), fileTexts(), reminderAcknowledgements()})
        all.insert(all.end(), part.begin(), part.end());
    addPlanChoice(all);
    return all;
}

}  // namespace

const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const ColumnDef &c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

namespace schema {

const std::vector<TableDef> &tables()
{
    // Built on the first call and constant afterwards, so pointers from table() stay valid while
    // the program runs.
    static const std::vector<TableDef> list = allTables();
    return list;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// Returns copies of whole tables: 3 gives htwj, htwjnr and htls, and a version without tables of
// its own gives an empty list. A column added to an older table does not show up here, since
// `since` is kept per table.
std::vector<TableDef> addedIn(int version)
{
    std::vector<TableDef> added;
    for (const TableDef &t : tables()) {
        if (t.since == version)
            added.push_back(t);
    }
    return added;
}

std::vector<std::pair<QString, ColumnDef>> columnsAddedIn(int version)
{
    std::vector<std::pair<QString, ColumnDef>> added;
    for (const TableDef &t : tables()) {
        for (const ColumnDef &c : t.columns) {
            if (c.since == version && t.since < version)
                added.emplace_back(t.name, c);
        }
    }
    return added;
}

QStringList autoNumberFlags()
{
    QStringList flags{QStringLiteral("HTID_Add")};
    for (const RecordKindDef &kind : recordkinds::all()) {
        if (kind.autoFlag)
            flags << QLatin1String(kind.autoFlag);
    }
    return flags << QStringLiteral("TZID_Add");
}

int textWidth(const QString &tableName, const QString &columnName)
{
    const TableDef *t = table(tableName);
    const ColumnDef *c = t ? t->column(columnName) : nullptr;
    // pactinfo.htmc gives 200, while htzynr, a LongText, gives 0. An unknown table or column gives
    // 0 too, so 0 means that no width is known, not that the column holds nothing.
    return c && c->kind == ColumnKind::Text ? c->width : 0;
}

}  // namespace schema
// clang-format on
