/*
 * Collects the search fields, has partners::search turn them into a query, and closes as accepted
 * so that the register can read it through query(). The class box is filled from the class table
 * when the form is built. An event filter completes a partly typed class when the box loses the
 * focus, before the search uses its text.
 */
#include "client/reference/Tfrmwldwzl_search.h"

#include "client/foundation/datamodule.h"
#include "common/widgets/entermovesfocus.h"
#include "common/widgets/guarded.h"
#include "ui_Tfrmwldwzl_search.h"

#include <QEvent>
#include <QLineEdit>
#include <QSqlQuery>

Tfrmwldwzl_search::Tfrmwldwzl_search(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmwldwzl_search), m_dm(dm)
{
    ui->setupUi(this);
    EnterMovesFocus::install(this);
    ui->Edtdwfl->installEventFilter(this);
    connect(ui->BtnSearch, &QPushButton::clicked, this, &Tfrmwldwzl_search::search);
    connect(ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    guarded(this, [this] { fillClasses(); });
    // Filling an empty combo box makes its first entry current; without this each search would
    // start out limited to that class.
    ui->Edtdwfl->setCurrentText(QString());
}

Tfrmwldwzl_search::~Tfrmwldwzl_search() = default;

void Tfrmwldwzl_search::fillClasses()
{
    // The root class is not offered; leaving the box empty is the way to search all classes.
    QSqlQuery rows =
        m_dm.db().exec(QStringLiteral("select fl_name from dwfl where fl_name<>? order by id"), {partners::RootClass});
    while (rows.next())
        ui->Edtdwfl->addItem(rows.value(0).toString());
}

bool Tfrmwldwzl_search::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edtdwfl && event->type() == QEvent::FocusOut)
        completeClass();
    // The focus event is only observed and still passed on, so the combo box handles its own loss
    // of focus.
    return QDialog::eventFilter(watched, event);
}

void Tfrmwldwzl_search::completeClass()
{
    const QString typed = ui->Edtdwfl->currentText();
    if (typed.trimmed().isEmpty() || typed.contains(u'\''))
        return;
    guarded(this, [&] {
        // Without a match the typed text stays and is used in the search as it stands.
        if (const auto found = partners::classMatching(m_dm.db(), typed))
            ui->Edtdwfl->setCurrentText(*found);
    });
}

void Tfrmwldwzl_search::search()
{
    const QList<partners::Criterion> criteria = {
        {QStringLiteral("dwbh"), ui->Edtdwbh->text()},     {QStringLiteral("dwmc"), ui->Edtdwmc->text()},
        {QStringLiteral("pyjm"), ui->Edtpyjm->text()},     {QStringLiteral("lxdh"), ui->Edtlxdh->text()},
        {QStringLiteral("khyh"), ui->Edtkhyh->text()},     {QStringLiteral("flmc"), ui->Edtdwfl->currentText()},
        {QStringLiteral("lxr"), ui->Edtlxr->text()},       {QStringLiteral("lxdz"), ui->Edtlxdz->text()},
        {QStringLiteral("mobile"), ui->Edtmobile->text()}, {QStringLiteral("yhzh"), ui->Edtyhzh->text()},
    };
    // The form closes only once the query has been built; after an error it stays open with the
    // entries kept.
    if (guarded(this, [&] { m_query = partners::search(m_dm.db(), criteria, ui->Opt2->isChecked()); }))
        accept();
}
