#include "server/windows/TfrmSerData_Set.h"

#include "common/widgets/busycursor.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/msg.h"
#include "server/core/serversettings.h"
#include "ui_TfrmSerData_Set.h"

#include <QDir>
#include <QHostInfo>

TfrmSerData_Set::TfrmSerData_Set(const QString &settingsDir, QWidget *parent)
    : QDialog(parent), ui(new Ui::TfrmSerData_Set), m_dir(settingsDir)
{
    // The form has no field for this login, so the saved name is carried along; without it a save
    // would go back to the default name.
    if (const auto previous = serversettings::load(m_dir))
        m_workstationUser = previous->workstationUser;
    ui->setupUi(this);
    // Called once by hand, because the signal is connected afterwards and reports later changes
    // only; this sets the labels and defaults for the engine shown first.
    engineChanged();
    connect(ui->CmbEngine, &QComboBox::currentIndexChanged, this, &TfrmSerData_Set::engineChanged);
    // the two logins exclude each other
    connect(ui->CheckBox1, &QCheckBox::toggled, ui->CheckBox2, [this](bool on) { ui->CheckBox2->setChecked(!on); });
    // The pair does not loop: toggled is emitted on a real change only. Ticking one box unticks
    // the other, whose handler then sets the first to the state it already has.
    connect(ui->CheckBox2, &QCheckBox::toggled, ui->CheckBox1, [this](bool on) { ui->CheckBox1->setChecked(!on); });
    connect(ui->BtnTest, &QPushButton::clicked, this, &TfrmSerData_Set::test);
    connect(ui->BtnInstallDatabase, &QPushButton::clicked, this, &TfrmSerData_Set::install);
    connect(ui->BtnSaveInI, &QPushButton::clicked, this, &TfrmSerData_Set::save);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    EnterMovesFocus::install(this);
}

TfrmSerData_Set::~TfrmSerData_Set() = default;

// Index 0 is SQLite. A switch replaces what was typed as server or folder with the default for the
// new engine, and drops the earlier test, which says nothing about the new choice.
void TfrmSerData_Set::engineChanged()
{
    const bool sqlite = ui->CmbEngine->currentIndex() == 0;
    ui->Label1->setText(sqlite ? QStringLiteral("数据文件夹：") : QStringLiteral("服务器名称："));
    ui->Edtdataname->setText(sqlite ? QDir(m_dir).filePath(QStringLiteral("data")) : QHostInfo::localHostName());
    // The casts give the braced list one common element type, which the loop needs to deduce it.
    for (QWidget *w : {static_cast<QWidget *>(ui->Edtuser), static_cast<QWidget *>(ui->Edtpass),
                       static_cast<QWidget *>(ui->CheckBox1), static_cast<QWidget *>(ui->CheckBox2)})
        w->setEnabled(!sqlite);
    m_tested.reset();
    ui->BtnSaveInI->setEnabled(false);
}

SetupFields TfrmSerData_Set::fields() const
{
    SetupFields f;
    f.engine = ui->CmbEngine->currentIndex() == 0 ? Engine::SQLite : Engine::PostgreSQL;
    f.server = ui->Edtdataname->text();
    f.database = ui->Edtdata->text();
    f.user = ui->Edtuser->text();
    f.password = ui->Edtpass->text();
    f.passwordLogin = ui->CheckBox1->isChecked();
    f.workstationUser = m_workstationUser;
    return f;
}

// Returns true when the caller must stop; by then the message has been shown and the focus is on
// the field to fill in.
bool TfrmSerData_Set::refuseMissing(const SetupFields &f)
{
    const auto missing = setup::missingField(f);
    if (!missing)
        return false;
    Msg::information(this, missing->message, QStringLiteral("提醒"));
    switch (missing->field) {
    case setup::Field::Server:
        ui->Edtdataname->setFocus();
        break;
    case setup::Field::Database:
        ui->Edtdata->setFocus();
        break;
    case setup::Field::User:
        ui->Edtuser->setFocus();
        break;
    }
    return true;
}

void TfrmSerData_Set::test()
{
    const SetupFields f = fields();
    if (refuseMissing(f))
        return;
    // The old connection is dropped before the new attempt, so a failed test leaves nothing to
    // save.
    m_tested.reset();
    ui->BtnSaveInI->setEnabled(false);
    try {
        BusyCursor busy;
        m_tested = setup::openTested(f);
        // Reached only when the open succeeded. If "contracts" is tested and the field is then
        // changed to "other", a save still stores "contracts".
        m_testedFields = f;
    } catch (const DbError &e) {
        Msg::error(this, e.text());
        return;
    }
    Msg::information(this, QStringLiteral("与服务器数据库连接成功，请保存设置！"), QStringLiteral("提醒"));
    ui->BtnSaveInI->setEnabled(true);
    ui->BtnSaveInI->setFocus();
}

void TfrmSerData_Set::install()
{
    const SetupFields f = fields();
    if (refuseMissing(f))
        return;
    const auto company = Msg::input(this, QStringLiteral("安装数据库"), QStringLiteral("公司名称："));
    if (!company)
        return;
    // Placed after the company prompt: cancelling there keeps an earlier test valid.
    m_tested.reset();
    ui->BtnSaveInI->setEnabled(false);
    try {
        BusyCursor busy;
        setup::installDatabase(f, *company);
    } catch (const DbError &e) {
        Msg::error(this, e.text());
        return;
    }
    Msg::information(this, QStringLiteral("数据库创建成功！请测试一下连接。"));
    ui->BtnTest->setFocus();
}

void TfrmSerData_Set::save()
{
    // On failure the window stays open with m_tested untouched, so the operator can try again
    // without a new test.
    if (!m_tested)
        return;
    try {
        if (!setup::save(m_dir, m_testedFields, *m_tested)) {
            Msg::error(this, QStringLiteral("无法写入 %1").arg(serversettings::filePath(m_dir)));
            return;
        }
    } catch (const DbError &e) {
        Msg::error(this, e.text());
        return;
    }
    Msg::information(this, QStringLiteral("连接参数保存成功，请重新登陆软件！"));
    accept();
}
