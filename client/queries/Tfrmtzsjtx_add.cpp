/*
 * Fills in the notice-specific parts of the general record editor: which widget holds which field,
 * the defaults of a new notice, the checks before saving and the message afterwards. The
 * constructor prepares the widgets and bindings and then calls start(). loaded() remembers the
 * modifier of the notice shown, and storeMore() later uses it to keep that name in the row.
 */
#include "client/queries/Tfrmtzsjtx_add.h"

#include "client/queries/notices.h"
#include "common/db/dataset.h"
#include "common/text/trim.h"
#include "common/widgets/entermovesfocus.h"
#include "ui_Tfrmtzsjtx_add.h"

#include <QDate>

namespace {

// The entries go by position. The quoted widget names match members of ui, but the compiler does
// not compare them, so a widget renamed in the form must be renamed here too.
const RecordEditor::Config Notices{
    "新增通知记录",
    "修改通知记录",
    RecordEditor::Numbering{"Edttzbh",
                            {"TZID_Add", "tongzhi", "tzbh", "TZ"},
                            "Edttzmc",
                            "通知编号重复，请检查！",
                            "通知编号重复，请检查！"},
    false,
    nullptr,
    false,
    "Btnok",
};

// Reminding starts today and lasts a week unless the operator says otherwise.
constexpr int ReminderDays = 7;

}  // namespace

Tfrmtzsjtx_add::Tfrmtzsjtx_add(TDM &dm, Dataset &notices, RecordMode mode, QWidget *parent)
    : RecordEditor(dm, notices, mode, Notices, parent), ui(new Ui::Tfrmtzsjtx_add)
{
    ui->setupUi(this);
    using Kind = FormBinding::Kind;
    // The notice number has no binding here; its widget is named in the numbering entry of Notices
    // instead.
    binding().bind(ui->Edttzmc, QStringLiteral("tzmc"), Kind::Text);
    binding().bind(ui->Edttznr, QStringLiteral("tznr"), Kind::Text);
    binding().bind(ui->Edttzry, QStringLiteral("tzry"), Kind::Text);
    binding().bind(ui->Cmbzycd, QStringLiteral("zycd"), Kind::Combo);
    binding().bind(ui->Cmbtznb, QStringLiteral("tznb"), Kind::Combo);
    binding().bind(ui->DTkstx, QStringLiteral("kstx_date"), Kind::Date);
    binding().bind(ui->DTjstx, QStringLiteral("jstx_date"), Kind::Date);
    binding().bind(ui->Edtbz, QStringLiteral("bz"), Kind::Text);
    ui->Cmbzycd->addItems(notices::importanceLevels());
    ui->Cmbtznb->addItems(notices::categories());
    EnterMovesFocus::chain({ui->Edttzbh, ui->Edttzmc, ui->Edttznr});
    EnterMovesFocus::chain({ui->Edttzry, ui->Cmbzycd, ui->Cmbtznb, ui->DTkstx, ui->DTjstx, ui->Edtbz, ui->DTlrrq,
                            ui->Edtlrr, ui->DTxgrq, ui->Btnok});
    // Comes last because the overrides below use ui, and virtual calls made in the base
    // constructor would not reach them.
    start();
}

Tfrmtzsjtx_add::~Tfrmtzsjtx_add() = default;

void Tfrmtzsjtx_add::showEmpty()
{
    // Read once, so both dates count from the same day even around midnight: opened on the 3rd,
    // the form offers the 3rd to the 10th.
    const QDate today = QDate::currentDate();
    ui->DTkstx->setDate(today);
    ui->DTjstx->setDate(today.addDays(ReminderDays));
}

void Tfrmtzsjtx_add::loaded()
{
    m_modifier = ui->Edtxgr->text();
}

// The stamp names the operator who changes the notice; a notice that has a modifier keeps it.
void Tfrmtzsjtx_add::storeMore(Dataset &row)
{
    // With no earlier modifier the row is left alone, so the operator making the first change
    // stays named.
    if (adding() || m_modifier.isEmpty())
        return;
    // Has to follow the stamp, which would otherwise overwrite the name put back here.
    row.setField(QStringLiteral("xgr"), m_modifier);
    ui->Edtxgr->setText(m_modifier);
}

bool Tfrmtzsjtx_add::checked()
{
    const QString number = trimBlanks(ui->Edttzbh->text());
    // Each entry gives the condition that fails, the message and the widget concerned. Number and
    // name are trimmed, so blanks alone count as missing.
    return passes({
        {number.isEmpty(), "请填写通知编号！", ui->Edttzbh},
        {number.contains(u'\''), "通知编号中不能出现引号！", ui->Edttzbh},
        {trimBlanks(ui->Edttzmc->text()).isEmpty(), "请填写通知名称！", ui->Edttzmc},
    });
}

QString Tfrmtzsjtx_add::savedText() const
{
    const QString number = trimBlanks(ui->Edttzbh->text());
    return adding() ? QStringLiteral("通知〖%1〗记录录入成功！").arg(number)
                    : QStringLiteral("通知〖%1〗记录修改成功！").arg(number);
}
