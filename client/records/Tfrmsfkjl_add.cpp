/*
 * Edits one receipt or payment of a contract and keeps the sum of the actual amounts within the
 * contract amount. Plain fields travel through the binding, while the list of instalments is
 * filled by hand and its chosen id stored in storeMore(). On saving, the base class calls
 * checked() for the input alone and then mayWrite() inside the transaction for the total. A
 * refusal leaves the permitted amount in m_remainder, which refuse() shows and enters.
 */
#include "client/records/Tfrmsfkjl_add.h"

#include "client/foundation/datamodule.h"
#include "client/reference/codelistwindow.h"
#include "common/db/dataset.h"
#include "common/db/paymentplan.h"
#include "common/text/trim.h"
#include "common/widgets/amountfield.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "ui_Tfrmsfkjl_add.h"

namespace {

// No first field is named, because after a saved addition the automatic numbering prepares the
// next entry instead.
const RecordEditor::Config Payments{
    "新增收付款记录",
    "修改收付款记录",
    RecordEditor::Numbering{"Edtsfbh", RecordEditor::numbersOf(RecordKind::Payment), "Edtfpje",
                            "收付编号重复，请检查！", "收付编号重复，请检查！"},
    false,
    nullptr,
};

}  // namespace

Tfrmsfkjl_add::Tfrmsfkjl_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent)
    : RecordEditor(dm, records, mode, Payments, parent), ui(new Ui::Tfrmsfkjl_add)
{
    ui->setupUi(this);
    using Kind = FormBinding::Kind;
    binding().bind(ui->Edtfpje, QStringLiteral("fpje"), Kind::Money);
    binding().bind(ui->Edtsjje, QStringLiteral("sjje"), Kind::Money);
    binding().bind(ui->Cmbjsfs, QStringLiteral("jsfs"), Kind::Combo);
    binding().bind(ui->DTsfrq, QStringLiteral("sfrq"), Kind::Date);
    binding().bind(ui->Edtbz, QStringLiteral("bz"), Kind::Text);
    // The settlement method survives the clearing between two additions, so it need not be chosen
    // again.
    keepForNext(ui->Cmbjsfs);
    for (QLineEdit *amount : {ui->Edtfpje, ui->Edtsjje})
        amountfield::install(amount, amountfield::Blank::Stays);
    EnterMovesFocus::chain({ui->Edtsfbh, ui->DTsfrq, ui->Edtfpje, ui->Edtsjje, ui->Cmbjsfs, ui->Edtbz, ui->Cmbjhid,
                            ui->DTlrrq, ui->DTxgrq, ui->BtnSave});
    EnterMovesFocus::chain({ui->Chkautoid, ui->Edtfpje});
    guarded(this, [this] { fillPickList(ui->Cmbjsfs, this->dm().db(), CodeList::SettlementMethod); });
    // Comes last, since it calls showEmpty() or loaded(), and both fill the list of instalments.
    start();
}

// Defined here, where the Ui class is complete, because the unique_ptr must be able to delete it.
Tfrmsfkjl_add::~Tfrmsfkjl_add() = default;

void Tfrmsfkjl_add::showEmpty()
{
    ui->DTsfrq->setDate(QDate::currentDate());
    showInstalments(0);
}

void Tfrmsfkjl_add::loaded()
{
    // The header has been loaded by now, so showInstalments() asks for the plan of this record's
    // contract.
    showInstalments(records().field(QStringLiteral("jhid")).toLongLong());
}

void Tfrmsfkjl_add::showInstalments(qint64 chosen)
{
    ui->Cmbjhid->clear();
    // Added before the query, so the entry with id 0 is there even if reading the plan fails.
    ui->Cmbjhid->addItem(QStringLiteral("自动（最早到期）"), qint64(0));
    guarded(this, [this] {
        for (const paymentplan::InstalmentState &s :
             paymentplan::instalmentsOf(dm().db(), contractNumber(), QDate::currentDate())) {
            const paymentplan::Instalment &i = s.instalment;
            ui->Cmbjhid->addItem(QStringLiteral("第%1期  %2  %3  %4  未收(未付)：%5  %6")
                                     .arg(QString::number(i.number), i.due.toString(QStringLiteral("yyyy-MM-dd")),
                                          i.amount.toPlain(), i.purpose, s.outstanding.toPlain(), s.statusText),
                                 i.id);
        }
    });
    // findData() gives -1 for an id that is not in the list, and max() turns that into row 0, the
    // automatic choice.
    ui->Cmbjhid->setCurrentIndex(std::max(0, ui->Cmbjhid->findData(chosen)));
}

// The instalment chosen; 0: matched oldest due first.
void Tfrmsfkjl_add::storeMore(Dataset &rows)
{
    rows.setField(QStringLiteral("jhid"), ui->Cmbjhid->currentData().toLongLong());
}

bool Tfrmsfkjl_add::checked()
{
    const QString number = trimBlanks(ui->Edtsfbh->text());
    return passes({
               {number.isEmpty(), "请填写收付编号！", ui->Edtsfbh},
               {number.contains(u'\''), "收付编号中不能出现引号！", ui->Edtsfbh},
               {ui->Edtfpje->text().trimmed().isEmpty(), "请填写发票金额！", ui->Edtfpje},
               {ui->Edtsjje->text().trimmed().isEmpty(), "请填写实际金额！", ui->Edtsjje},
           }) &&
        amountfield::check(ui->Edtfpje, amountfield::Blank::Stays) &&
        amountfield::check(ui->Edtsjje, amountfield::Blank::Stays);
}

// Under the contract's lock: the contract amount as it is now, less what its other records carry.
bool Tfrmsfkjl_add::mayWrite(Database &db)
{
    const QString contract = contractNumber();
    // The locking read has to precede the sum: a sum taken first could miss a payment that another
    // workstation commits while this one waits for the contract.
    const Money amount =
        db.scalar(db.dialect().forUpdate(QStringLiteral("select htje from pactinfo where htbh=?")), {contract})
            .value<Money>();
    Money others =
        db.scalar(QStringLiteral("select sum(sjje) as sjje from sfkjl where htbh=?"), {contract}).value<Money>();
    // The sum includes what this record has stored, which the entry will replace. With a contract
    // of 1000, a sum of 700 and 200 stored here, the others carry 500: entering 500 passes, while
    // 600 is refused with a remainder of 500.
    if (!adding())
        others -=
            db.scalar(QStringLiteral("select sjje from sfkjl where id=?"), {records().field(QStringLiteral("id"))})
                .value<Money>();
    const Money entered = Money::parse(ui->Edtsjje->text()).value_or(Money());
    m_remainder = amount - others;
    return others + entered <= amount;
}

// Both amounts become the remainder, so saving again enters it.
void Tfrmsfkjl_add::refuse()
{
    Msg::information(this, QStringLiteral("实际金额不能超过未收(未付)金额，未收(未付)金额为：") + m_remainder.toPlain(),
                     QStringLiteral("提醒"));
    ui->Edtfpje->setText(m_remainder.toPlain());
    ui->Edtsjje->setText(m_remainder.toPlain());
}

QString Tfrmsfkjl_add::savedText() const
{
    const QString number = trimBlanks(ui->Edtsfbh->text());
    return adding() ? QStringLiteral("收付款〖%1〗记录录入成功！").arg(number)
                    : QStringLiteral("收付款〖%1〗记录修改成功！").arg(number);
}
