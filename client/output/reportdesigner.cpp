#include "client/output/reportdesigner.h"

#include "client/output/columnstrip.h"
#include "client/output/reportdata.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/output/reportoutput.h"
#include "common/db/dataset.h"
#include "common/widgets/msg.h"
#include "ui_reportdesigner.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTreeWidgetItem>

#include <algorithm>
#include <functional>

namespace {

// What the field list inserts: the text goes in at the cursor; a field also names its dataset.
constexpr int InsertRole = Qt::UserRole;
constexpr int DatasetRole = Qt::UserRole + 1;
constexpr int FieldRole = Qt::UserRole + 2;

const QKeySequence UndoKey(Qt::CTRL | Qt::Key_Z);
const QKeySequence RedoKeys[] = {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};

QTreeWidgetItem *group(QTreeWidget *tree, const QString &title)
{
    auto *item = new QTreeWidgetItem(tree, {title});
    item->setExpanded(true);
    return item;
}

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
    const int index = ds ? ds->fieldIndex(field) : -1;
    return index < 0 ? field : ds->headerData(index, Qt::Horizontal).toString();
}

// "收付款记录（RMDBDataSet2）": what a clerk calls it, and what the markup does.
QString labelOf(const QString &title, const QString &name)
{
    return title.compare(name, Qt::CaseInsensitive) == 0 ? name : QStringLiteral("%1（%2）").arg(title, name);
}

bool matches(const QKeyEvent *key, const QKeySequence &keys)
{
    return QKeySequence(key->keyCombination()) == keys;
}

// What the user typed over a fixed text goes to `retype` instead of into the list, which shows
// the layout's texts again once the layout has changed.
class RetypeDelegate : public QStyledItemDelegate
{
public:
    RetypeDelegate(std::function<void(int row, const QString &text)> retype, QObject *parent)
        : QStyledItemDelegate(parent), m_retype(std::move(retype))
    {}

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        m_retype(index.row(), editor->metaObject()->userProperty().read(editor).toString());
    }

private:
    std::function<void(int row, const QString &text)> m_retype;
};

}  // namespace

void ReportDesigner::edit(QWidget *parent, const QString &file, const ReportData &data)
{
    ReportDesigner designer(file, data, parent);
    designer.exec();
}

ReportDesigner::ReportDesigner(const QString &file, const ReportData &data, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportDesigner>()), m_file(file), m_data(data)
{
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(file).fileName()));
    // Enter belongs to the lists and the editors in place, never to a button of the window
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    m_ui->EdtSource->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // the texts and the preview get the room, a landscape page needs it to be read
    m_ui->Splitter1->setSizes({230, 430, 580});
    m_ui->Splitter1->setStretchFactor(1, 1);
    m_ui->Splitter1->setStretchFactor(2, 1);
    m_pause.setSingleShot(true);
    m_pause.setInterval(400);
    connect(&m_pause, &QTimer::timeout, this, &ReportDesigner::refreshNow);
    connect(m_ui->EdtSource, &QPlainTextEdit::textChanged, &m_pause, qOverload<>(&QTimer::start));
    connectFieldList();
    connectTexts();
    connectColumnControls();
    connectUndo();
    connect(m_ui->BtnSave, &QPushButton::clicked, this, &ReportDesigner::save);
    connect(m_ui->BtnRevert, &QPushButton::clicked, this, &ReportDesigner::revert);
    connect(m_ui->BtnClose, &QPushButton::clicked, this, &ReportDesigner::reject);
    connect(m_ui->BtnPrior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_ui->BtnNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    readFile();
    refreshNow();
    listInsertables();
    if (m_columns.isEmpty())
        m_ui->TreeTexts->setFocus();
    else
        m_ui->ListColumns->setFocus();
}

void ReportDesigner::connectFieldList()
{
    QTreeWidget *fields = m_ui->TreeFields;
    connect(fields, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::useInsertable);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), fields, nullptr, nullptr, Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, this, [this, fields] { useInsertable(fields->currentItem()); });
    }
    connect(m_ui->BtnAddColumn, &QPushButton::clicked, this, [this, fields] { addColumn(fields->currentItem()); });
    connect(m_ui->BtnInsert, &QPushButton::clicked, this, [this, fields] { insertIntoSource(fields->currentItem()); });
}

// A fixed text is retyped in place, with F2 or a double-click: only its text, not its place.
void ReportDesigner::connectTexts()
{
    QTreeWidget *texts = m_ui->TreeTexts;
    texts->setColumnWidth(0, 200);
    texts->setItemDelegateForColumn(
        0, new RetypeDelegate([this](int row, const QString &text) { retypeText(row, text); }, this));
    const auto retype = [texts](QTreeWidgetItem *item) {
        if (item)
            texts->editItem(item, 0);
    };
    connect(texts, &QTreeWidget::itemDoubleClicked, this, retype);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), texts, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, [texts, retype] { retype(texts->currentItem()); });
}

void ReportDesigner::connectColumnControls()
{
    ColumnStrip *strip = m_ui->ListColumns;
    connect(m_ui->CmbList, &QComboBox::currentIndexChanged, this, [this] { showColumns(0); });
    connect(strip, &ColumnStrip::moveRequested, this, &ReportDesigner::moveColumn);
    connect(strip, &ColumnStrip::resizeRequested, this, &ReportDesigner::resizeColumn);
    connect(strip, &ColumnStrip::retitleRequested, this, &ReportDesigner::retitleColumn);
    connect(strip, &ColumnStrip::removeRequested, this, &ReportDesigner::removeColumn);
    // the buttons do what the strip's keys do, to its chosen column
    const auto button = [this, strip](QPushButton *b, const QKeySequence &keys, const std::function<void(int)> &act) {
        b->setToolTip(keys.toString(QKeySequence::NativeText));
        connect(b, &QPushButton::clicked, this, [strip, act] {
            if (strip->current() >= 0)
                act(strip->current());
            strip->setFocus();
        });
    };
    button(m_ui->BtnColumnLeft, QKeySequence(Qt::CTRL | Qt::Key_Left), [this](int i) { moveColumn(i, i - 1); });
    button(m_ui->BtnColumnRight, QKeySequence(Qt::CTRL | Qt::Key_Right), [this](int i) { moveColumn(i, i + 1); });
    button(m_ui->BtnColumnNarrower, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left),
           [this, strip](int i) { resizeColumn(i, strip->percent(i) - 1); });
    button(m_ui->BtnColumnWider, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right),
           [this, strip](int i) { resizeColumn(i, strip->percent(i) + 1); });
    button(m_ui->BtnRetitleColumn, QKeySequence(Qt::Key_F2), [strip](int) { strip->editTitle(); });
    button(m_ui->BtnRemoveColumn, QKeySequence::Delete, [this](int i) { removeColumn(i); });
}

// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z anywhere in the window; in the markup as well, where the editor
// would otherwise undo without laying the preview out again at once.
void ReportDesigner::connectUndo()
{
    connect(m_ui->BtnUndo, &QPushButton::clicked, this, &ReportDesigner::undo);
    connect(m_ui->BtnRedo, &QPushButton::clicked, this, &ReportDesigner::redo);
    connect(m_ui->EdtSource, &QPlainTextEdit::undoAvailable, m_ui->BtnUndo, &QWidget::setEnabled);
    connect(m_ui->EdtSource, &QPlainTextEdit::redoAvailable, m_ui->BtnRedo, &QWidget::setEnabled);
    m_ui->BtnUndo->setToolTip(UndoKey.toString(QKeySequence::NativeText));
    m_ui->BtnRedo->setToolTip(QStringLiteral("%1 / %2").arg(RedoKeys[0].toString(QKeySequence::NativeText),
                                                            RedoKeys[1].toString(QKeySequence::NativeText)));
    connect(new QShortcut(UndoKey, this), &QShortcut::activated, this, &ReportDesigner::undo);
    for (const QKeySequence &keys : RedoKeys)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &ReportDesigner::redo);
    m_ui->EdtSource->installEventFilter(this);
}

bool ReportDesigner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->EdtSource && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (matches(key, UndoKey)) {
            undo();
            return true;
        }
        if (std::any_of(std::begin(RedoKeys), std::end(RedoKeys), [key](const auto &k) { return matches(key, k); })) {
            redo();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReportDesigner::undo()
{
    m_ui->EdtSource->undo();
    refreshNow();
}

void ReportDesigner::redo()
{
    m_ui->EdtSource->redo();
    refreshNow();
}

// An edit in place still open ends when the dialog hides, after this part of the window is gone:
// it changes nothing then.
ReportDesigner::~ReportDesigner()
{
    m_ui->TreeTexts->setItemDelegateForColumn(0, nullptr);
    m_ui->ListColumns->disconnect(this);
}

bool ReportDesigner::readFile()
{
    QFile file(m_file);
    const bool read = file.open(QIODevice::ReadOnly);
    m_ui->EdtSource->setPlainText(read ? QString::fromUtf8(file.readAll()) : QString());
    m_ui->EdtSource->document()->setModified(false);
    m_ui->BtnUndo->setEnabled(false);  // a new history
    m_ui->BtnRedo->setEnabled(false);
    if (!read)
        m_ui->LblProblems->setText(QStringLiteral("无法读取报表文件：%1").arg(m_file));
    return read;
}

void ReportDesigner::listInsertables()
{
    const QString first = m_data.datasetNames().value(0);
    for (const QString &name : m_data.datasetNames()) {
        QTreeWidgetItem *fields = group(m_ui->TreeFields, labelOf(m_data.datasetTitle(name), name));
        for (const QString &field : m_data.fieldsOf(name)) {
            QTreeWidgetItem *item = addInsertable(fields, labelOf(titleOf(m_data, name, field), field),
                                                  QStringLiteral("{{%1.%2}}").arg(name, field));
            item->setData(0, DatasetRole, name);
            item->setData(0, FieldRole, field);
        }
        // the fields at hand: the report's own and those of its lists
        const bool listed = std::any_of(m_columns.begin(), m_columns.end(), [&](const layoutedit::Column &c) {
            return c.dataset.compare(name, Qt::CaseInsensitive) == 0;
        });
        fields->setExpanded(name == first || listed);
    }
    QTreeWidgetItem *values = group(m_ui->TreeFields, QStringLiteral("命名值"));
    for (const QString &name : m_data.valueNames())
        addInsertable(values, name, QStringLiteral("{{value:%1}}").arg(name));
    QTreeWidgetItem *page = group(m_ui->TreeFields, QStringLiteral("页码与合计"));
    addInsertable(page, QStringLiteral("页码"), QStringLiteral("{{page}}"));
    addInsertable(page, QStringLiteral("总页数"), QStringLiteral("{{pages}}"));
    addInsertable(page, QStringLiteral("今天"), QStringLiteral("{{today}}"));
    addInsertable(page, QStringLiteral("记录数"), QStringLiteral("{{count}}"));
    addInsertable(page, QStringLiteral("金额合计"), QStringLiteral("{{sum:字段}}"));
    addInsertable(page, QStringLiteral("大写金额"), QStringLiteral("{{字段|capital}}"));
}

void ReportDesigner::useInsertable(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString dataset = item->data(0, DatasetRole).toString();
    const bool hasList = std::any_of(m_columns.begin(), m_columns.end(), [&](const layoutedit::Column &c) {
        return c.dataset.compare(dataset, Qt::CaseInsensitive) == 0;
    });
    if (!dataset.isEmpty() && hasList)
        addColumn(item);
    else
        insertIntoSource(item);
}

void ReportDesigner::insertIntoSource(const QTreeWidgetItem *item)
{
    const QString text = item ? item->data(0, InsertRole).toString() : QString();
    if (text.isEmpty())
        return;
    QTextCursor cursor = m_ui->EdtSource->textCursor();
    cursor.beginEditBlock();  // one step, not merged with the typing before it
    cursor.insertText(text);
    cursor.endEditBlock();
    m_ui->EdtSource->setTextCursor(cursor);
    m_ui->TabsEdit->setCurrentWidget(m_ui->TabSource);
    m_ui->EdtSource->setFocus();
    refreshNow();
}

void ReportDesigner::addColumn(const QTreeWidgetItem *item)
{
    const QString dataset = item ? item->data(0, DatasetRole).toString() : QString();
    if (dataset.isEmpty()) {
        Msg::information(this, QStringLiteral("请先在左边的列表内选择一个字段！"), QStringLiteral("提醒"));
        return;
    }
    const QString field = item->data(0, FieldRole).toString();
    const auto edited =
        layoutedit::addColumn(m_ui->EdtSource->toPlainText(), dataset, field, titleOf(m_data, dataset, field));
    if (!edited) {
        Msg::information(this, QStringLiteral("这个报表没有 %1 的数据行区段，不能添加列。").arg(dataset));
        return;
    }
    replaceSource(*edited);
    chooseList(dataset);
    m_ui->ListColumns->setCurrent(m_ui->ListColumns->count() - 1);
}

void ReportDesigner::replaceSource(const QString &text)
{
    const layoutedit::Difference change = layoutedit::difference(m_ui->EdtSource->toPlainText(), text);
    if (change.removed == 0 && change.inserted.isEmpty())
        return;
    QTextCursor cursor(m_ui->EdtSource->document());
    cursor.setPosition(int(change.start));
    cursor.setPosition(int(change.start + change.removed), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();  // one step for Ctrl+Z
    cursor.insertText(change.inserted);
    cursor.endEditBlock();
    refreshNow();
}

QString ReportDesigner::chosenList() const
{
    return m_ui->CmbList->currentData().toString();
}

void ReportDesigner::chooseList(const QString &dataset)
{
    const int index = m_ui->CmbList->findData(dataset, Qt::UserRole, Qt::MatchFixedString);
    if (index >= 0)
        m_ui->CmbList->setCurrentIndex(index);
}

void ReportDesigner::listColumns()
{
    const QString chosen = chosenList();
    m_columns = layoutedit::columns(m_ui->EdtSource->toPlainText());
    {
        const QSignalBlocker quiet(m_ui->CmbList);
        m_ui->CmbList->clear();
        for (const layoutedit::Column &c : std::as_const(m_columns))
            if (m_ui->CmbList->findData(c.dataset, Qt::UserRole, Qt::MatchFixedString) < 0)
                m_ui->CmbList->addItem(m_data.datasetTitle(c.dataset), c.dataset);
        m_ui->CmbList->setCurrentIndex(
            std::max(0, m_ui->CmbList->findData(chosen, Qt::UserRole, Qt::MatchFixedString)));
    }
    // a layout without lists has no strip; showing one that never was hidden would lay out a
    // window not yet shown
    if (m_ui->GroupColumns->isVisibleTo(this) == m_columns.isEmpty())
        m_ui->GroupColumns->setVisible(!m_columns.isEmpty());
    m_ui->BtnAddColumn->setEnabled(!m_columns.isEmpty());
    showColumns(m_ui->CmbList->currentData().toString() == chosen ? m_ui->ListColumns->current() : 0);
}

void ReportDesigner::showColumns(int current)
{
    const QString dataset = chosenList();
    QList<ColumnStrip::Column> shown;
    for (const layoutedit::Column &c : std::as_const(m_columns))
        if (c.dataset == dataset)
            shown.push_back({c.title, c.width});
    m_ui->ListColumns->setColumns(shown, current);
}

void ReportDesigner::applyColumnEdit(const std::optional<QString> &edited, int current)
{
    if (!edited)
        return;  // already at that end, or as narrow as a column gets
    replaceSource(*edited);
    m_ui->ListColumns->setCurrent(current);
}

void ReportDesigner::moveColumn(int index, int to)
{
    applyColumnEdit(layoutedit::moveColumn(m_ui->EdtSource->toPlainText(), chosenList(), index, to), to);
}

void ReportDesigner::resizeColumn(int index, double percent)
{
    applyColumnEdit(layoutedit::resizeColumn(m_ui->EdtSource->toPlainText(), chosenList(), index, percent), index);
}

void ReportDesigner::retitleColumn(int index, const QString &title)
{
    const auto edited = layoutedit::retitleColumn(m_ui->EdtSource->toPlainText(), chosenList(), index, title);
    if (!edited) {
        Msg::information(this, QStringLiteral("这个列表没有列标题区段，不能改标题。"));
        return;
    }
    applyColumnEdit(edited, index);
}

void ReportDesigner::removeColumn(int index)
{
    const auto edited = layoutedit::removeColumn(m_ui->EdtSource->toPlainText(), chosenList(), index);
    if (!edited) {
        Msg::information(this, QStringLiteral("列表至少要留一列。"));
        return;
    }
    if (!Msg::question(this, QStringLiteral("删除列“%1”吗？").arg(m_ui->ListColumns->title(index))))
        return;
    applyColumnEdit(edited, index);
}

QString ReportDesigner::placeOf(const layoutedit::Literal &literal) const
{
    static const QHash<QString, QString> kinds = {{QStringLiteral("title"), QStringLiteral("标题")},
                                                  {QStringLiteral("pageheader"), QStringLiteral("页眉")},
                                                  {QStringLiteral("header"), QStringLiteral("列标题")},
                                                  {QStringLiteral("rows"), QStringLiteral("数据行")},
                                                  {QStringLiteral("empty"), QStringLiteral("没有数据时")},
                                                  {QStringLiteral("summary"), QStringLiteral("合计")},
                                                  {QStringLiteral("text"), QStringLiteral("正文")},
                                                  {QStringLiteral("pagefooter"), QStringLiteral("页脚")}};
    const QString kind = kinds.value(literal.kind, literal.kind);
    static const QStringList ofADataset = {QStringLiteral("header"), QStringLiteral("rows"), QStringLiteral("empty"),
                                           QStringLiteral("summary")};
    return ofADataset.contains(literal.kind)
        ? QStringLiteral("%1（%2）").arg(kind, m_data.datasetTitle(literal.dataset))
        : kind;
}

void ReportDesigner::listTexts()
{
    QTreeWidget *tree = m_ui->TreeTexts;
    const int row = tree->currentIndex().row();
    const int scrolled = tree->verticalScrollBar()->value();
    m_literals = layoutedit::literals(m_ui->EdtSource->toPlainText());
    tree->clear();
    for (const layoutedit::Literal &literal : std::as_const(m_literals)) {
        // a piece between fields says where it stands: "页，共" of "第 {{page}} 页，共 {{pages}} 页"
        const QString place = literal.context == literal.text
            ? placeOf(literal)
            : QStringLiteral("%1：%2").arg(placeOf(literal), literal.context);
        auto *item = new QTreeWidgetItem(tree, {literal.text, place});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setToolTip(0, literal.context);
        item->setToolTip(1, place);
    }
    tree->setCurrentItem(tree->topLevelItem(std::min(row, tree->topLevelItemCount() - 1)));
    tree->verticalScrollBar()->setValue(scrolled);
}

void ReportDesigner::retypeText(int row, const QString &text)
{
    if (row < 0 || row >= m_literals.size() || text == m_literals[row].text)
        return;
    // the list is filled again: the focus stays in it rather than going where the editor's goes
    if (m_ui->TreeTexts->isAncestorOf(QApplication::focusWidget()))
        m_ui->TreeTexts->setFocus();
    const auto edited = layoutedit::replaceLiteral(m_ui->EdtSource->toPlainText(), m_literals[row], text);
    if (edited)
        replaceSource(*edited);
    else
        refreshNow();  // the markup changed meanwhile: the list shows what it has now
}

void ReportDesigner::refreshNow()
{
    m_pause.stop();
    listColumns();
    listTexts();
    try {
        m_document = std::make_unique<ReportDocument>(
            ReportLayout::parse(m_ui->EdtSource->toPlainText(), QFileInfo(m_file).fileName()), m_data);
        const QStringList problems = m_document->problems();
        m_ui->LblProblems->setText(problems.isEmpty() ? QStringLiteral("版式无误") : problems.join(u'\n'));
    } catch (const ReportError &e) {
        m_ui->LblProblems->setText(e.text());  // the last good preview stays
        return;
    }
    showPage(qMin(m_page, m_document->pageCount() - 1));
}

int ReportDesigner::previewPageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void ReportDesigner::showPage(int index)
{
    if (!m_document || index < 0 || index >= m_document->pageCount())
        return;
    m_page = index;
    const qreal paperWidth = m_document->pageLayout().fullRect(QPageLayout::Point).width();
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
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_ui->EdtSource->toPlainText().toUtf8()) < 0 || !file.commit()) {
        Msg::error(this, QStringLiteral("无法保存报表文件：%1").arg(m_file));
        return false;
    }
    m_ui->EdtSource->document()->setModified(false);
    Msg::information(this, QStringLiteral("报表保存成功！"));
    return true;
}

void ReportDesigner::revert()
{
    if (isModified() && !Msg::question(this, QStringLiteral("放弃修改，重新读取报表文件吗？")))
        return;
    readFile();
    refreshNow();
}

// Esc, the close button of the window and BtnClose all come here.
void ReportDesigner::reject()
{
    if (isModified() && Msg::question(this, QStringLiteral("报表已修改，是否保存？")) && !save())
        return;
    QDialog::reject();
}

void ReportDesigner::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // the preview area takes its new width once the layout has run
    QTimer::singleShot(0, this, [this] { showPage(m_page); });
}
