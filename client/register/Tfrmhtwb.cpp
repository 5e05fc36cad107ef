/*
 * Fills a Word template with the values of one contract and writes the result to disk.
 * listTemplates() offers the templates for the contract's class, and make() runs the rest in
 * order: fill the template, save it through saveOut(), then, if ticked, store the files through
 * keepWithContract(). The list of name and bytes pairs called made links the last two steps: it
 * holds only what was written successfully, and the same bytes go into the database.
 */
#include "client/register/Tfrmhtwb.h"

#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/foundation/share.h"
#include "client/output/pdfconversion.h"
#include "client/register/contractdocument.h"
#include "client/register/contractprints.h"
#include "client/register/filecopies.h"
#include "common/db/contractfiles.h"
#include "common/db/contracttemplates.h"
#include "common/db/database.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmhtwb.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSqlQuery>

namespace {

using Made = QList<QPair<QString, QByteArray>>;  // file name, bytes

// The suffix is given without its dot and compared without regard to case: a.docx and A.DOCX stay
// as they are, a becomes a.docx and a.txt becomes a.txt.docx.
QString withSuffix(const QString &path, const char *suffix)
{
    const QFileInfo info(path);
    return info.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0 ? path
                                                                                  : path + u'.' + QLatin1String(suffix);
}

}  // namespace

Tfrmhtwb::Tfrmhtwb(TDM &dm, const QString &contract, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmhtwb), m_dm(dm), m_contract(contract)
{
    ui->setupUi(this);
    // An empty program path means that no converter was found; the PDF box is then disabled and
    // the label with the reason takes its place.
    const bool office = !pdfconversion::program().isEmpty();
    ui->ChkPdf->setEnabled(office);
    ui->LblPdf->setVisible(!office);
    ui->LblPdf->setText(pdfconversion::missingProgramText());
    connect(ui->BtnMake, &QPushButton::clicked, this, &Tfrmhtwb::make);
    connect(ui->LstTemplates, &QListWidget::itemDoubleClicked, this, &Tfrmhtwb::make);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    listTemplates();
}

Tfrmhtwb::~Tfrmhtwb() = default;

void Tfrmhtwb::openFor(TDM &dm, QWidget *parent)
{
    // The contract is fixed here by its number; the dialog does not follow the main list
    // afterwards.
    const QString contract = contractprints::currentContract(dm.UniQry1());
    if (contract.isEmpty()) {
        Msg::information(parent, QStringLiteral("表格内没有要生成合同文本的合同！"));
        return;
    }
    Tfrmhtwb(dm, contract, parent).exec();
}

void Tfrmhtwb::listTemplates()
{
    guarded(this, [this] {
        Database &db = m_dm.db();
        QSqlQuery row = db.exec(QStringLiteral("select htmc, htfl from pactinfo where htbh=?"), {m_contract});
        // A contract that is not in the table leaves name and class empty, and the templates are
        // then listed for an empty class.
        const bool found = row.next();
        const QString name = found ? row.value(0).toString() : QString();
        const QString contractClass = found ? row.value(1).toString() : QString();
        // Both values go into one arg() call, so a % in the contract number is not taken for a
        // place marker.
        ui->LblContract->setText(QStringLiteral("合同：%1　%2").arg(m_contract, name));
        for (const contracttemplates::Template &t : contracttemplates::list(db, contractClass)) {
            const QString serves = t.contractClass.isEmpty() ? QStringLiteral("所有分类") : t.contractClass;
            auto *item = new QListWidgetItem(QStringLiteral("%1（%2）").arg(t.name, serves), ui->LstTemplates);
            // make() reads both roles back: the id to fetch the template's content, and the plain
            // name, without the class in brackets, for the proposed file name.
            item->setData(Qt::UserRole, t.id);
            item->setData(Qt::UserRole + 1, t.name);
        }
    });
    // On an empty list this leaves no current item, which make() answers with a message.
    ui->LstTemplates->setCurrentRow(0);
    ui->LstTemplates->setFocus();
}

void Tfrmhtwb::make()
{
    const QListWidgetItem *item = ui->LstTemplates->currentItem();
    if (!item) {
        Msg::information(this, QStringLiteral("没有可用的合同文本模板，请先在“合同文本模板”中添加！"));
        return;
    }
    Database &db = m_dm.db();
    // The right to store files is asked for before anything is made, so a refusal leaves no
    // document on disk.
    if (ui->ChkStore->isChecked() && !permitted(this, db, "htgl_editht"))
        return;
    docxtemplate::Result filled;
    if (!guarded(this, [&] {
            const BusyCursor busy;
            filled = docxtemplate::fill(contracttemplates::content(db, item->data(Qt::UserRole).toLongLong()),
                                        contractdocument::valuesOf(db, m_contract));
        }))
        return;
    if (!filled.error.isEmpty()) {
        Msg::error(this, filled.error);
        return;
    }
    // Unknown placeholders only bring a warning and the document is still saved, unlike an error
    // of the filling, which ends here.
    if (!filled.unknown.isEmpty())
        Msg::warning(this,
                     QStringLiteral("模板中以下占位符没有对应的字段，已原样保留在文档中：\n") +
                         filled.unknown.join(QStringLiteral("\n")));
    Made made;
    if (!saveOut(item->data(Qt::UserRole + 1).toString(), filled.document, made))
        return;
    // Comes after saving, so cancelling the save dialog also means that nothing is stored with the
    // contract.
    if (ui->ChkStore->isChecked())
        keepWithContract(made);
    QStringList names;
    for (const auto &file : made)
        names << file.first;
    Msg::information(this, QStringLiteral("合同文本已生成：%1").arg(names.join(QStringLiteral("、"))));
}

// The result depends on the .docx alone: once that is written this returns true, whether or not a
// PDF was asked for or could be made. Each file joins made only after its own write succeeded.
bool Tfrmhtwb::saveOut(const QString &templateName, const QByteArray &docx, Made &made)
{
    // Cleaned as a whole, because a contract number or template name may hold characters that a
    // file name cannot.
    const QString proposed = filecopies::safeFileName(m_contract + u' ' + templateName + QStringLiteral(".docx"));
    const QString chosen =
        FileDialog::saveFileName(this, QStringLiteral("保存合同文本"), proposed, QStringLiteral("Word 文档(*.docx)"));
    if (chosen.isEmpty())
        return false;
    const QString target = withSuffix(chosen, "docx");
    if (!filecopies::writeOrSay(this, target, docx))
        return false;
    made.append({QFileInfo(target).fileName(), docx});
    // A disabled box can still be ticked, so both states are asked.
    if (!ui->ChkPdf->isChecked() || !ui->ChkPdf->isEnabled())
        return true;
    pdfconversion::Result pdf;
    {
        // The block ends the busy cursor before an error message can appear.
        const BusyCursor busy;
        pdf = pdfconversion::toPdf(docx);
    }
    if (!pdf.error.isEmpty()) {
        Msg::error(this, pdf.error);
        return true;  // the .docx stands
    }
    // The PDF goes beside the .docx under the same base name without another dialog: 合同.v2.docx
    // gives 合同.v2.pdf.
    const QString pdfPath =
        QFileInfo(target).path() + u'/' + QFileInfo(target).completeBaseName() + QStringLiteral(".pdf");
    if (filecopies::writeOrSay(this, pdfPath, pdf.pdf))
        made.append({QFileInfo(pdfPath).fileName(), pdf.pdf});
    return true;
}

void Tfrmhtwb::keepWithContract(const Made &made)
{
    Database &db = m_dm.db();
    guarded(this, [&] {
        const BusyCursor busy;
        // all refused before any is kept: a kept file starts reading its text at once
        const qint64 limit = contractfiles::limitBytes(db);
        for (const auto &[name, bytes] : made) {
            // A file of exactly the limit still passes. The exception leaves the whole block
            // before the transaction begins, so one file that is too large keeps the others out as
            // well.
            if (bytes.size() > limit)
                throw DbError(DbError::Kind::Statement,
                              QStringLiteral("文件“%1”（%2）超过了合同文件的大小限制 %3，没有保存为合同文件。")
                                  .arg(name, filecopies::readableSize(bytes.size()), filecopies::readableSize(limit)));
        }
        // One transaction for all files, so the .docx and its PDF are stored together or not at
        // all; an add that throws never reaches the commit.
        Transaction tx(db, Transaction::Kind::Write);
        for (const auto &[name, bytes] : made)
            contractfiles::add(db, m_contract, name, bytes, share::current_czy);
        tx.commit();
    });
}
