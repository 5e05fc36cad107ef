/*
 * Decodes the typed identity card number on the button or Enter and spreads the result over
 * read-out fields. The region list is loaded once, in the constructor, and query() uses it to add
 * the region name to what idnumber::decode found.
 */
#include "client/tools/Tfrmshengfenidsearch.h"

#include "common/text/settingsfolder.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmshengfenidsearch.h"

#include <QLineEdit>
#include <QPushButton>

Tfrmshengfenidsearch::Tfrmshengfenidsearch(TDM &, QWidget *parent) : QDialog(parent), ui(new Ui::Tfrmshengfenidsearch)
{
    ui->setupUi(this);
    // A failed load is only reported: decoding does not use the list, so the window stays usable.
    if (!m_regions.load(regionFile()))
        Msg::information(this, QStringLiteral("找不到身份证数据文件。"));
    connect(ui->Btnok, &QPushButton::clicked, this, &Tfrmshengfenidsearch::query);
    connect(ui->leIDNum, &QLineEdit::returnPressed, this, &Tfrmshengfenidsearch::query);
    connect(ui->Btnclose, &QPushButton::clicked, this, &QDialog::reject);
}

Tfrmshengfenidsearch::~Tfrmshengfenidsearch() = default;

QString Tfrmshengfenidsearch::regionFile()
{
    return shippedFile(QStringLiteral("regioncode.dat"));
}

// The number is taken as typed: blanks around it make it invalid.
void Tfrmshengfenidsearch::query()
{
    idnumber::TIDNumInfo info;
    if (!idnumber::decode(ui->leIDNum->text(), info)) {
        Msg::information(this, QStringLiteral("输入的身份证号码不正确！"));
        // An empty description clears all six fields, so an earlier result does not remain beside
        // a rejected number.
        display({});
        return;
    }
    // Must precede describe(), since decode() leaves the name unset. The result is ignored because
    // a number without a known region is still shown.
    m_regions.fillRegionName(info);
    display(idnumber::describe(info));
}

void Tfrmshengfenidsearch::display(const idnumber::Description &shown)
{
    ui->leIDNumType->setText(shown.kind);
    ui->leRegionCode->setText(shown.regionCode);
    ui->leRegionStr->setText(shown.region);
    ui->leBirthday->setText(shown.birthday);
    ui->leSex->setText(shown.sex);
    ui->leChecksum->setText(shown.check);
}
