#include "client/foundation/namecompletion.h"
#include "client/queries/QuerySearch.h"
#include "client/queries/QueryWindow.h"
#include "client/queries/Tfrmhtzhsearch.h"
#include "client/queries/Tfrmtzsjtx.h"
#include "client/queries/Tfrmtzsjtx_add.h"
#include "client/queries/Tfrmtzsjtx_search.h"
#include "client/queries/combinedsearch.h"
#include "client/queries/notices.h"
#include "client/queries/queryview.h"
#include "client/queries/recordqueries.h"
#include "client/records/Tfrmhtzxqk_add.h"
#include "client/reference/Tfrmwldwzl_add.h"
#include "client/reference/Tfrmwldwzl_search.h"
#include "client/reference/codeentrywindow.h"
#include "client/reference/partners.h"
#include "client/register/Tfrmhtgl_add.h"
#include "client/register/searchbar.h"
#include "client/tools/Tfrmybqhinfo.h"
#include "client/tools/postcodes.h"
#include "common/db/codelists.h"
#include "common/db/condition.h"
#include "common/db/contractcolumns.h"
#include "common/db/namelookup.h"
#include "common/db/schema.h"
#include "common/db/treedefs.h"
#include "common/text/trim.h"
#include "common/widgets/dateedit.h"
#include "tests/support/clientfixture.h"
#include "tests/support/widgets.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// Texts an operator may type that mean something to SQL, to LIKE or to a fixed-width column.
const QList<std::pair<const char *, QString>> &hostileTexts()
{
    static const QList<std::pair<const char *, QString>> texts = {
        {"quote", QStringLiteral("'")},
        {"two quotes", QStringLiteral("''")},
        {"percent", QStringLiteral("%")},
        {"underscore", QStringLiteral("_")},
        {"backslash", QStringLiteral("\\")},
        {"comment", QStringLiteral("--")},
        {"semicolon", QStringLiteral(";")},
        {"always true", QStringLiteral("' or '1'='1")},
        {"drop table", QStringLiteral("'; drop table pactinfo; --")},
        {"5000 characters", QStringLiteral("长%_\\").repeated(1250)},
        {"one over the widest name", QString(200, u'宽') + u'x'},
        {"GBK and ASCII", QStringLiteral("甲方'乙方%_--;")},
        {"blanks around", QStringLiteral("  甲方 乙方  ")},
    };
    return texts;
}

// Rows that a wildcard, a lost escape or an injected condition would wrongly bring along.
const QStringList &decoys()
{
    static const QStringList texts = {QStringLiteral("abc"),  QStringLiteral("a_c"),         QStringLiteral("1000"),
                                      QStringLiteral("100%"), QStringLiteral("O'Brien"),     QStringLiteral("a\\b"),
                                      QStringLiteral("ab"),   QStringLiteral("' OR '1'='1"), QStringLiteral("普通")};
    return texts;
}

// Every text the search fixture holds a row of.
QStringList items()
{
    QStringList all;
    for (const auto &[name, text] : hostileTexts())
        all << text;
    return all + decoys();
}

// The one `_data` table: every hostile text, fuzzy and exact when the form offers both.
void addHostileRows(bool bothModes)
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    for (const auto &[name, text] : hostileTexts()) {
        if (!bothModes) {
            QTest::newRow(name) << text << false;
            continue;
        }
        QTest::addRow("%s, fuzzy", name) << text << false;
        QTest::addRow("%s, exact", name) << text << true;
    }
}

const ColumnDef &columnOf(const QString &qualified)
{
    const TableDef *table = schema::table(qualified.section(u'.', 0, 0));
    const ColumnDef *column = table ? table->column(qualified.section(u'.', 1)) : nullptr;
    if (!column)
        qFatal("no column %s", qPrintable(qualified));
    return *column;
}

bool isText(const ColumnDef &column)
{
    return column.kind == ColumnKind::Text || column.kind == ColumnKind::LongText;
}

// A text as an editor stores it in "table.column": a line edit takes no more than the column
// holds, and blanks around are dropped.
QString saved(const QString &text, const QString &qualified)
{
    const ColumnDef &column = columnOf(qualified);
    return trimBlanks(column.kind == ColumnKind::Text ? text.left(column.width) : text);
}

// What a search must find: contained case-insensitively (fuzzy) or equal (exact), blanks around
// the typed text ignored.
bool matches(const QString &value, const QString &typed, bool exact)
{
    const QString wanted = trimBlanks(typed);
    return exact ? value == wanted : value.contains(wanted, Qt::CaseInsensitive);
}

// The keys of the fixture's rows whose `column` a search for `typed` must list.
QStringList expectedKeys(const QString &column, const QString &key, const QString &typed, bool exact)
{
    QStringList keys;
    for (const QString &item : items()) {
        if (matches(saved(item, column), typed, exact))
            keys << saved(item, key);
    }
    keys.sort();
    return keys;
}

QStringList keysOf(const Dataset &list, const QString &field)
{
    QStringList keys;
    for (int row = 0; row < list.count(); ++row)
        keys << list.value(row, field).toString();
    keys.sort();
    return keys;
}

void setText(QWidget *control, const QString &text)
{
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setEditText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setPlainText(text);
    else
        static_cast<QLineEdit *>(control)->setText(text);
}

// The objectNames of a window's text fields and editable lists: what an operator can type into.
QStringList typedControls(QWidget *window)
{
    QStringList names;
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        QWidget *owner = edit->parentWidget();
        // a date field takes only the characters of a date
        if (!qobject_cast<QComboBox *>(owner) && !qobject_cast<QAbstractSpinBox *>(owner) &&
            !qobject_cast<DateEdit *>(edit))
            names << edit->objectName();
    }
    for (QComboBox *combo : window->findChildren<QComboBox *>()) {
        if (combo->isEditable())
            names << combo->objectName();
    }
    names.sort();
    return names;
}

// Types `text` into one control of `controls` and empties the others.
void typeOnly(QWidget *window, const QStringList &controls, const QString &name, const QString &text)
{
    for (const QString &other : controls)
        setText(child<QWidget>(window, other.toLatin1()), QString());
    setText(child<QWidget>(window, name.toLatin1()), text);
}

void chooseMode(QWidget *window, bool exact)
{
    child<QRadioButton>(window, exact ? "Opt2" : "Opt1")->setChecked(true);
}

// Presses `button` of `window` and, in the modal search it opens, runs `fill` and then `accept`;
// false when no such search opened.
bool searchThrough(QWidget *window, const char *button, const char *accept, const std::function<void(QWidget *)> &fill)
{
    bool opened = false;
    QTimer::singleShot(0, window, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || dialog == window)
            return;
        opened = true;
        fill(dialog);
        child<QPushButton>(dialog, accept)->click();
    });
    click(window, button);
    return opened;
}

// Every row of every table but the workstation registry, counted in one statement.
QList<qlonglong> rowCounts(Database &db)
{
    QStringList counts;
    for (const TableDef &table : schema::tables()) {
        if (table.name != QLatin1String("cstate"))
            counts << QStringLiteral("(select count(*) from %1)").arg(table.name);
    }
    QSqlQuery query = db.exec(QStringLiteral("select ") + counts.join(u','));
    query.next();
    QList<qlonglong> values;
    for (int i = 0; i < counts.size(); ++i)
        values << query.value(i).toLongLong();
    return values;
}

// One row of `table` holding `text` in every text column, as the editors would have stored it.
void insertItem(Database &db, const QString &table, const QString &text, const QVariantMap &more = {})
{
    QStringList columns;
    QVariantList values;
    for (const ColumnDef &column : schema::table(table)->columns) {
        if (isText(column) && !more.contains(column.name)) {
            columns << column.name;
            values << saved(text, table + u'.' + column.name);
        }
    }
    for (auto it = more.begin(); it != more.end(); ++it) {
        columns << it.key();
        values << it.value();
    }
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
            values);
}

// What a look-up that finds nothing is shown as.
const QString NotFound = QStringLiteral("(nothing)");

// The tables whose names complete from a short code or part of a name: their name columns, and
// for the trees only the rows below the root.
const char *const NameTables[] = {"htfl", "xmgl", "wldwzl", "departset", "zrrset", "ywyset"};

namecompletion::Lookup lookupOf(const QString &table)
{
    static const QHash<QString, QString> names = {
        {"htfl", "htfl_name"},       {"xmgl", "xm_name"}, {"wldwzl", "dwmc"},
        {"departset", "departname"}, {"zrrset", "zrr"},   {"ywyset", "ywy"},
    };
    const bool tree = table == QLatin1String("htfl") || table == QLatin1String("xmgl");
    return {table, {names.value(table)}, tree ? QStringLiteral("pid>=0") : QString()};
}

// The first name the look-up must give for `typed`, read without LIKE: the first row in id order
// whose short code or name contains it.
std::optional<QString> firstContaining(Database &db, const namecompletion::Lookup &lookup, const QString &typed,
                                       const QVariantList &values = {})
{
    QSqlQuery rows =
        db.exec(QStringLiteral("select %1, pyjm from %2%3 order by id")
                    .arg(lookup.columns.first(), lookup.table,
                         lookup.narrowing.isEmpty() ? QString() : QStringLiteral(" where ") + lookup.narrowing),
                values);
    while (rows.next()) {
        if (matches(rows.value(0).toString(), typed, false) || matches(rows.value(1).toString(), typed, false))
            return rows.value(0).toString();
    }
    return std::nullopt;
}

// The combined search's text criteria: control, column, and whether it is matched whole in both
// modes. A control the window gains fails the coverage check until it is listed here.
const std::tuple<const char *, const char *, bool> CombinedCriteria[] = {
    {"Edthtbh", "htbh", false},     {"Edthtmc", "htmc", false},
    {"Edthtbd", "htbd", false},     {"Cmbssxm", "ssxm", false},
    {"Cmbhtjf", "htjf", false},     {"Cmbhtyf", "htyf", false},
    {"Edtbz", "bz", false},         {"Edthtzynr", "htzynr", false},
    {"Edthtycqk", "htycqk", false}, {"Cmbhtfl", "htfl", false},
    {"Cmbhtxs", "htxs", false},     {"Cmbzxfs", "htzxfs", false},
    {"Cmbsflx", "sfklx", true},     {"Cmbmoneytype", "money_type", false},
    {"Cmbjsfs", "jsfs", false},     {"Cmbzrbm", "zrbm", false},
    {"Cmbzrr", "zrr", false},       {"Cmbywy", "ywy", false},
    {"Cmbhtzt", "htzt", false},
};

// The combined search's boxes that complete names when left, and their tables.
const std::pair<const char *, const char *> CombinedCompletions[] = {
    {"Cmbhtfl", "htfl"},      {"Cmbssxm", "xmgl"},  {"Cmbhtjf", "wldwzl"}, {"Cmbhtyf", "wldwzl"},
    {"Cmbzrbm", "departset"}, {"Cmbzrr", "zrrset"}, {"Cmbywy", "ywyset"},
};

// The partner query's fields and their columns.
const std::pair<const char *, const char *> PartnerCriteria[] = {
    {"Edtdwbh", "dwbh"}, {"Edtdwmc", "dwmc"}, {"Edtpyjm", "pyjm"}, {"Edtlxdh", "lxdh"},     {"Edtkhyh", "khyh"},
    {"Edtdwfl", "flmc"}, {"Edtlxr", "lxr"},   {"Edtlxdz", "lxdz"}, {"Edtmobile", "mobile"}, {"Edtyhzh", "yhzh"},
};

template <typename T, size_t N> QStringList namesOf(const T (&list)[N])
{
    QStringList names;
    for (const auto &entry : list)
        names << QLatin1String(std::get<0>(entry));
    names.sort();
    return names;
}

// A register where every hostile text and every decoy is one contract with one record of each
// kind, one partner, notice, city, class, project, partner class and entry of each code list,
// held in every text column.
struct HostileFixture : ClientFixture
{
    HostileFixture()
    {
        share::current_czy = QStringLiteral("系统管理员");
        share::login_ok = 1;
        Database &db = dm->db();
        Transaction tx(db);
        int id = 100;
        for (const QString &item : items()) {
            for (const char *table :
                 {"pactinfo", "sfkjl", "htzxqk", "htbgqk", "htwyqk", "htspqk", "htfkjh", "wldwzl", "tongzhi", "ybqh"})
                insertItem(db, QLatin1String(table), item);
            for (const TreeDef *tree : allTrees())
                insertItem(db, QLatin1String(tree->table), item, {{"id", ++id}, {"pid", 0}});
            for (const CodeListDef &list : codelists::all())
                insertItem(db, QLatin1String(list.table), item);
        }
        tx.commit();
    }
};

}  // namespace

// Every text criterion of every search form, typed with each hostile text, on a register holding
// each of them and the decoys: exactly the rows that hold the typed text literally, nothing else,
// no error, no table touched.
class TestHostileSearches : public QObject
{
    Q_OBJECT
    std::unique_ptr<HostileFixture> f;
    QList<qlonglong> m_counts;

    Database &db() { return f->dm->db(); }

    // The rows a search listed against those it must list; then no message and every table whole.
    void verify(const QString &criterion, const QStringList &found, const QStringList &expected)
    {
        QVERIFY2(found == expected,
                 qPrintable(criterion + QStringLiteral(": listed ") + found.join(u'|') +
                            QStringLiteral(" instead of ") + expected.join(u'|')));
        const QStringList shown = shownTexts();
        QVERIFY2(shown.isEmpty(), qPrintable(criterion + QStringLiteral(": ") + shown.join(u'\n')));
        QVERIFY2(rowCounts(f->t.owner()) == m_counts, qPrintable(criterion + QStringLiteral(": tables changed")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        f = std::make_unique<HostileFixture>();
        m_counts = rowCounts(f->t.owner());
        QCOMPARE(m_counts.first(), qlonglong(items().size()));  // pactinfo comes first
        QCOMPARE(Msg::takeShown().size(), 0);
    }
    void cleanupTestCase() { f.reset(); }

    // The main list's search bar, through the keyword panel of each text field; it refuses quotes.
    void quickSearch_data() { addHostileRows(false); }
    void quickSearch()
    {
        QFETCH(QString, text);
        SearchBar bar;
        bar.setDataModule(f->dm.get());
        std::optional<BoundQuery> asked;
        connect(&bar, &SearchBar::searchRequested, this, [&](const BoundQuery &query) { asked = query; });
        auto *keyword = child<QLineEdit>(&bar, "Edtsearch");
        for (const ContractColumn *column : quickSearchColumns()) {
            if (column->kind != FieldKind::Text)
                continue;
            const QString criterion = QLatin1String(column->field);
            asked.reset();
            child<QComboBox>(&bar, "Cmbfield")->setCurrentText(QString::fromUtf8(searchTitleOf(*column)));
            keyword->setText(text);
            QTest::keyClick(keyword, Qt::Key_Return);
            if (text.contains(u'\'')) {
                QCOMPARE(shownTexts(), QStringList{"提示|输入的查询条件中不能带有引号！"});
                QVERIFY2(!asked, qPrintable(criterion));
                continue;
            }
            QVERIFY2(asked, qPrintable(criterion));
            Dataset list(&db(), QStringLiteral("pactinfo"));
            list.open(asked->sql, asked->values);
            verify(criterion, keysOf(list, QStringLiteral("htbh")),
                   expectedKeys(QStringLiteral("pactinfo.") + criterion, QStringLiteral("pactinfo.htbh"), text, false));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The combined search window, one criterion at a time; the list it opens is the main list.
    void combinedSearch_data() { addHostileRows(true); }
    void combinedSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        Tfrmhtzhsearch window(*f->dm);
        const QStringList controls = namesOf(CombinedCriteria);
        QCOMPARE(controls, typedControls(&window));
        chooseMode(&window, exact);
        for (const auto &[control, column, whole] : CombinedCriteria) {
            typeOnly(&window, controls, QLatin1String(control), text);
            child<QPushButton>(&window, "SearchBtn")->click();
            QCOMPARE(window.result(), int(QDialog::Accepted));
            verify(QLatin1String(control), keysOf(f->dm->UniQry1(), QStringLiteral("htbh")),
                   expectedKeys(QStringLiteral("pactinfo.") + QLatin1String(column), QStringLiteral("pactinfo.htbh"),
                                text, exact || whole));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The search dialogs of the statistics windows, every text, list and type criterion of their
    // definitions; rows told apart by the window's first column.
    void querySearches_data() { addHostileRows(true); }
    void querySearches()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        using Control = Criterion::Control;
        for (const QueryView *view : queryview::all()) {
            QuerySearch dialog(*f->dm, *view);
            QStringList controls;
            for (const Criterion &c : view->criteria) {
                if (c.control == Control::Text || c.control == Control::List || c.control == Control::PaymentType)
                    controls << QLatin1String(c.name);
            }
            chooseMode(&dialog, exact);
            const QString key = view->columns.first().field;
            for (const Criterion &c : view->criteria) {
                if (!controls.contains(QLatin1String(c.name)))
                    continue;
                typeOnly(&dialog, controls, QLatin1String(c.name), text);
                child<QPushButton>(&dialog, "SearchBtn")->click();
                QCOMPARE(dialog.result(), int(QDialog::Accepted));
                Dataset list(&db(), QString());
                list.open(dialog.query().sql, dialog.query().values);
                verify(QLatin1String(view->searchWindow) + u'.' + QLatin1String(c.name), keysOf(list, key),
                       expectedKeys(QLatin1String(c.column), QStringLiteral("pactinfo.") + key, text,
                                    exact || c.control == Control::PaymentType));
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }

    // The list windows open what their search dialogs built: each statistics window searched by
    // its first text field, the notices by their name.
    void windowsOpenTheirSearch_data() { addHostileRows(false); }
    void windowsOpenTheirSearch()
    {
        QFETCH(QString, text);
        for (const QueryView *view : queryview::all()) {
            const auto first = std::find_if(view->criteria.begin(), view->criteria.end(),
                                            [](const Criterion &c) { return c.control == Criterion::Control::Text; });
            QVERIFY(first != view->criteria.end());
            QueryWindow window(*f->dm, *view);
            QVERIFY(searchThrough(&window, "TBtnSearch", "SearchBtn",
                                  [&](QWidget *dialog) { setText(child<QWidget>(dialog, first->name), text); }));
            const QString key = view->columns.first().field;
            verify(QLatin1String(view->window), keysOf(window.list(), key),
                   expectedKeys(QLatin1String(first->column), QStringLiteral("pactinfo.") + key, text, false));
            if (QTest::currentTestFailed())
                return;
        }
        Tfrmtzsjtx notices(*f->dm);
        QVERIFY(searchThrough(&notices, "TBtnSearch", "SearchBtn", [&](QWidget *dialog) {
            child<QComboBox>(dialog, "TiaoJianCmb")->setCurrentText(QStringLiteral("通知名称"));
            setText(child<QWidget>(dialog, "SearchStrEdt"), text);
        }));
        verify(QStringLiteral("Tfrmtzsjtx"), keysOf(notices.list(), QStringLiteral("tzbh")),
               expectedKeys(QStringLiteral("tongzhi.tzmc"), QStringLiteral("tongzhi.tzbh"), text, false));
    }

    // The notices' search by one field: texts and categories in part or whole, importance whole.
    void noticeSearch_data() { addHostileRows(true); }
    void noticeSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        using Input = notices::SearchField::Input;
        Tfrmtzsjtx_search dialog(db().dialect());
        chooseMode(&dialog, exact);
        const std::vector<notices::SearchField> &fields = notices::searchFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].input == Input::Dates)
                continue;
            child<QComboBox>(&dialog, "TiaoJianCmb")->setCurrentIndex(int(i));
            setText(child<QWidget>(&dialog, fields[i].input == Input::Text ? "SearchStrEdt" : "Cmbdjlx"), text);
            child<QPushButton>(&dialog, "SearchBtn")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            Dataset list(&db(), QStringLiteral("tongzhi"));
            list.open(dialog.query().sql, dialog.query().values);
            verify(QLatin1String(fields[i].column), keysOf(list, QStringLiteral("tzbh")),
                   expectedKeys(QStringLiteral("tongzhi.") + QLatin1String(fields[i].column),
                                QStringLiteral("tongzhi.tzbh"), text, exact || fields[i].input == Input::Importance));
            if (QTest::currentTestFailed())
                return;
        }
    }

    void partnerSearch_data() { addHostileRows(true); }
    void partnerSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        Tfrmwldwzl_search dialog(*f->dm);
        const QStringList controls = namesOf(PartnerCriteria);
        QCOMPARE(controls, typedControls(&dialog));
        chooseMode(&dialog, exact);
        for (const auto &[control, column] : PartnerCriteria) {
            typeOnly(&dialog, controls, QLatin1String(control), text);
            child<QPushButton>(&dialog, "BtnSearch")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            Dataset list(&db(), QStringLiteral("wldwzl"));
            list.open(dialog.query().sql, dialog.query().values);
            verify(QLatin1String(control), keysOf(list, QStringLiteral("dwbh")),
                   expectedKeys(QStringLiteral("wldwzl.") + QLatin1String(column), QStringLiteral("wldwzl.dwbh"), text,
                                exact));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The postcode lookup's search by each of its fields, always in part.
    void postcodeSearch_data() { addHostileRows(false); }
    void postcodeSearch()
    {
        QFETCH(QString, text);
        Tfrmybqhinfo window(*f->dm);
        const std::vector<postcodes::SearchField> &fields = postcodes::searchFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            child<QComboBox>(&window, "CmbTiaoJian")->setCurrentIndex(int(i));
            child<QLineEdit>(&window, "TxtSearch")->setText(text);
            child<QPushButton>(&window, "SearchBtn")->click();
            verify(QLatin1String(fields[i].column), keysOf(window.list(), QStringLiteral("province")),
                   expectedKeys(QStringLiteral("ybqh.") + QLatin1String(fields[i].column),
                                QStringLiteral("ybqh.province"), text, false));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The look-up behind every completing box gives the first name (or short code) holding the
    // typed text literally; the partner query's class field the same among the partner classes.
    void nameLookup_data() { addHostileRows(false); }
    void nameLookup()
    {
        QFETCH(QString, text);
        const QString typed = trimBlanks(text);
        for (const char *table : NameTables) {
            const namecompletion::Lookup lookup = lookupOf(QLatin1String(table));
            const auto found =
                namelookup::firstRowByCodeOrName(db(), lookup.table, lookup.columns, typed, lookup.narrowing);
            QCOMPARE(found ? found->first().toString() : NotFound,
                     firstContaining(db(), lookup, typed).value_or(NotFound));
        }
        const namecompletion::Lookup classes{
            QStringLiteral("dwfl"), {QStringLiteral("fl_name")}, QStringLiteral("fl_name<>?")};
        QCOMPARE(partners::classMatching(db(), text).value_or(NotFound),
                 firstContaining(db(), classes, typed, {partners::RootClass}).value_or(NotFound));
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(rowCounts(f->t.owner()), m_counts);
    }

    // Leaving a box of the combined search puts the first matching name there; a quote is left as
    // typed.
    void leavingABoxCompletes_data() { addHostileRows(false); }
    void leavingABoxCompletes()
    {
        QFETCH(QString, text);
        Tfrmhtzhsearch window(*f->dm);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (const auto &[box, table] : CombinedCompletions) {
            auto *combo = child<QComboBox>(&window, box);
            combo->setFocus();
            combo->setEditText(text);
            child<QWidget>(&window, "Edthtbh")->setFocus();
            const auto first = text.contains(u'\'')
                ? std::nullopt
                : firstContaining(db(), lookupOf(QLatin1String(table)), trimBlanks(text));
            QVERIFY2(combo->currentText() == first.value_or(text), box);
        }
        QCOMPARE(shownTexts(), QStringList());
        QCOMPARE(rowCounts(f->t.owner()), m_counts);
    }
};

// Names typed into the editors come back as they were typed (blanks around dropped, a line edit
// holding no more than its column), and the search for them finds them again.
class TestHostileNames : public QObject
{
    Q_OBJECT
    std::unique_ptr<ClientFixture> f;
    int m_serial = 0;

    Database &db() { return f->dm->db(); }
    QString next(const char *prefix) { return QLatin1String(prefix) + QString::number(++m_serial); }

    // The stored columns of one row against what the editor must have stored of `text`.
    void verifyStored(const QString &table, const QStringList &columns, const QString &where, const QVariant &key,
                      const QString &text)
    {
        QSqlQuery row =
            db().exec(QStringLiteral("select %1 from %2 where %3=?").arg(columns.join(u','), table, where), {key});
        QVERIFY2(row.next(), qPrintable(table + QStringLiteral(" row missing")));
        for (int i = 0; i < columns.size(); ++i)
            QVERIFY2(row.value(i).toString() == saved(text, table + u'.' + columns[i]),
                     qPrintable(table + u'.' + columns[i] + QStringLiteral(" stored as ") +
                                row.value(i).toString().left(60)));
    }

    // A search's rows include `key`, and every row holds `value` in `field`.
    void verifyFound(const BoundQuery &query, const QString &keyField, const QVariant &key, const QString &field,
                     const QString &value)
    {
        Dataset list(&db(), QString());
        list.open(query.sql, query.values);
        QVERIFY2(keysOf(list, keyField).contains(key.toString()), qPrintable(field + QStringLiteral(" not found")));
        for (int row = 0; row < list.count(); ++row)
            QCOMPARE(list.value(row, field).toString(), value);
    }

private Q_SLOTS:
    void initTestCase()
    {
        f = std::make_unique<ClientFixture>();
        share::current_czy = QStringLiteral("系统管理员");
        share::login_ok = 1;
        db().exec("insert into pactinfo (htbh, htmc) values ('HT-R', ?)", {QStringLiteral("记录所属合同")});
    }
    void cleanupTestCase() { f.reset(); }

    void contractEditor_data() { addHostileRows(false); }
    void contractEditor()
    {
        QFETCH(QString, text);
        const QString number = next("HX-");
        Dataset &list = f->dm->UniQry1();
        list.open(QStringLiteral("select * from pactinfo order by id"));
        Tfrmhtgl_add editor(*f->dm, list, Tfrmhtgl_add::Mode::Add);
        child<QCheckBox>(&editor, "Chkautoid")->setChecked(false);
        setText(child<QWidget>(&editor, "Edthtbh"), number);
        for (const char *name : {"Edthtmc", "Edthtjf", "Edthtyf", "Cmbzrr", "Edthtbd", "MeoZynr"})
            setText(child<QWidget>(&editor, name), text);
        setText(child<QWidget>(&editor, "Cmbsflx"), QStringLiteral("收款"));
        setText(child<QWidget>(&editor, "Cmbhtzt"), QStringLiteral("执行中"));
        click(&editor, "BtnSave");
        const QString name = saved(text, QStringLiteral("pactinfo.htmc"));
        QCOMPARE(shownTexts(), QStringList{"提示|合同〖" + name + "〗信息录入成功！"});
        verifyStored(QStringLiteral("pactinfo"), {"htmc", "htjf", "htyf", "zrr", "htbd", "htzynr"},
                     QStringLiteral("htbh"), number, text);
        combinedsearch::Criteria criteria;
        criteria.exact = true;
        criteria.texts << combinedsearch::Text{QStringLiteral("htmc"), name};
        verifyFound(combinedsearch::build(db().dialect(), criteria), QStringLiteral("htbh"), number,
                    QStringLiteral("htmc"), name);
    }

    void partnerEditor_data() { addHostileRows(false); }
    void partnerEditor()
    {
        QFETCH(QString, text);
        const QString number = next("WL-");
        Dataset list(&db(), QStringLiteral("wldwzl"));
        list.open(partners::AllPartners);
        Tfrmwldwzl_add editor(*f->dm, list, Tfrmwldwzl_add::Mode::Add);
        setText(child<QWidget>(&editor, "Edtdwbh"), number);
        for (const char *name : {"Edtdwmc", "Edtlxr", "Edtlxdz", "Edtkhyh", "Edtbz"})
            setText(child<QWidget>(&editor, name), text);
        click(&editor, "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|往来单位资料添加成功！"});
        verifyStored(QStringLiteral("wldwzl"), {"dwmc", "lxr", "lxdz", "khyh", "bz"}, QStringLiteral("dwbh"), number,
                     text);
        const QString name = saved(text, QStringLiteral("wldwzl.dwmc"));
        verifyFound(partners::search(db(), {{QStringLiteral("dwmc"), name}}, true), QStringLiteral("dwbh"), number,
                    QStringLiteral("dwmc"), name);
    }

    // An execution note of contract HT-R, and the execution query finding it by its progress.
    void recordEditor_data() { addHostileRows(false); }
    void recordEditor()
    {
        QFETCH(QString, text);
        f->dm->UniQry1().open(QStringLiteral("select * from pactinfo where htbh='HT-R'"));
        Dataset records(&db(), QStringLiteral("htzxqk"));
        records.open(QStringLiteral("select * from htzxqk where htbh='HT-R' order by id"));
        Tfrmhtzxqk_add editor(*f->dm, records, RecordMode::Add);
        for (const char *name : {"Edtzxjd", "Cmbzrr", "Meohtzxqksm"})
            setText(child<QWidget>(&editor, name), text);
        click(&editor, "BtnSave");
        QCOMPARE(shownTexts(), QStringList{"提示|该合同执行情况信息录入成功！"});
        const qlonglong id = db().scalar(QStringLiteral("select max(id) from htzxqk")).toLongLong();
        verifyStored(QStringLiteral("htzxqk"), {"zxjd", "zrr", "htzxqksm"}, QStringLiteral("id"), id, text);
        const QString progress = saved(text, QStringLiteral("htzxqk.zxjd"));
        Condition condition(db().dialect());
        condition.addText(QStringLiteral("htzxqk.zxjd"), progress, true);
        verifyFound(recordqueries::search(RecordKind::Execution, condition), QStringLiteral("id"), id,
                    QStringLiteral("zxjd"), progress);
    }

    // A responsible person of the code list: a quote is refused, anything else saved as typed
    // within the name's width and found again by the initials look-up.
    void codeListEditor_data() { addHostileRows(false); }
    void codeListEditor()
    {
        QFETCH(QString, text);
        const CodeListDef &def = codelists::of(CodeList::ResponsiblePerson);
        const QString table = QLatin1String(def.table), column = QLatin1String(def.nameColumn);
        Dataset entries(&db(), table);
        entries.open(codelists::listQuery(def));
        const int before = entries.count();
        CodeEntryWindow window(*f->dm, def, entries, CodeEntryWindow::Mode::Add);
        setText(child<QWidget>(&window, def.nameField), text);
        click(&window, "BtnSave");
        const QString name = saved(text, table + u'.' + column);
        if (name.contains(u'\'')) {
            QCOMPARE(shownTexts(), QStringList{QStringLiteral("提示|") + QString::fromUtf8(def.quoteInName)});
            QCOMPARE(db().count(QStringLiteral("select count(*) from %1").arg(table)), qint64(before));
            return;
        }
        QCOMPARE(shownTexts(), QStringList{QString::fromUtf8(def.savedTitle) + QStringLiteral("|保存成功！")});
        verifyStored(table, {column}, QStringLiteral("id"),
                     db().scalar(QStringLiteral("select max(id) from %1").arg(table)), text);
        QCOMPARE(namelookup::firstByCodeOrName(db(), table, column, name).value_or(NotFound), name);
    }

    void noticeEditor_data() { addHostileRows(false); }
    void noticeEditor()
    {
        QFETCH(QString, text);
        const QString number = next("TZ-");
        Dataset list(&db(), QStringLiteral("tongzhi"));
        list.open(notices::all().sql);
        Tfrmtzsjtx_add editor(*f->dm, list, RecordMode::Add);
        child<QCheckBox>(&editor, "Chkautoid")->setChecked(false);
        setText(child<QWidget>(&editor, "Edttzbh"), number);
        for (const char *name : {"Edttzmc", "Edttznr", "Edttzry", "Edtbz"})
            setText(child<QWidget>(&editor, name), text);
        click(&editor, "Btnok");
        QCOMPARE(shownTexts(), QStringList{"提示|通知〖" + number + "〗记录录入成功！"});
        verifyStored(QStringLiteral("tongzhi"), {"tzmc", "tznr", "tzry", "bz"}, QStringLiteral("tzbh"), number, text);
        const QString name = saved(text, QStringLiteral("tongzhi.tzmc"));
        const auto &fields = notices::searchFields();
        const auto byName = std::find_if(fields.begin(), fields.end(), [](const notices::SearchField &field) {
            return field.column == QLatin1String("tzmc");
        });
        QVERIFY(byName != fields.end());
        verifyFound(notices::search(db().dialect(), *byName, name, {}, {}, true), QStringLiteral("tzbh"), number,
                    QStringLiteral("tzmc"), name);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestHostileSearches searches;
    TestHostileNames names;
    const int failedSearches = QTest::qExec(&searches, argc, argv);
    return failedSearches + QTest::qExec(&names, argc, argv);
}

#include "tst_hostiletext.moc"
