/*
 * Adds or modifies one entry of whichever code list it is given; the CodeListDef supplies the
 * columns, labels, messages and whether there is a short code. Entries are written through the
 * list window's own dataset, so when modifying, its current row is the entry. A save goes through
 * acceptable, isDuplicate and write in that order, and ends in refuseDuplicate or saved. For a
 * list without a short code ui->Edtpyjm is null, which load, write and saved test before using it.
 */
#include "client/reference/codeentrywindow.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "client/foundation/shortcode.h"
#include "common/db/codelists.h"
#include "common/db/database.h"
#include "common/db/dataset.h"
#include "common/db/schema.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_codeentrywindow.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString ShortCode = QStringLiteral("pyjm");

// Takes the limit from the schema, so what can be typed follows the width of the column.
int widthOf(const CodeListDef &list, const QString &column)
{
    return schema::textWidth(QLatin1String(list.table), column);
}

}  // namespace

CodeEntryWindow::CodeEntryWindow(TDM &dm, const CodeListDef &list, Dataset &entries, Mode mode, QWidget *parent)
    : QDialog(parent), ui(new Ui::CodeEntryWindow), m_dm(dm), m_def(list), m_entries(entries), m_mode(mode)
{
    ui->setupUi(this);
    setObjectName(QLatin1String(list.editWindow));
    ui->Edtname->setObjectName(QLatin1String(list.nameField));
    ui->Edtname->setMaxLength(widthOf(list, QLatin1String(list.nameColumn)));
    ui->Label1->setText(QString::fromUtf8(list.nameLabel));
    if (list.hasShortCode) {
        ui->Edtpyjm->setMaxLength(widthOf(list, ShortCode));
        connect(ui->Edtname, &QLineEdit::textChanged, this, &CodeEntryWindow::nameChanged);
    } else {
        // Deleting the widgets takes them off the form. The pointer has to be cleared as well,
        // because the later tests of Edtpyjm rely on null meaning that the list has no short code.
        delete ui->Label2;
        delete ui->Edtpyjm;
        ui->Edtpyjm = nullptr;
    }
    // With ToSave, Enter goes from the name straight to the save button and passes over a short
    // code; a value other than these two installs nothing.
    if (list.enter == CodeListDef::Enter::NextControl)
        EnterMovesFocus::install(this);
    else if (list.enter == CodeListDef::Enter::ToSave)
        EnterMovesFocus::chain({ui->Edtname, ui->BtnSave});
    connect(ui->BtnSave, &QPushButton::clicked, this, &CodeEntryWindow::save);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    load();
}

CodeEntryWindow::~CodeEntryWindow() = default;

void CodeEntryWindow::load()
{
    if (m_mode == Mode::Add) {
        setWindowTitle(codelists::addCaption(m_def));
        return;
    }
    setWindowTitle(codelists::modifyCaption(m_def));
    // the stored code comes after the name, so a code edited by hand stays unless the name changes
    ui->Edtname->setText(m_entries.field(QLatin1String(m_def.nameColumn)).toString());
    if (ui->Edtpyjm)
        ui->Edtpyjm->setText(m_entries.field(ShortCode).toString());
}

// Connected only for lists with a short code, so Edtpyjm exists here. Blank text keeps the present
// code.
void CodeEntryWindow::nameChanged(const QString &text)
{
    if (!text.trimmed().isEmpty())
        ui->Edtpyjm->setText(shortcode::of(text));
}

void CodeEntryWindow::save()
{
    const QString name = ui->Edtname->text().trimmed();
    if (!acceptable(name))
        return;
    guarded(this, [this, &name] {
        // The order matters: write runs only when the count found no such name, and its false
        // means that the unique index refused the name after all. Other database errors leave as
        // exceptions and end in guarded.
        if (isDuplicate(name) || !write(name))
            refuseDuplicate();
        else
            saved();
    });
}

bool CodeEntryWindow::acceptable(const QString &name)
{
    // save has already trimmed the name, so one made of blanks arrives empty and gets the message
    // for a missing name.
    const char *refusal = name.isEmpty()                       ? m_def.emptyName
        : share::substringCount(name, QStringLiteral("'")) > 0 ? m_def.quoteInName
                                                               : nullptr;
    if (!refusal)
        return true;
    Msg::information(this, QString::fromUtf8(refusal));
    ui->Edtname->setFocus();
    return false;
}

bool CodeEntryWindow::isDuplicate(const QString &name)
{
    // an entry keeping its own name is no duplicate of itself
    if (m_mode == Mode::Modify && name == m_entries.field(QLatin1String(m_def.nameColumn)).toString())
        return false;
    BusyCursor busy;
    // Reached when adding or when the name has changed: renaming A to B counts the entries called
    // B, while saving A unchanged returns before the query.
    return m_dm.db().count(codelists::duplicateCount(m_def), {name}) > 0;
}

bool CodeEntryWindow::write(const QString &name)
{
    BusyCursor busy;
    m_mode == Mode::Add ? m_entries.append() : m_entries.edit();
    try {
        m_entries.setField(QLatin1String(m_def.nameColumn), name);
        if (ui->Edtpyjm)
            m_entries.setField(ShortCode, ui->Edtpyjm->text().trimmed());
        m_entries.post();
    } catch (const DbError &e) {
        // Cancelled for every database error, not just a duplicate, so the shared dataset is not
        // left in the middle of an append or edit when the list window uses it next.
        m_entries.cancel();
        if (e.kind() == DbError::Kind::Duplicate)
            return false;  // another workstation took the name since the count
        throw;
    }
    return true;
}

// Serves a duplicate found by the count as well as one refused by the index. The window stays open
// with the text kept for correction.
void CodeEntryWindow::refuseDuplicate()
{
    Msg::error(this, QString::fromUtf8(m_mode == Mode::Add ? m_def.addDuplicate : m_def.modifyDuplicate),
               QString::fromUtf8(m_def.duplicateTitle));
    ui->Edtname->setFocus();
}

void CodeEntryWindow::saved()
{
    if (m_mode == Mode::Modify) {
        Msg::information(this, QStringLiteral("修改成功！"), QString::fromUtf8(m_def.modifiedTitle));
        accept();
        return;
    }
    Msg::information(this, QStringLiteral("保存成功！"), QString::fromUtf8(m_def.savedTitle));
    ui->Edtname->clear();
    // Emptying the name does not empty the code, since nameChanged ignores blank text, so it is
    // cleared on its own.
    if (ui->Edtpyjm)
        ui->Edtpyjm->clear();
    ui->Edtname->setFocus();
}
