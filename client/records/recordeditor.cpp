/*
 * Carries one record through its dialog: filling the fields, checking them, saving, and moving on
 * to the next entry or reloading. A derived constructor builds and binds its own widgets and then
 * calls start(), which finds the common ones by object name and either loads the record or
 * prepares an empty one. save() passes through checked() to write(), whose outcome decides between
 * a retry with another number, a message, a refusal and success. Derived editors take part through
 * hooks such as showEmpty(), loaded(), mayWrite() and storeMore().
 */
#include "client/records/recordeditor.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/modifierstamp.h"
#include "client/foundation/recordnavigation.h"
#include "client/foundation/share.h"
#include "common/db/dataset.h"
#include "common/db/money.h"
#include "common/text/trim.h"
#include "common/widgets/dateedit.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/savekey.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

AutoNumber::Source RecordEditor::numbersOf(RecordKind kind)
{
    const RecordKindDef &def = recordkinds::of(kind);
    return {def.autoFlag, def.table, def.numberColumn, def.numberPrefix};
}

RecordEditor::RecordEditor(TDM &dm, Dataset &records, RecordMode mode, const Config &config, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_records(records), m_mode(mode), m_config(config)
{}

RecordEditor::~RecordEditor() = default;

// Kept apart from the constructor because the named widgets do not exist until the derived class
// has run setupUi(), and virtual calls made by a base constructor do not reach derived overrides.
void RecordEditor::start()
{
    setWindowTitle(QString::fromUtf8(adding() ? m_config.addCaption : m_config.modifyCaption));
    auto *entered = findChild<QLineEdit *>(QStringLiteral("Edtlrr"));
    m_binding.bind(entered, QStringLiteral("lrr"), FormBinding::Kind::Text);
    m_binding.bind(findChild<DateEdit *>(QStringLiteral("DTlrrq")), QStringLiteral("lrrq"), FormBinding::Kind::Date);
    // prepareNext() does not set the user again, so the field has to survive its clearing.
    m_keptForNext << entered;
    m_modifier =
        std::make_unique<ModifierStamp>(findChild<QLineEdit *>(QStringLiteral("Edtxgr")),
                                        findChild<DateEdit *>(QStringLiteral("DTxgrq")), QStringLiteral("xgrq"));
    if (const auto &numbering = m_config.numbering) {
        m_number = findChild<QLineEdit *>(QLatin1String(numbering->edit));
        m_binding.bind(m_number, QLatin1String(numbering->automatic.column), FormBinding::Kind::Text);
        m_autoNumber =
            new AutoNumber(m_dm.db(), numbering->automatic, findChild<QCheckBox *>(QStringLiteral("Chkautoid")),
                           m_number, findChild<QWidget *>(QLatin1String(numbering->afterNumber)));
    }
    // Follows the last binding made here, so the entry and number fields are covered too.
    m_binding.limitToColumns(m_records.table());
    findChild<QWidget *>(QStringLiteral("NavigationPanel"))->setVisible(!adding());
    recordnavigation::connectButtons(this, m_records, [this] { load(); });
    auto *saveButton = findChild<QPushButton *>(QLatin1String(m_config.saveButton));
    connect(saveButton, &QPushButton::clicked, this, &RecordEditor::save);
    saveOnCtrlS(saveButton);
    connect(findChild<QPushButton *>(QStringLiteral("BtnExit")), &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::focusFirstEditable(this);  // a proposed number moves it on
    if (!adding()) {
        if (m_autoNumber)
            m_autoNumber->startChanging();
        load();
        return;
    }
    // Clearing has to come first, as it would wipe the user and the date set below.
    m_binding.clear();
    if (m_config.contractHeader)
        showHeaderFromList();
    entered->setText(share::current_czy);
    m_modifier->showNone();
    findChild<DateEdit *>(QStringLiteral("DTlrrq"))->setDate(QDate::currentDate());
    // Called after the header is filled, because an override may need contractNumber(), as the
    // payment editor does for its instalments.
    showEmpty();
    if (m_autoNumber)
        m_autoNumber->startAdding();
}

// Reads the header field on the form, so it is meaningful once showHeaderFromList() or
// loadHeader() has run.
QString RecordEditor::contractNumber() const
{
    return findChild<QLineEdit *>(QStringLiteral("Edthtbh"))->text();
}

namespace {

// The header's fields and the contract columns they show.
QList<std::pair<const char *, const char *>> headerFields(bool withStatus)
{
    QList<std::pair<const char *, const char *>> fields = {
        {"Edthtmc", "htmc"}, {"Edthtje", "htje"}, {"Edtmoneytype", "money_type"}};
    if (withStatus)
        fields << std::pair{"Edthtzt", "htzt"} << std::pair{"Edtzrr", "zrr"};
    return fields;
}

// Amounts as many decimals as they have.
QString headerText(const QVariant &value)
{
    return value.typeId() == qMetaTypeId<Money>() ? value.value<Money>().toPlain() : value.toString();
}

}  // namespace

// Adding: the contract that is current in the register's list.
void RecordEditor::showHeaderFromList()
{
    const Dataset &contracts = m_dm.UniQry1();
    findChild<QLineEdit *>(QStringLiteral("Edthtbh"))->setText(contracts.field(QStringLiteral("htbh")).toString());
    for (const auto &[edit, column] : headerFields(m_config.statusInHeader))
        findChild<QLineEdit *>(QLatin1String(edit))->setText(headerText(contracts.field(QLatin1String(column))));
}

// Changing: the record's contract as the database has it.
void RecordEditor::loadHeader()
{
    const QString number = m_records.field(QStringLiteral("htbh")).toString();
    findChild<QLineEdit *>(QStringLiteral("Edthtbh"))->setText(number);
    const auto fields = headerFields(m_config.statusInHeader);
    // Built in the order of the fields, so index c below means the same entry in the query's row,
    // the columns and the fields.
    QStringList columns;
    for (const auto &field : fields)
        columns << QLatin1String(field.second);
    Database &db = m_dm.db();
    QSqlQuery row = db.exec(QStringLiteral("select %1 from pactinfo where htbh=?").arg(columns.join(u',')), {number});
    // Without a matching contract each field is set to blank text, so nothing of the previously
    // shown record's contract lingers.
    const bool found = row.next();
    for (int c = 0; c < fields.size(); ++c) {
        const QVariant value =
            found ? db.dialect().fromDb(row.value(c), Dialect::isMoneyColumn(columns[c])) : QVariant();
        findChild<QLineEdit *>(QLatin1String(fields[c].first))->setText(headerText(value));
    }
}

void RecordEditor::load()
{
    m_binding.load(m_records);
    if (m_config.contractHeader)
        guarded(this, [this] { loadHeader(); });
    m_modifier->load(m_records);
    // Comes last, so an override works with the fields and header of the record just loaded.
    loaded();
}

bool RecordEditor::passes(const QList<Check> &checks)
{
    // Stops at the first failure, so the order of the list decides which message appears. The
    // conditions were all evaluated when the list was built, so none may rely on an earlier one
    // having passed.
    for (const Check &check : checks) {
        if (!check.failed)
            continue;
        const QString text = QString::fromUtf8(check.text);
        if (check.kind == Msg::Kind::Error)
            Msg::error(this, text, QStringLiteral("提示"));
        else if (check.kind == Msg::Kind::Warning)
            Msg::warning(this, text, QStringLiteral("提示"));
        else
            Msg::information(this, text);
        if (check.focus)
            check.focus->setFocus();
        return false;
    }
    return true;
}

bool RecordEditor::numberTaken(Database &db, const QString &number) const
{
    const QString column = QLatin1String(m_config.numbering->automatic.column);
    // A record being changed may keep its own number, which the count below would otherwise find
    // in the table and report as taken.
    if (!adding() && number == m_records.field(column).toString())
        return false;
    return db.count(QStringLiteral("select count(*) as IDCount from %1 where %2=?").arg(m_records.table(), column),
                    {number}) > 0;
}

// Who wrote the record and when: the entry when adding, the modification when changing.
void RecordEditor::stamp()
{
    // The entry's user and date need no step here: start() bound both fields, so the binding
    // stores them.
    if (adding()) {
        if (m_config.contractHeader)
            m_records.setField(QStringLiteral("htbh"), contractNumber());
        return;
    }
    m_modifier->store(m_records);
}

void RecordEditor::save()
{
    if (!DateEdit::checkAll(this) || !checked())
        return;
    Outcome outcome = write();
    // Each round repeats the whole write, including the number check and mayWrite(). When moveOn()
    // declines, the loop ends and the duplicate is reported below.
    while (outcome == Outcome::Duplicate && m_autoNumber && m_autoNumber->moveOn())
        outcome = write();  // the proposed number was taken: again with the next free one
    switch (outcome) {
    case Outcome::Failed:
        return;
    case Outcome::Duplicate:
        Msg::error(
            this,
            QString::fromUtf8(adding() ? m_config.numbering->duplicateOnAdd : m_config.numbering->duplicateOnModify),
            QStringLiteral("提示"));
        m_number->setFocus();
        return;
    case Outcome::Refused:
        refuse();
        return;
    case Outcome::Saved:
        saved();
        // The text is built before prepareNext() clears the fields, since savedText() may read
        // them, as the payment editor does for its number.
        Msg::information(this, m_autoNumber ? m_autoNumber->savedText(savedText()) : savedText());
        adding() ? prepareNext() : load();
        return;
    }
}

// The number is checked before the transaction starts: on SQLite a transaction that has read
// cannot write any more once another workstation has written, whereas one that starts by writing
// meets that workstation's number in the unique index, a duplicate like any other.
RecordEditor::Outcome RecordEditor::write()
{
    // Stays Failed when an exception leaves the lambda early; Saved is set only after the commit
    // has returned.
    Outcome outcome = Outcome::Failed;
    guarded(this, [&] {
        Database &db = m_dm.db();
        if (m_number && numberTaken(db, trimBlanks(m_number->text()))) {
            outcome = Outcome::Duplicate;
            return;
        }
        bool posted = false;
        try {
            Transaction transaction(db, transactionKind());
            // Asked inside the transaction, so that a lock taken by an override holds through the
            // write that depends on its answer.
            if (!mayWrite(db)) {
                outcome = Outcome::Refused;
                return;
            }
            adding() ? m_records.append() : m_records.edit();
            // The binding goes first and storeMore() last, so a value set by the derived editor
            // wins if it concerns the same column.
            m_binding.store(m_records);
            stamp();
            storeMore(m_records);
            if (!m_records.postIfUnique()) {
                outcome = Outcome::Duplicate;  // another workstation saved the number just now
                return;
            }
            // Tells the handler below that the row has been posted. If written() or the commit
            // then throws, there is no open edit to cancel, and the row has to be fetched again.
            posted = true;
            written(db);
            transaction.commit();
            outcome = Outcome::Saved;
        } catch (...) {
            // the list shows what the table kept
            if (m_records.state() != Dataset::State::Browse)
                m_records.cancel();
            else if (posted)
                m_records.refetchCurrent();
            throw;
        }
    });
    return outcome;
}

void RecordEditor::prepareNext()
{
    // The entry date is cleared with the other fields and set afresh, so entries made after
    // midnight carry the new day.
    m_binding.clear(m_keptForNext);
    findChild<DateEdit *>(QStringLiteral("DTlrrq"))->setDate(QDate::currentDate());
    showEmpty();
    // The configured first field takes the focus only in editors without automatic numbering.
    if (m_autoNumber)
        m_autoNumber->prepareNext();
    else if (m_config.firstField)
        findChild<QWidget *>(QLatin1String(m_config.firstField))->setFocus();
}

void RecordEditor::done(int result)
{
    // In Qt both accept() and reject() end here, and closing the window calls reject(), so keep()
    // runs whichever way the dialog is finished.
    if (m_autoNumber)
        m_autoNumber->keep();
    QDialog::done(result);
}
