/*
 * Runs the editor dialog for one layout file. The source text is the master: the column list and
 * the preview are both rebuilt from it by refreshNow(). Typing reaches that through a timer, while
 * the column buttons pass the text through layoutedit, put the result back with replaceSource()
 * and refresh at once. The text document's modified flag, cleared after reading and saving,
 * decides whether revert() and reject() ask first.
 */
#include "client/output/reportdesigner.h"

#include "client/output/layoutedit.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/output/reportoutput.h"
#include "common/db/dataset.h"
#include "common/widgets/msg.h"
#include "ui_reportdesigner.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QListWidgetItem>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTextCursor>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// What the list inserts: the text goes in at the cursor; a field also names its dataset.
constexpr int InsertRole = Qt::UserRole;
// Set on field items and on the column list's items. It stays empty on groups, named values and
// page items, which is how addColumn() turns those away.
constexpr int DatasetRole = Qt::UserRole + 1;
constexpr int FieldRole = Qt::UserRole + 2;
// The column's index within its own dataset's list, which differs from its row in ListColumns when
// the layout has several lists.
constexpr int ColumnRole = Qt::UserRole + 3;

QTreeWidgetItem *group(QTreeWidget *tree, const QString &title)
{
    auto *item = new QTreeWidgetItem(tree, {title});
    item->setExpanded(true);
    return item;
}

// The text under InsertRole is what insert() puts into the source. Group items have none, so
// double-clicking them inserts nothing.
QTreeWidgetItem *addInsertable(QTreeWidgetItem *parent, const QString &label, const QString &text)
{
    auto *item = new QTreeWidgetItem(parent, {label});
    item->setData(0, InsertRole, text);
    item->setToolTip(0, text);
    return item;
}

// The title a list shows above the field, or the field's own name.
QString titleOf(const ReportData &data, const QString &dataset, const QString &field)
{
    const Dataset *ds = data.dataset(dataset);
    // An unknown dataset is treated like an unknown field, so the null pointer is never followed.
    const int index = ds ? ds->fieldIndex(field) : -1;
    return index < 0 ? field : ds->headerData(index, Qt::Horizontal).toString();
}

}  // namespace

void ReportDesigner::edit(QWidget *parent, const QString &file, const ReportData &data)
{
    ReportDesigner designer(file, data, parent);
    // Blocks until the dialog closes, so the designer can live on the stack.
    designer.exec();
}

ReportDesigner::ReportDesigner(const QString &file, const ReportData &data, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportDesigner>()), m_file(file), m_data(data)
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(file).fileName()));
    m_ui->EdtSource->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // the text gets the room; the field list and the preview keep theirs
    m_ui->Splitter1->setSizes({220, 560, 420});
    m_ui->Splitter1->setStretchFactor(1, 1);
    // Each change restarts the 400 ms, so parsing and page layout run once typing pauses instead
    // of at every key.
    m_pause.setSingleShot(true);
    m_pause.setInterval(400);
    connect(&m_pause, &QTimer::timeout, this, &ReportDesigner::refreshNow);
    connect(m_ui->EdtSource, &QPlainTextEdit::textChanged, &m_pause, qOverload<>(&QTimer::start));
    connect(m_ui->TreeFields, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::insert);
    connect(m_ui->BtnAddColumn, &QPushButton::clicked, this, &ReportDesigner::addColumn);
    connect(m_ui->BtnColumnLeft, &QPushButton::clicked, this, [this] { moveColumn(-1); });
    connect(m_ui->BtnColumnRight, &QPushButton::clicked, this, [this] { moveColumn(1); });
    connect(m_ui->BtnRemoveColumn, &QPushButton::clicked, this, &ReportDesigner::removeColumn);
    // the list's own keys do what its buttons do
    const auto key = [this](const QKeySequence &keys, QPushButton *button) {
        // The widget context limits the key to the time the column list has the focus; in the
        // source text Delete and Ctrl with an arrow keep their editing meaning.
        auto *shortcut = new QShortcut(keys, m_ui->ListColumns, nullptr, nullptr, Qt::WidgetShortcut);
        // Going through click() means that a disabled button disables its key as well.
        connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
        button->setToolTip(keys.toString(QKeySequence::NativeText));
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Left), m_ui->BtnColumnLeft);
    key(QKeySequence(Qt::CTRL | Qt::Key_Right), m_ui->BtnColumnRight);
    key(QKeySequence::Delete, m_ui->BtnRemoveColumn);
    connect(m_ui->BtnSave, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(m_ui->BtnRevert, &QPushButton::clicked, this, &ReportDesigner::revert);
    connect(m_ui->BtnClose, &QPushButton::clicked, this, &ReportDesigner::reject);
    connect(m_ui->BtnPrior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_ui->BtnNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    listInsertables();
    // Reading sets off the timer connected above; refreshNow() stops it and builds the first
    // preview without the wait.
    readFile();
    refreshNow();
}

ReportDesigner::~ReportDesigner() = default;

bool ReportDesigner::readFile()
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) {
        m_ui->EdtSource->setPlainText(QString());
        m_ui->LblProblems->setText(QStringLiteral("无法读取报表文件：%1").arg(m_file));
        return false;
    }
    // Read as UTF-8, the encoding save() writes.
    m_ui->EdtSource->setPlainText(QString::fromUtf8(file.readAll()));
    m_ui->EdtSource->document()->setModified(false);
    return true;
}

void ReportDesigner::listInsertables()
{
    for (const QString &name : m_data.datasetNames()) {
        QTreeWidgetItem *fields = group(m_ui->TreeFields, name);
        for (const QString &field : m_data.fieldsOf(name)) {
            const QString title = titleOf(m_data, name, field);
            // A field whose title is just its name is shown once, the others as title and name.
            // The inserted text names the dataset too, so it does not depend on the band it lands
            // in.
            QTreeWidgetItem *item =
                addInsertable(fields, title == field ? field : QStringLiteral("%1（%2）").arg(title, field),
                              QStringLiteral("{{%1.%2}}").arg(name, field));
            item->setData(0, DatasetRole, name);
            item->setData(0, FieldRole, field);
        }
        // group() has expanded the item; this leaves only the first dataset open.
        fields->setExpanded(name == m_data.datasetNames().value(0));
    }
    QTreeWidgetItem *values = group(m_ui->TreeFields, QStringLiteral("命名值"));
    for (const QString &name : m_data.valueNames())
        addInsertable(values, name, QStringLiteral("{{value:%1}}").arg(name));
    QTreeWidgetItem *page = group(m_ui->TreeFields, QStringLiteral("页码与合计"));
    addInsertable(page, QStringLiteral("页码"), QStringLiteral("{{page}}"));
    addInsertable(page, QStringLiteral("总页数"), QStringLiteral("{{pages}}"));
    addInsertable(page, QStringLiteral("今天"), QStringLiteral("{{today}}"));
    addInsertable(page, QStringLiteral("记录数"), QStringLiteral("{{count}}"));
    // This entry and the next insert the word 字段 literally, as the place for a field's name.
    addInsertable(page, QStringLiteral("金额合计"), QStringLiteral("{{sum:字段}}"));
    addInsertable(page, QStringLiteral("大写金额"), QStringLiteral("{{字段|capital}}"));
}

void ReportDesigner::insert(QTreeWidgetItem *item)
{
    const QString text = item->data(0, InsertRole).toString();
    if (text.isEmpty())
        return;
    // Replaces a selection if there is one and triggers textChanged, so the preview follows after
    // the pause.
    m_ui->EdtSource->insertPlainText(text);
    m_ui->EdtSource->setFocus();
}

void ReportDesigner::addColumn()
{
    const QTreeWidgetItem *item = m_ui->TreeFields->currentItem();
    const QString dataset = item ? item->data(0, DatasetRole).toString() : QString();
    if (dataset.isEmpty()) {
        Msg::information(this, QStringLiteral("请先在左边的列表内选择一个字段！"), QStringLiteral("提醒"));
        return;
    }
    const QString field = item->data(0, FieldRole).toString();
    // Starts from the text in the editor, so changes not yet saved are kept.
    const auto edited =
        layoutedit::addColumn(m_ui->EdtSource->toPlainText(), dataset, field, titleOf(m_data, dataset, field));
    if (!edited) {
        Msg::information(this, QStringLiteral("这个报表没有 %1 的数据行区段，不能添加列。").arg(dataset));
        return;
    }
    replaceSource(*edited);
    // No column has index -1, so chooseColumn() runs on to the dataset's last one, which is the
    // column just added.
    chooseColumn(dataset, -1);
}

void ReportDesigner::replaceSource(const QString &text)
{
    // Replacing through a cursor keeps the undo history, which setPlainText() would clear: the
    // user can undo a column change, and the document counts as modified.
    QTextCursor all(m_ui->EdtSource->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    // Rebuilds the column list at once, so callers can choose a column in it right after this
    // returns.
    refreshNow();
}

void ReportDesigner::listColumns()
{
    const QListWidgetItem *current = m_ui->ListColumns->currentItem();
    // Dataset and index are copied now because clear() below deletes the current item.
    const QString dataset = current ? current->data(DatasetRole).toString() : QString();
    const int index = current ? current->data(ColumnRole).toInt() : -1;
    const QList<layoutedit::Column> columns = layoutedit::columns(m_ui->EdtSource->toPlainText());
    // With an empty list the test is never called, so front() is reached only when there is a
    // column.
    const bool severalLists = std::any_of(columns.begin(), columns.end(),
                                          [&](const auto &c) { return c.dataset != columns.front().dataset; });
    m_ui->ListColumns->clear();
    for (const layoutedit::Column &c : columns) {
        auto *item = new QListWidgetItem(severalLists ? QStringLiteral("%1 — %2").arg(c.title, c.dataset) : c.title,
                                         m_ui->ListColumns);
        item->setData(DatasetRole, c.dataset);
        item->setData(ColumnRole, c.index);
    }
    chooseColumn(dataset, index);
}

// Falls back to the dataset's last column when the index is gone: after column 2 of three is
// removed, asking for 2 selects column 1. When the dataset has no columns, the selection is left
// alone.
void ReportDesigner::chooseColumn(const QString &dataset, int index)
{
    QListWidgetItem *last = nullptr;
    for (int row = 0; row < m_ui->ListColumns->count(); ++row) {
        QListWidgetItem *item = m_ui->ListColumns->item(row);
        if (item->data(DatasetRole).toString() != dataset)
            continue;
        last = item;
        if (item->data(ColumnRole).toInt() == index)
            break;
    }
    if (last)
        m_ui->ListColumns->setCurrentItem(last);
}

void ReportDesigner::moveColumn(int step)
{
    const QListWidgetItem *item = m_ui->ListColumns->currentItem();
    if (!item)
        return;
    // Copied out of the item, which is deleted when replaceSource() rebuilds the list.
    const QString dataset = item->data(DatasetRole).toString();
    const int index = item->data(ColumnRole).toInt();
    // `step` is -1 or 1; the range check is left to layoutedit, which gives nothing for a place
    // outside the list.
    const auto edited = layoutedit::moveColumn(m_ui->EdtSource->toPlainText(), dataset, index, index + step);
    if (!edited)
        return;  // already at that end
    replaceSource(*edited);
    chooseColumn(dataset, index + step);
}

void ReportDesigner::removeColumn()
{
    const QListWidgetItem *item = m_ui->ListColumns->currentItem();
    if (!item)
        return;
    const QString dataset = item->data(DatasetRole).toString();
    const int index = item->data(ColumnRole).toInt();
    // Worked out before asking, so the question appears only for a column that can be removed. The
    // editor's text changes only after a yes.
    const auto edited = layoutedit::removeColumn(m_ui->EdtSource->toPlainText(), dataset, index);
    if (!edited) {
        Msg::information(this, QStringLiteral("列表至少要留一列。"));
        return;
    }
    if (!Msg::question(this, QStringLiteral("删除列“%1”吗？").arg(item->text())))
        return;
    replaceSource(*edited);
    // Selects the column that has moved into the free place, or the last one when the right end
    // was removed.
    chooseColumn(dataset, index);
}

void ReportDesigner::refreshNow()
{
    // A run still waiting would only repeat this one.
    m_pause.stop();
    // Done before parsing, so the column list follows the text even while the layout has errors.
    listColumns();
    try {
        // m_document is assigned only after parsing and building have succeeded. When parsing
        // throws, it keeps the former document, and the page buttons go on working with that.
        m_document = std::make_unique<ReportDocument>(
            ReportLayout::parse(m_ui->EdtSource->toPlainText(), QFileInfo(m_file).fileName()), m_data);
        const QStringList problems = m_document->problems();
        m_ui->LblProblems->setText(problems.isEmpty() ? QStringLiteral("版式无误") : problems.join(u'\n'));
    } catch (const ReportError &e) {
        m_ui->LblProblems->setText(e.text());  // the last good preview stays
        return;
    }
    // Stays on the current page unless the document became shorter: at index 4 with three pages
    // left, it goes to index 2.
    showPage(qMin(m_page, m_document->pageCount() - 1));
}

int ReportDesigner::previewPageCount() const
{
    // 0 until a layout has been parsed successfully for the first time.
    return m_document ? m_document->pageCount() : 0;
}

void ReportDesigner::showPage(int index)
{
    // Callers may pass any index: the buttons and resizeEvent() rely on this check, also while
    // there is no document.
    if (!m_document || index < 0 || index >= m_document->pageCount())
        return;
    m_page = index;
    // In points, so width / paperWidth below is pixels per point: paper 595 points wide in a
    // viewport of 615 pixels gives a scale of 1.
    const qreal paperWidth = m_document->pageLayout().fullRect(QPageLayout::Point).width();
    // Leaves a margin of 20 pixels, and never goes below 200, which also covers an area that has
    // no real size yet.
    const qreal width = qMax(200, m_ui->PreviewArea->viewport()->width() - 20);
    const QImage page = reportoutput::renderPage(*m_document, index, width / paperWidth, devicePixelRatioF());
    m_ui->PreviewPage->setPixmap(QPixmap::fromImage(page));
    m_ui->LblPage->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(m_document->pageCount()));
    m_ui->BtnPrior->setEnabled(index > 0);
    m_ui->BtnNext->setEnabled(index + 1 < m_document->pageCount());
}

bool ReportDesigner::isModified() const
{
    return m_ui->EdtSource->document()->isModified();
}

bool ReportDesigner::save()
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves the old layout file intact.
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_ui->EdtSource->toPlainText().toUtf8()) < 0 || !file.commit()) {
        Msg::error(this, QStringLiteral("无法保存报表文件：%1").arg(m_file));
        return false;
    }
    // Cleared only after the commit; after a failed save the text still counts as modified.
    m_ui->EdtSource->document()->setModified(false);
    Msg::information(this, QStringLiteral("报表保存成功！"));
    return true;
}

void ReportDesigner::revert()
{
    // Asks only when there are changes to lose; a no leaves the text untouched.
    if (isModified() && !Msg::question(this, QStringLiteral("放弃修改，重新读取报表文件吗？")))
        return;
    readFile();
    refreshNow();
}

// Esc, the close button of the window and BtnClose all come here.
void ReportDesigner::reject()
{
    // The order of the tests matters: save() runs only after a yes, and only its failure keeps the
    // dialog open. A no closes it and drops the changes.
    if (isModified() && Msg::question(this, QStringLiteral("报表已修改，是否保存？")) && !save())
        return;
    QDialog::reject();
}

// The page is rendered again for the new width rather than stretched. The delayed call is tied to
// the dialog, so it is dropped if the dialog is destroyed first.
void ReportDesigner::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // the preview area takes its new width once the layout has run
    QTimer::singleShot(0, this, [this] { showPage(m_page); });
}
