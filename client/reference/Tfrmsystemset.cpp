/*
 * Edits the program-wide parameters in the settings row of baseset. The constructor binds the
 * controls, fills the status list and loads the row. save() checks the title, the digit count and
 * the reminder days in turn, stopping at the first refusal with the focus on that field, and posts
 * only when all three pass. The caller can then ask for the new window title.
 */
#include "client/reference/Tfrmsystemset.h"

#include "client/foundation/datamodule.h"
#include "client/reference/codelistwindow.h"
#include "common/db/codelists.h"
#include "common/db/contractterms.h"
#include "common/db/seed.h"
#include "common/text/trim.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmsystemset.h"

#include <QRegularExpressionValidator>

#include <optional>

namespace {

constexpr int LongestPartnerNumber = 10;

}  // namespace

Tfrmsystemset::Tfrmsystemset(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmsystemset), m_settings(&dm.db(), QStringLiteral("baseset"))
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    using Kind = FormBinding::Kind;
    m_binding.bind(ui->Edtsoftname, QStringLiteral("softname"), Kind::Text);
    m_binding.bind(ui->wldwid_len_Edt, QStringLiteral("wldwid_length"), Kind::Number);
    m_binding.bind(ui->Chkhttx_alert, QStringLiteral("httx_alert"), Kind::Bit);
    m_binding.bind(ui->Chkhtwj_db, QStringLiteral("htwj_db"), Kind::Bit);
    m_binding.bind(ui->Spnhtwj_max_mb, QStringLiteral("htwj_max_mb"), Kind::Number);
    m_binding.bind(ui->Edtmrtxts, QStringLiteral("mrtxts"), Kind::Text);
    m_binding.bind(ui->Cmbdqzt, QStringLiteral("dqzt"), Kind::Combo);
    m_binding.limitToColumns(QStringLiteral("baseset"));
    // The pattern also accepts an empty field. QLineEdit emits editingFinished only for acceptable
    // input, so a pattern demanding a digit would keep fillEmptyDigits() from running when a
    // cleared field is left.
    ui->wldwid_len_Edt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->wldwid_len_Edt));
    connect(ui->wldwid_len_Edt, &QLineEdit::editingFinished, this, &Tfrmsystemset::fillEmptyDigits);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { save(); }); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    guarded(this, [this, &dm] {
        // Filled before load(), so that the stored status finds its entry in the list.
        fillPickList(ui->Cmbdqzt, dm.db(), CodeList::ContractStatus);
        load();
    });
}

Tfrmsystemset::~Tfrmsystemset() = default;

void Tfrmsystemset::load()
{
    // gs_name has no control here; it is read for mainWindowTitle().
    m_settings.open(QStringLiteral(
        "select id, softname, wldwid_length, httx_alert, gs_name, htwj_db, htwj_max_mb, mrtxts, dqzt from baseset"));
    if (m_settings.isEmpty())
        throw missingSettingsRow();
    m_binding.load(m_settings);
}

// An emptied digit count means 1.
void Tfrmsystemset::fillEmptyDigits()
{
    if (ui->wldwid_len_Edt->text().isEmpty())
        ui->wldwid_len_Edt->setText(QStringLiteral("1"));
}

void Tfrmsystemset::save()
{
    fillEmptyDigits();  // saved with Alt+S, the field may not have been left
    const QString title = trimBlanks(ui->Edtsoftname->text());
    if (title.isEmpty()) {
        Msg::information(this, QStringLiteral("软件名称不能为空！"), QStringLiteral("提醒"));
        ui->Edtsoftname->setFocus();
        return;
    }
    bool number = false;
    const int digits = ui->wldwid_len_Edt->text().toInt(&number);
    // Allowed are 1 to 10 digits: "12" gets the first text and "0" the second. A number too long
    // for an int fails the conversion and also gets the first.
    const QString refusal = !number || digits > LongestPartnerNumber
        ? QStringLiteral("往来单位编号位数最多只能为10位！")
        : digits == 0 ? QStringLiteral("往来单位编号位数不能为零！")
                      : QString();
    if (!refusal.isEmpty()) {
        Msg::information(this, refusal, QStringLiteral("提醒"));
        ui->wldwid_len_Edt->setFocus();
        return;
    }
    const std::optional<QList<int>> days = contractterms::parseOffsets(ui->Edtmrtxts->text());
    if (!days) {
        Msg::information(this, contractterms::offsetsRefusal(QStringLiteral("默认提醒天数")), QStringLiteral("提醒"));
        ui->Edtmrtxts->setFocus();
        return;
    }
    // The parsed days are written back in their standard form before the store, so the row
    // receives that text and not the spelling typed.
    ui->Edtmrtxts->setText(contractterms::offsetsText(*days));
    m_settings.edit();
    m_binding.store(m_settings);
    m_settings.post();
    Msg::information(this, QStringLiteral("系统参数保存成功！"));
    accept();
}

// Joins the title from the field with the company name from the loaded row, so load() must have
// succeeded.
QString Tfrmsystemset::mainWindowTitle() const
{
    return titleWithCompany(trimBlanks(ui->Edtsoftname->text()), m_settings.field(QStringLiteral("gs_name")).toString(),
                            4);
}
