/*
 * Shows one dialog that either adds a tree node or renames one, and writes the result to the
 * database itself. The constructor fits a shared layout to the TreeDef and the mode. save()
 * validates the input, then runs the duplicate check and the treestore writes in one transaction,
 * and accepts the dialog only after the commit. Reminder days are shown, parsed and stored only
 * where remindsOfTerms() holds.
 */
#include "client/reference/treenameform.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "client/foundation/shortcode.h"
#include "client/reference/treestore.h"
#include "common/db/contractterms.h"
#include "common/db/database.h"
#include "common/db/treedefs.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_treenameform.h"

TreeNameForm::TreeNameForm(const TreeDef &def, TDM &dm, TreeNameMode mode, QWidget *parent)
    : QDialog(parent), ui(new Ui::TreeNameForm), m_def(def), m_dm(dm), m_mode(std::move(mode))
{
    ui->setupUi(this);
    setObjectName(QLatin1String(def.nameFormName));
    ui->EdtName->setObjectName(QLatin1String(def.nameEditName));
    ui->LblParent->setObjectName(QLatin1String(def.parentLabelName));
    ui->LblNameCaption->setText(QString::fromUtf8(def.nameLabel));
    ui->LblParentCaption->setText(QString::fromUtf8(def.parentLabel));
    setWindowTitle(QString::fromUtf8(m_mode.add ? def.newCaption : def.modifyCaption));
    ui->LblParent->setText(m_mode.parentName);
    // Connected before the old name is filled in below, so that setText() already derives a short
    // code; the stored code then replaces it. In the other order, opening a rename would overwrite
    // a code typed by hand. A blank name leaves the code as it is.
    connect(ui->EdtName, &QLineEdit::textChanged, this, [this](const QString &name) {
        if (!name.trimmed().isEmpty())
            ui->Edtpyjm->setText(shortcode::of(name));
    });
    if (!m_mode.add) {
        ui->EdtName->setText(m_mode.oldName);
        guarded(this, [this] { ui->Edtpyjm->setText(treestore::shortCode(m_dm.db(), m_def, m_mode.oldName)); });
    }
    showReminderDays();
    EnterMovesFocus::chain({ui->EdtName, ui->Edtpyjm, ui->Edttxts, ui->BtnSave});
    connect(ui->BtnSave, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

TreeNameForm::~TreeNameForm() = default;

QString TreeNameForm::savedName() const
{
    return ui->EdtName->text().trimmed();
}

bool TreeNameForm::remindsOfTerms() const
{
    return m_def.tree == Tree::ContractClasses;
}

void TreeNameForm::showReminderDays()
{
    ui->LblTxts->setVisible(remindsOfTerms());
    ui->Edttxts->setVisible(remindsOfTerms());
    if (remindsOfTerms() && !m_mode.add)
        guarded(this, [this] { ui->Edttxts->setText(treestore::classReminderDays(m_dm.db(), m_mode.oldName)); });
}

std::optional<QString> TreeNameForm::typedReminderDays()
{
    const std::optional<QList<int>> days = contractterms::parseOffsets(ui->Edttxts->text());
    if (days)
        return contractterms::offsetsText(*days);
    // chopped(1) drops the last character of the label, so the refusal names the field without it.
    Msg::information(this, contractterms::offsetsRefusal(ui->LblTxts->text().chopped(1)));
    ui->Edttxts->setFocus();
    return std::nullopt;
}

void TreeNameForm::refuse(const QString &text)
{
    Msg::information(this, text);
    ui->EdtName->setFocus();
}

void TreeNameForm::showDuplicate()
{
    Msg::error(this, QString::fromUtf8(m_def.duplicate), QStringLiteral("重复"));
}

bool TreeNameForm::isDuplicate(const QString &name)
{
    const bool taken = treestore::nameExists(m_dm.db(), m_def, name);
    if (taken)
        showDuplicate();
    return taken;
}

void TreeNameForm::save()
{
    const QString name = ui->EdtName->text().trimmed();
    const QString code = ui->Edtpyjm->text().trimmed();
    if (name.isEmpty())
        return refuse(QString::fromUtf8(m_def.nameMissing));
    if (share::substringCount(name, QStringLiteral("'")) > 0)
        return refuse(QString::fromUtf8(m_def.nameWithQuote));
    // For other trees the empty QString becomes a filled optional and passes the check below. Only
    // refused input gives nullopt, and the operator has been told about that already.
    const std::optional<QString> days = remindsOfTerms() ? typedReminderDays() : QString();
    if (!days)
        return;
    try {
        // Check and write share this transaction, and an early return leaves it uncommitted.
        // treestore::add() and rename() open a Transaction of their own inside it.
        Transaction transaction(m_dm.db());
        if (m_mode.add) {
            if (isDuplicate(name))
                return;
            treestore::add(m_dm.db(), m_def, m_mode.parentName, name, code);
        } else {
            // An unchanged name would find the node's own row and count as taken, so a change of
            // the short code alone skips the check.
            if (name != m_mode.oldName && isDuplicate(name))
                return;
            treestore::rename(m_dm.db(), m_def, m_mode.oldName, name, code);
        }
        // Runs after the add or rename because it finds the row by the new name.
        if (remindsOfTerms())
            treestore::setClassReminderDays(m_dm.db(), name, *days);
        transaction.commit();
    } catch (const DbError &e) {
        // another workstation took the name between the check and the write
        if (e.kind() != DbError::Kind::Duplicate)
            throw;
        showDuplicate();
        return;
    }
    accept();
}
