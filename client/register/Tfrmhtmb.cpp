/*
 * Shows the rows of htmb in a grid with name, class and remark fields below it for the current
 * row. Each change takes the same path: a slot checks its input, calls contracttemplates inside
 * guarded(), and on success calls reload(), which queries the table again, moves to the wanted id
 * and refills the fields through showCurrent(). An id of 0 means that no row is chosen, and the
 * slots that work on a row return on it. Templates come in through pickDocx(), which addTemplate()
 * and replaceFile() share.
 */
#include "client/register/Tfrmhtmb.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "client/register/contractdocument.h"
#include "client/register/filecopies.h"
#include "common/db/contractfiles.h"
#include "common/db/contracttemplates.h"
#include "common/db/database.h"
#include "common/text/docxtemplate.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/filedialog.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmhtmb.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QSqlQuery>

namespace {

const char *const DocxFilter = "Word 文档(*.docx)";

// The keys are the column names of the query in reload(), so the two change together. The id is
// queried too but has no column here.
QList<DataGrid::Column> templateColumns()
{
    DataGrid::Column name = DataGrid::Column::of("mbmc", "模板名称", DataGrid::Footer::Count, 160);
    name.footerText = QStringLiteral("共%1个模板");
    return {name,
            DataGrid::Column::of("htfl", "适用合同分类", DataGrid::Footer::None, 120),
            DataGrid::Column::of("wjmc", "文件名", DataGrid::Footer::None, 180),
            DataGrid::Column::of("lrr", "录入人", DataGrid::Footer::None, 70),
            DataGrid::Column::of("lrsj", "录入时间", DataGrid::Footer::None, 140),
            DataGrid::Column::of("bz", "备注", DataGrid::Footer::None, 160)};
}

}  // namespace

Tfrmhtmb::Tfrmhtmb(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmhtmb), m_dm(dm), m_templates(&dm.db(), QStringLiteral("htmb"))
{
    ui->setupUi(this);
    ui->DBGrid1->setDataset(&m_templates);
    ui->DBGrid1->setColumns(templateColumns());
    // The empty data of this entry stands for all classes. chosenClass() hands it on as an empty
    // class, and selectClass() finds the entry again by it.
    ui->CmbHtfl->addItem(QStringLiteral("（所有分类）"), QString());
    guarded(this, [this] {
        // The class name serves as both text and data, so chosenClass() returns the name itself
        // and not a key of htfl.
        QSqlQuery classes =
            m_dm.db().exec(QStringLiteral("select htfl_name from htfl where pid<>-1 order by htfl_name"));
        while (classes.next())
            ui->CmbHtfl->addItem(classes.value(0).toString(), classes.value(0).toString());
    });
    guarded(this, [this] {
        // The braces are part of the list entry, so what is copied can be pasted into a template
        // as it stands: a name 甲 is listed as {{甲}}.
        for (const QString &name : contractdocument::names(m_dm.db()))
            ui->LstNames->addItem(QStringLiteral("{{%1}}").arg(name));
    });
    connect(ui->LstNames, &QListWidget::itemActivated, this,
            [](const QListWidgetItem *item) { QGuiApplication::clipboard()->setText(item->text()); });
    // Connected before the first reload(), so that the fields follow the grid from the first row
    // on.
    connect(&m_templates, &Dataset::currentRowChanged, this, &Tfrmhtmb::showCurrent);
    connect(ui->BtnAdd, &QPushButton::clicked, this, &Tfrmhtmb::addTemplate);
    connect(ui->BtnReplace, &QPushButton::clicked, this, &Tfrmhtmb::replaceFile);
    connect(ui->BtnSave, &QPushButton::clicked, this, &Tfrmhtmb::saveDescription);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &Tfrmhtmb::deleteTemplate);
    connect(ui->BtnSaveAs, &QPushButton::clicked, this, &Tfrmhtmb::saveCopy);
    connect(ui->BtnExit, &QPushButton::clicked, this, &QDialog::reject);
    reload(0);
}

Tfrmhtmb::~Tfrmhtmb() = default;

// Opens the list afresh and looks through its rows for currentId. When no row has that id, as with
// the 0 passed at the start and after a deletion, the list stays where open() left it.
void Tfrmhtmb::reload(qint64 currentId)
{
    guarded(this, [&] {
        m_templates.open(QStringLiteral("select id, mbmc, htfl, wjmc, lrr, lrsj, bz from htmb order by mbmc, id"));
        for (int row = 0; row < m_templates.count(); ++row) {
            if (m_templates.value(row, QStringLiteral("id")).toLongLong() == currentId)
                m_templates.setCurrentRow(row);
        }
    });
    // Called outright rather than left to currentRowChanged: the fields must be refilled even when
    // the row number is the same as before, and it also runs when the query failed.
    showCurrent();
}

// Gives 0 for a list that is not open or has no current row; the order of the test keeps the row
// from being asked of a closed list.
qint64 Tfrmhtmb::currentId() const
{
    return m_templates.isOpen() && m_templates.currentRow() >= 0 ? m_templates.field(QStringLiteral("id")).toLongLong()
                                                                 : 0;
}

// Without a row the name and remark are emptied and the buttons that need a row are disabled. The
// class box keeps its choice then, and adding stays possible, since addTemplate() needs no row and
// takes the class from that box.
void Tfrmhtmb::showCurrent()
{
    const bool chosen = currentId() != 0;
    ui->EdtMbmc->setText(chosen ? m_templates.field(QStringLiteral("mbmc")).toString() : QString());
    ui->EdtBz->setText(chosen ? m_templates.field(QStringLiteral("bz")).toString() : QString());
    if (chosen)
        selectClass(m_templates.field(QStringLiteral("htfl")).toString());
    for (QPushButton *button : {ui->BtnReplace, ui->BtnDelete, ui->BtnSaveAs, ui->BtnSave})
        button->setEnabled(chosen);
}

void Tfrmhtmb::selectClass(const QString &contractClass)
{
    // Looked up by data, not by text, so that a template for all classes, whose class is empty,
    // finds the first entry.
    int index = ui->CmbHtfl->findData(contractClass);
    if (index < 0) {  // a class renamed or deleted since: shown as the template keeps it
        ui->CmbHtfl->addItem(contractClass, contractClass);
        index = ui->CmbHtfl->count() - 1;
    }
    ui->CmbHtfl->setCurrentIndex(index);
}

QString Tfrmhtmb::chosenClass() const
{
    return ui->CmbHtfl->currentData().toString();
}

// The caller's fileName and bytes are set only at the very end, so they are untouched whenever
// this returns false. Reading comes first, under the size limit that also holds for contract
// files, and the format check follows on the bytes read.
bool Tfrmhtmb::pickDocx(const QString &caption, QString &fileName, QByteArray &bytes)
{
    const QString path = FileDialog::openFileName(this, caption, QString(), QString::fromUtf8(DocxFilter));
    if (path.isEmpty())
        return false;
    filecopies::Read read;
    if (!guarded(this, [&] { read = filecopies::readForStoring(path, contractfiles::limitBytes(m_dm.db())); }))
        return false;
    if (!read.refusal.isEmpty()) {
        Msg::warning(this, read.refusal);
        return false;
    }
    // The filter of the file dialog goes by the file's name only, so the content is checked here
    // before it can become a template.
    if (!docxtemplate::isDocx(read.bytes)) {
        Msg::warning(
            this,
            QStringLiteral("文件“%1”不是 Word 文档（.docx），不能作为模板！").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // The folder is dropped; the name alone goes on to the table.
    fileName = QFileInfo(path).fileName();
    bytes = read.bytes;
    return true;
}

void Tfrmhtmb::addTemplate()
{
    QString fileName;
    QByteArray bytes;
    if (!pickDocx(QStringLiteral("添加合同文本模板"), fileName, bytes))
        return;
    contracttemplates::Template t;
    // Only the last suffix is cut off: 合同.v2.docx gives the name 合同.v2.
    t.name = QFileInfo(fileName).completeBaseName();
    t.contractClass = chosenClass();
    t.fileName = fileName;
    t.addedBy = share::current_czy;
    qint64 id = 0;
    if (guarded(this, [&] {
            const BusyCursor busy;
            id = contracttemplates::add(m_dm.db(), t, bytes);
        }))
        reload(id);
    ui->EdtMbmc->setFocus();  // the name is the file's until the operator gives another
}

void Tfrmhtmb::replaceFile()
{
    // Taken before the file dialog opens, so the new file goes to the template that was current
    // when the button was pressed.
    const qint64 id = currentId();
    QString fileName;
    QByteArray bytes;
    // The id is tested first, so without a row no file dialog appears.
    if (id == 0 || !pickDocx(QStringLiteral("替换模板文件"), fileName, bytes))
        return;
    if (guarded(this, [&] {
            const BusyCursor busy;
            contracttemplates::replaceFile(m_dm.db(), id, fileName, bytes, share::current_czy);
        }))
        reload(id);
}

void Tfrmhtmb::saveDescription()
{
    const qint64 id = currentId();
    // Trimmed before the test below, so a name of nothing but spaces counts as empty.
    const QString name = ui->EdtMbmc->text().trimmed();
    if (id == 0)
        return;
    if (name.isEmpty()) {
        Msg::warning(this, QStringLiteral("请填写模板名称！"));
        ui->EdtMbmc->setFocus();
        return;
    }
    if (guarded(this,
                [&] { contracttemplates::describe(m_dm.db(), id, name, chosenClass(), ui->EdtBz->text().trimmed()); }))
        reload(id);
}

void Tfrmhtmb::deleteTemplate()
{
    const qint64 id = currentId();
    // The id is tested before the question, whose text needs the name of the current row.
    if (id == 0 ||
        !Msg::question(
            this, QStringLiteral("确实要删除模板“%1”吗？").arg(m_templates.field(QStringLiteral("mbmc")).toString())))
        return;
    if (guarded(this, [&] { contracttemplates::remove(m_dm.db(), id); }))
        reload(0);
}

void Tfrmhtmb::saveCopy()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    const QString proposed = filecopies::safeFileName(m_templates.field(QStringLiteral("wjmc")).toString());
    const QString target =
        FileDialog::saveFileName(this, QStringLiteral("另存为"), proposed, QString::fromUtf8(DocxFilter));
    if (target.isEmpty())
        return;
    // The content is fetched only after a target was chosen, so a cancelled dialog costs no read
    // of the stored file.
    guarded(this, [&] { filecopies::writeOrSay(this, target, contracttemplates::content(m_dm.db(), id)); });
}
