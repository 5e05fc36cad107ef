/*
 * Edits one row of the caller's dataset through a FormBinding that ties four edits to their
 * columns. Saving runs in stages: filledIn() checks the input, duplicate() asks the database for
 * the pair, write() posts the row, and the outcome goes to refuseDuplicate() or saved(). The mode,
 * fixed at construction, decides whether a row is appended or changed and whether the window
 * closes afterwards.
 */
#include "client/tools/Tfrmybqhinfo_add.h"

#include "client/foundation/datamodule.h"
#include "client/tools/postcodes.h"
#include "common/db/dataset.h"
#include "common/text/trim.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmybqhinfo_add.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Province = QStringLiteral("province");
const QString City = QStringLiteral("city");

}  // namespace

Tfrmybqhinfo_add::Tfrmybqhinfo_add(TDM &dm, Dataset &list, Mode mode, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmybqhinfo_add), m_dm(dm), m_list(list), m_mode(mode)
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    using Kind = FormBinding::Kind;
    m_binding.bind(ui->ShengEdt, Province, Kind::Text);
    m_binding.bind(ui->CityEdt, City, Kind::Text);
    m_binding.bind(ui->QuhaoEdt, QStringLiteral("tel_id"), Kind::Text);
    m_binding.bind(ui->YoubianEdt, QStringLiteral("post_id"), Kind::Text);
    connect(ui->SaveBtn, &QPushButton::clicked, this, &Tfrmybqhinfo_add::save);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    if (m_mode == Mode::Add) {
        setWindowTitle(QStringLiteral("新增邮编区号"));
    } else {
        setWindowTitle(QStringLiteral("修改邮编区号"));
        // Only modifying loads the current row; adding leaves the fields for new input.
        m_binding.load(m_list);
    }
}

Tfrmybqhinfo_add::~Tfrmybqhinfo_add() = default;

void Tfrmybqhinfo_add::save()
{
    if (!filledIn())
        return;
    const QString province = trimBlanks(ui->ShengEdt->text());
    const QString city = trimBlanks(ui->CityEdt->text());
    bool refused = false;
    // The `||` keeps write() from running once the pair is found taken. There are three outcomes:
    // refused, saved, or a failure inside guarded(), where `refused` is still false and `done` is
    // false, so neither branch runs and the window stays open with its input.
    const bool done = guarded(this, [&] { refused = duplicate(province, city) || !write(); });
    if (refused)
        refuseDuplicate();
    else if (done)
        saved();
}

bool Tfrmybqhinfo_add::filledIn()
{
    // Province is tested before city, so with both blank the message and the focus go to the
    // province.
    QLineEdit *empty = trimBlanks(ui->ShengEdt->text()).isEmpty() ? ui->ShengEdt
        : trimBlanks(ui->CityEdt->text()).isEmpty()               ? ui->CityEdt
                                                                  : nullptr;
    if (!empty)
        return true;
    Msg::information(this,
                     empty == ui->ShengEdt ? QStringLiteral("请填写省份名称！") : QStringLiteral("请填写城市名称！"));
    empty->setFocus();
    return false;
}

bool Tfrmybqhinfo_add::duplicate(const QString &province, const QString &city)
{
    // Without this exception, correcting just the postcode of a row would find the row's own pair
    // and refuse it.
    if (m_mode == Mode::Modify && province == m_list.field(Province).toString() &&
        city == m_list.field(City).toString())
        return false;
    BusyCursor busy;
    return postcodes::taken(m_dm.db(), province, city);
}

bool Tfrmybqhinfo_add::write()
{
    BusyCursor busy;
    // The row must be in append or edit state before the binding stores the fields into it;
    // posting comes last.
    m_mode == Mode::Add ? m_list.append() : m_list.edit();
    m_binding.store(m_list);
    // another workstation may have entered the pair since the count
    return m_list.postIfUnique();
}

void Tfrmybqhinfo_add::refuseDuplicate()
{
    Msg::warning(this,
                 m_mode == Mode::Add ? QStringLiteral("要保存的省份和城市名与数据库中已有记录重复！")
                                     : QStringLiteral("修改后的省份和城市名与数据库中已有记录重复！"),
                 QStringLiteral("记录重复"));
    // The window stays open with the typed values, so the pair can be corrected and saved again.
    ui->ShengEdt->setFocus();
}

void Tfrmybqhinfo_add::saved()
{
    Msg::information(this, QStringLiteral("保存成功！"), QStringLiteral("成功"));
    if (m_mode == Mode::Modify) {
        accept();
        return;
    }
    // Clearing the bound fields after an addition keeps the last city's codes from carrying over
    // into the next one.
    m_binding.clear();
    ui->ShengEdt->setFocus();
}
