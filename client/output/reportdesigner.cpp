/*
 * Lets the user edit a report layout and the shared files it includes beside a live preview. Each
 * file is a part with its own text document, and that document is what counts: the column strip
 * and the list of texts are refilled from it, and their edits pass through layoutedit and
 * replaceSource() back into it. refreshNow() then parses the parts and lays the report out again,
 * at once or after a pause in typing. m_history notes the part of each undo step, so undo works
 * across parts. Files are written only by save().
 */
#include "client/output/reportdesigner.h"

#include "client/output/columnstrip.h"
#include "client/output/reportdata.h"
#include "client/output/reportdocument.h"
#include "client/output/reportlayout.h"
#include "client/output/reportoutput.h"
#include "common/db/dataset.h"
#include "common/widgets/msg.h"
#include "ui_reportdesigner.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaProperty>
#include <QPixmap>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidgetItem>

#include <algorithm>
#include <functional>

namespace {

// What the field list inserts: the text goes in at the cursor; a field also names its dataset.
constexpr int InsertRole = Qt::UserRole;
constexpr int DatasetRole = Qt::UserRole + 1;
constexpr int FieldRole = Qt::UserRole + 2;
// The list choice: the dataset of a list, and the part it is in.
constexpr int ListDatasetRole = Qt::UserRole;
constexpr int ListPartRole = Qt::UserRole + 1;
constexpr int ListTitleRole = Qt::UserRole + 2;
constexpr int ListPlaceRole = Qt::UserRole + 3;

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
    // A title that differs from the name only in case adds nothing, so the name then stands alone.
    return title.compare(name, Qt::CaseInsensitive) == 0 ? name : QStringLiteral("%1（%2）").arg(title, name);
}

bool matches(const QKeyEvent *key, const QKeySequence &keys)
{
    return QKeySequence(key->keyCombination()) == keys;
}

// The platform's own undo keys count too: the editor would act on them by itself if eventFilter()
// let them pass.
bool isUndo(const QKeyEvent *key)
{
    return matches(key, UndoKey) || key->matches(QKeySequence::Undo);
}

bool isRedo(const QKeyEvent *key)
{
    return std::any_of(std::begin(RedoKeys), std::end(RedoKeys), [key](const auto &k) { return matches(key, k); }) ||
        key->matches(QKeySequence::Redo);
}

// What the user typed over a fixed text goes to `retype` instead of into the list, which shows
// the layout's texts again once the layout has changed.
class RetypeDelegate : public QStyledItemDelegate
{
public:
    RetypeDelegate(std::function<void(int row, const QString &text)> retype, QObject *parent)
        : QStyledItemDelegate(parent), m_retype(std::move(retype))
    {}

    // Leaves the model alone and hands on the row with the editor's text, read through the
    // editor's user property. The row is the index into m_literals.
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

ReportDesigner::ReportDesigner(const QString &file, const ReportData &printed, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReportDesigner>()), m_file(file), m_data(printed)
{
    m_ui->setupUi(this);
    // The hint as the form has it; listTexts() replaces it while a part has no texts and puts it
    // back afterwards.
    m_textKeys = m_ui->LblTextKeys->text();
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(QFileInfo(file).fileName()));
    // Enter belongs to the lists and the editors in place, never to a button of the window
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    m_ui->EdtSource->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_ui->ListColumns->setPlaceholderText(QStringLiteral("这一部分没有列表。其他部分的列表可以在“列表”中选择。"));
    // the texts and the preview get the room, a landscape page needs it to be read
    m_ui->Splitter1->setSizes({230, 430, 580});
    m_ui->Splitter1->setStretchFactor(1, 1);
    m_ui->Splitter1->setStretchFactor(2, 1);
    // Each change of the text starts the timer afresh, so the report is laid out once, 400 ms
    // after the last keystroke, not for each one.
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
    connect(m_ui->BtnPrior, &QPushButton::clicked, this, [this] { turnPage(m_page - 1); });
    connect(m_ui->BtnNext, &QPushButton::clicked, this, [this] { turnPage(m_page + 1); });
    // actionTriggered comes from the user's scrolling, not from setValue(), so scrollToSpot() does
    // not clear the spot it scrolls to. Once the user has scrolled, later refreshes no longer pull
    // the view back.
    connect(m_ui->PreviewArea->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_spot.reset(); });
    connect(m_ui->CmbPart, &QComboBox::currentIndexChanged, this, &ReportDesigner::partChosen);
    // The order matters from here on: a part can be chosen only once the parts are read,
    // showWherePrinted() needs the document that refreshNow() makes, and listInsertables() asks
    // listFor(), which needs the columns already listed.
    readParts();
    choosePart(firstPart());
    refreshNow();
    showWherePrinted([this](const ReportBand &band) { return band.file == m_parts[size_t(m_part)].source.include; });
    listInsertables();
    if (m_ui->CmbList->count() == 0)
        m_ui->TreeTexts->setFocus();
    else
        m_ui->ListColumns->setFocus();
}

void ReportDesigner::connectFieldList()
{
    QTreeWidget *fields = m_ui->TreeFields;
    connect(fields, &QTreeWidget::itemDoubleClicked, this, &ReportDesigner::useInsertable);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return and the keypad's Enter are two keys. The shortcut is limited to the tree itself,
        // so Enter elsewhere in the window keeps its own meaning.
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
    // The view does not own its delegate; the dialog is the parent that deletes it.
    texts->setItemDelegateForColumn(
        0, new RetypeDelegate([this](int row, const QString &text) { retypeText(row, text); }, this));
    const auto retype = [texts](QTreeWidgetItem *item) {
        if (item)
            texts->editItem(item, 0);
    };
    // A double-click on the place in the second column edits the text in the first one as well.
    connect(texts, &QTreeWidget::itemDoubleClicked, this, retype);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), texts, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, [texts, retype] { retype(texts->currentItem()); });
}

void ReportDesigner::connectColumnControls()
{
    ColumnStrip *strip = m_ui->ListColumns;
    connect(m_ui->CmbList, &QComboBox::currentIndexChanged, this, &ReportDesigner::listChosen);
    connect(strip, &ColumnStrip::moveRequested, this, &ReportDesigner::moveColumn);
    connect(strip, &ColumnStrip::resizeRequested, this, &ReportDesigner::resizeColumn);
    connect(strip, &ColumnStrip::retitleRequested, this, &ReportDesigner::retitleColumn);
    connect(strip, &ColumnStrip::removeRequested, this, &ReportDesigner::removeColumn);
    // the buttons do what the strip's keys do, to its chosen column
    const auto button = [this, strip](QPushButton *b, const QKeySequence &keys, const std::function<void(int)> &act) {
        b->setToolTip(keys.toString(QKeySequence::NativeText));
        connect(b, &QPushButton::clicked, this, [strip, act] {
            // Without a chosen column the click only returns the focus to the strip, where the
            // arrow keys then work.
            if (strip->current() >= 0)
                act(strip->current());
            strip->setFocus();
        });
    };
    button(m_ui->BtnColumnLeft, QKeySequence(Qt::CTRL | Qt::Key_Left), [this](int i) { moveColumn(i, i - 1); });
    button(m_ui->BtnColumnRight, QKeySequence(Qt::CTRL | Qt::Key_Right), [this](int i) { moveColumn(i, i + 1); });
    // One percentage point a click: a column at 20 goes to 19 here and to 21 with the next button.
    // The neighbour that gives or takes the point is chosen in layoutedit.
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
    m_ui->BtnUndo->setToolTip(UndoKey.toString(QKeySequence::NativeText));
    m_ui->BtnRedo->setToolTip(QStringLiteral("%1 / %2").arg(RedoKeys[0].toString(QKeySequence::NativeText),
                                                            RedoKeys[1].toString(QKeySequence::NativeText)));
    connect(new QShortcut(UndoKey, this), &QShortcut::activated, this, &ReportDesigner::undo);
    for (const QKeySequence &keys : RedoKeys)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &ReportDesigner::redo);
    // A text editor claims the undo keys before shortcuts are tried, so the shortcuts above do not
    // fire while it has the focus; the filter catches the key press instead.
    m_ui->EdtSource->installEventFilter(this);
    connectEditorMenu();
}

// The editor's own menu would undo in its part alone, behind the history's back.
void ReportDesigner::connectEditorMenu()
{
    QPlainTextEdit *editor = m_ui->EdtSource;
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(editor, &QWidget::customContextMenuRequested, this, [this, editor](const QPoint &at) {
        // The caller owns the standard menu; it goes at the end of this handler, and the replaced
        // actions, its children, go with it.
        const std::unique_ptr<QMenu> menu(editor->createStandardContextMenu(at));
        const auto replace = [&](const char *name, bool enabled, void (ReportDesigner::*step)()) {
            QAction *own = menu->findChild<QAction *>(QLatin1String(name));
            if (!own)
                return;
            // The editor's own action is tied to the editor's undo. A new one takes over its text,
            // name and place, and deleting the old one also takes it out of the menu. When no
            // action has the name, the menu stays as it is.
            auto *ours = new QAction(own->text(), menu.get());
            ours->setObjectName(own->objectName());
            ours->setEnabled(enabled);
            connect(ours, &QAction::triggered, this, step);
            menu->insertAction(own, ours);
            delete own;
        };
        replace("edit-undo", m_done > 0, &ReportDesigner::undo);
        replace("edit-redo", m_done < m_history.size(), &ReportDesigner::redo);
        menu->exec(editor->viewport()->mapToGlobal(at));
    });
}

bool ReportDesigner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->EdtSource && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the editor, which would otherwise undo a second time
        // without m_done following.
        if (isUndo(key)) {
            undo();
            return true;
        }
        if (isRedo(key)) {
            redo();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A new step in a part; the steps undone before it cannot be redone any more.
void ReportDesigner::recordStep(int part)
{
    // Entries below m_done are done, those from it on are undone. With three steps of which two
    // are undone, m_done is 1: the history shrinks to one entry, and the new step makes it two.
    m_history.resize(m_done);
    m_history.push_back(part);
    m_done = m_history.size();
    enableSteps();
}

// Each step goes back in the part it was made in, which is shown first.
void ReportDesigner::undo()
{
    if (m_done == 0)
        return;
    // The part has to be shown before the editor undoes, because the editor undoes in the document
    // it holds. m_done then points at the step just undone, which is the next to redo.
    choosePart(m_history[--m_done]);
    m_ui->EdtSource->undo();
    afterStep();
}

void ReportDesigner::redo()
{
    if (m_done == m_history.size())
        return;
    // With a history of parts 0, 2, 1 and m_done at 1, this shows part 2, redoes its step and
    // leaves m_done at 2.
    choosePart(m_history[m_done++]);
    m_ui->EdtSource->redo();
    afterStep();
}

void ReportDesigner::afterStep()
{
    // what is typed next is a step of its own, not merged into one before the step just undone
    m_ui->EdtSource->document()->setModified(false);
    enableSteps();
    refreshNow();
}

void ReportDesigner::enableSteps()
{
    m_ui->BtnUndo->setEnabled(m_done > 0);
    m_ui->BtnRedo->setEnabled(m_done < m_history.size());
}

// An edit in place still open ends when the dialog hides, after this part of the window is gone:
// it changes nothing then.
ReportDesigner::~ReportDesigner()
{
    // These are the two ways an edit could still come back into the dialog: the delegate, which
    // calls retypeText(), and the requests of the column strip.
    m_ui->TreeTexts->setItemDelegateForColumn(0, nullptr);
    m_ui->ListColumns->disconnect(this);
}

void ReportDesigner::readParts()
{
    QList<LayoutPart> read = layoutparts::read(m_file);
    if (read.isEmpty()) {
        // An unreadable layout still gives one part with an empty text, so m_parts is not empty
        // and part 0 is the layout itself; much of the code below relies on both.
        read.push_back({QString(), m_file, QFileInfo(m_file).fileName(), QString()});
        m_ui->LblProblems->setText(QStringLiteral("无法读取报表文件：%1").arg(m_file));
    }
    std::vector<Part> parts;
    // Each document is told its index in the list, which recordStep() later puts into the history.
    // Parts are only appended until the next readParts(), so the index stays right.
    for (const LayoutPart &source : std::as_const(read))
        parts.push_back({source, newDocument(source.text, int(parts.size())), std::nullopt});
    m_ui->EdtSource->setDocument(parts.front().document);  // not one about to go
    for (const Part &old : m_parts)
        delete old.document;
    m_parts = std::move(parts);
    // choosePart() ignores the part already shown; with -1 it also accepts the same number again,
    // now with the new document.
    m_part = -1;        // none shown yet
    m_history.clear();  // a new history
    m_done = 0;
    enableSteps();
    // Clearing and filling the box would otherwise call partChosen() while no part is shown and
    // m_part is no valid index.
    const QSignalBlocker quiet(m_ui->CmbPart);
    m_ui->CmbPart->clear();
    for (const Part &p : m_parts)
        m_ui->CmbPart->addItem(layoutparts::labelOf(p.source));
}

// A part's text as the editor shows it, each change to it a step of the window's history.
QTextDocument *ReportDesigner::newDocument(const QString &text, int part)
{
    auto *document = new QTextDocument(this);
    // QPlainTextEdit works only with a document that has this kind of layout.
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setDefaultFont(m_ui->EdtSource->font());
    document->setPlainText(text);
    // Connected after the text is set, so filling the document is no step. The signal comes for
    // each new undo command but not for typing merged into the last one, which keeps m_history in
    // step with the documents' own undo stacks.
    connect(document, &QTextDocument::undoCommandAdded, this, [this, part] { recordStep(part); });
    return document;
}

// A file the markup includes now that it did not when it was read: a part as well.
void ReportDesigner::addIncludedParts()
{
    // Starts from the names of all parts, so only new ones are read from disk and edits in the
    // others are kept. A part whose include has been deleted from the markup stays in the list,
    // with its changes.
    QSet<QString> known;
    for (const Part &p : m_parts)
        known.insert(p.source.include);
    const size_t parts = m_parts.size();  // those added read their own includes already
    for (size_t part = 0; part < parts; ++part) {
        for (const LayoutPart &found :
             layoutparts::includedBy(textOf(int(part)), QFileInfo(m_file).absolutePath(), known)) {
            // m_parts may move in memory here, which is why the loop goes by index and holds no
            // reference to a part.
            m_parts.push_back({found, newDocument(found.text, int(m_parts.size())), std::nullopt});
            const QSignalBlocker quiet(m_ui->CmbPart);
            m_ui->CmbPart->addItem(layoutparts::labelOf(found));
        }
    }
}

// The part worth showing first: the layout itself when it has a list or a text, else the first
// shared part with a list, else the first with a text. A layout made of includes alone thus opens
// on one of the files it includes.
int ReportDesigner::firstPart() const
{
    const auto hasSomething = [this](int part, bool lists) {
        const QString text = m_parts[size_t(part)].source.text;
        return lists ? !layoutedit::columns(text).isEmpty() : !layoutedit::literals(text).isEmpty();
    };
    if (hasSomething(0, true) || hasSomething(0, false))
        return 0;
    for (const bool lists : {true, false})
        for (int part = 1; part < int(m_parts.size()); ++part)
            if (hasSomething(part, lists))
                return part;
    return 0;
}

void ReportDesigner::choosePart(int part)
{
    if (part < 0 || part >= int(m_parts.size()) || part == m_part)
        return;
    // Set before the lists are filled, since listColumns() and listTexts() go by m_part.
    m_part = part;
    {
        // The box follows the choice here; its signal would call partChosen() and move the preview
        // as well.
        const QSignalBlocker quiet(m_ui->CmbPart);
        m_ui->CmbPart->setCurrentIndex(part);
    }
    const Part &chosen = m_parts[size_t(part)];
    m_ui->EdtSource->setDocument(chosen.document);
    chosen.document->setModified(false);  // typing here is a step of its own
    showPartFile();
    listColumns();
    listTexts();
}

void ReportDesigner::partChosen(int part)
{
    choosePart(part);
    // Taken from m_part, not from the argument: the box gives -1 when it has no choice, and
    // choosePart() passes over that. The include name is empty for the layout itself.
    const QString file = m_parts[size_t(m_part)].source.include;
    showWherePrinted([&file](const ReportBand &band) { return band.file == file; });
}

// A list of another part: that part is the one edited now.
void ReportDesigner::listChosen()
{
    // Read before choosePart(), which refills the list box.
    const ListRef list = chosenList();
    choosePart(list.part);
    showColumns(0);
    // There is no document as long as no version of the layout has been laid out without an error.
    if (list.part < 0 || !m_document)
        return;
    const QString file = m_parts[size_t(list.part)].source.include;
    // A list in a shared file may leave its dataset out; it then prints the report's, so the
    // resolved name is what the bands are compared with.
    const QString dataset = datasetOf(list.part, list.dataset);
    const ReportLayout &layout = m_document->layout();
    showWherePrinted([&](const ReportBand &band) {
        return band.file == file && (band.kind == ReportBand::Header || band.kind == ReportBand::Rows) &&
            layout.datasetOf(band).compare(dataset, Qt::CaseInsensitive) == 0;
    });
}

// Where the part is saved; a shared one says how many other layouts print it too.
void ReportDesigner::showPartFile()
{
    Part &chosen = m_parts[size_t(m_part)];
    const QString file = QStringLiteral("文件：%1").arg(QDir::toNativeSeparators(chosen.source.file));
    if (m_part == 0) {
        m_ui->LblPartFile->setText(file);
        m_ui->LblPartFile->setToolTip(file);
        return;
    }
    // Finding the other layouts means reading every layout in the folder with its includes, so the
    // answer is kept until the parts are read again. othersMayChange() does not rely on it and
    // looks afresh before saving.
    if (!chosen.others)
        chosen.others = layoutparts::otherLayoutsIncluding(chosen.source, m_file);
    const QStringList &others = *chosen.others;
    m_ui->LblPartFile->setText(others.isEmpty()
                                   ? QStringLiteral("%1　（没有其他报表用到它）").arg(file)
                                   : QStringLiteral("%1　（另外 %2 张报表也用到它）").arg(file).arg(others.size()));
    m_ui->LblPartFile->setToolTip(others.isEmpty() ? file
                                                   : QStringLiteral("%1\n也用在：%2").arg(file, others.join(u'、')));
}

QString ReportDesigner::textOf(int part) const
{
    // The text as edited now; source.text in contrast is the one last read or saved.
    return m_parts[size_t(part)].document->toPlainText();
}

bool ReportDesigner::isChanged(int part) const
{
    // Compares the texts themselves, so a part whose changes have all been undone counts as
    // unchanged again.
    return textOf(part) != m_parts[size_t(part)].source.text;
}

void ReportDesigner::listInsertables()
{
    const QString first = m_data.datasetNames().value(0);
    for (const QString &name : m_data.datasetNames()) {
        QTreeWidgetItem *fields = group(m_ui->TreeFields, labelOf(m_data.datasetTitle(name), name));
        for (const QString &field : m_data.fieldsOf(name)) {
            QTreeWidgetItem *item = addInsertable(fields, labelOf(titleOf(m_data, name, field), field),
                                                  QStringLiteral("{{%1.%2}}").arg(name, field));
            // Only fields carry a dataset. By this useInsertable() and addColumn() tell them from
            // named values, page numbers and the group headings.
            item->setData(0, DatasetRole, name);
            item->setData(0, FieldRole, field);
        }
        // the fields at hand: the report's own and those of its lists
        fields->setExpanded(name == first || listFor(name));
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

// A field whose dataset has a list becomes a column of that list; everything else goes into the
// markup at the cursor.
void ReportDesigner::useInsertable(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString dataset = item->data(0, DatasetRole).toString();
    if (!dataset.isEmpty() && listFor(dataset))
        addColumn(item);
    else
        insertIntoSource(item);
}

void ReportDesigner::insertIntoSource(const QTreeWidgetItem *item)
{
    // Group headings hold no text to insert, so they are passed over like a missing item.
    const QString text = item ? item->data(0, InsertRole).toString() : QString();
    if (text.isEmpty())
        return;
    QTextCursor cursor = m_ui->EdtSource->textCursor();
    cursor.beginEditBlock();  // one step, not merged with the typing before it
    cursor.insertText(text);
    cursor.endEditBlock();
    // textCursor() gives a copy; setting it back leaves the editor's cursor behind the inserted
    // text. Selected text has been replaced by it.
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
    // Found before the part changes, because listFor() prefers the list chosen now and then the
    // part shown now.
    const std::optional<ListRef> list = listFor(dataset);
    if (list)
        choosePart(list->part);
    // The part has just been shown, so the editor holds the text to change. The list goes by its
    // dataset as written in the markup, perhaps empty in a shared file, while the title is looked
    // up under the name the data uses.
    const auto edited = list
        ? layoutedit::addColumn(m_ui->EdtSource->toPlainText(), list->dataset, field, titleOf(m_data, dataset, field))
        : std::nullopt;
    if (!edited) {
        Msg::information(this, QStringLiteral("这个报表没有 %1 的数据行区段，不能添加列。").arg(dataset));
        return;
    }
    replaceSource(*edited);
    // The refresh in replaceSource() has filled the list box again and may have kept another list
    // of this part; the new column is the last one of the list chosen here.
    chooseList(*list);
    m_ui->ListColumns->setCurrent(m_ui->ListColumns->count() - 1);
}

void ReportDesigner::replaceSource(const QString &text)
{
    // Only the stretch that differs is replaced: from "abcd" to "abxd" it is one character at
    // position 2, replaced by "x". The cursor and the view keep their place, and the undo step
    // covers just that. Equal texts make no step and no refresh.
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

ReportDesigner::ListRef ReportDesigner::chosenList() const
{
    const QComboBox *lists = m_ui->CmbList;
    // The callers take a negative part number for no chosen list.
    if (lists->currentIndex() < 0)
        return {};
    return {lists->currentData(ListPartRole).toInt(), lists->currentData(ListDatasetRole).toString()};
}

void ReportDesigner::chooseList(const ListRef &list)
{
    for (int i = 0; i < m_ui->CmbList->count(); ++i) {
        // The dataset is compared as written, not resolved: the part and this spelling together
        // identify a list in the box.
        if (m_ui->CmbList->itemData(i, ListPartRole).toInt() == list.part &&
            m_ui->CmbList->itemData(i, ListDatasetRole).toString() == list.dataset) {
            m_ui->CmbList->setCurrentIndex(i);
            return;
        }
    }
}

std::optional<ReportDesigner::ListRef> ReportDesigner::listFor(const QString &dataset) const
{
    // Compares resolved names without regard to case, so a shared list without a dataset of its
    // own is found under the report's dataset.
    const auto isFor = [&](int part, const QString &written) {
        return datasetOf(part, written).compare(dataset, Qt::CaseInsensitive) == 0;
    };
    const ListRef chosen = chosenList();
    if (chosen.part >= 0 && isFor(chosen.part, chosen.dataset))
        return chosen;
    std::optional<ListRef> found;
    for (int part = 0; part < int(m_columns.size()); ++part) {
        for (const layoutedit::Column &c : m_columns[size_t(part)]) {
            // The first match holds until one in the part shown replaces it. With matches in parts
            // 0 and 2 and part 2 shown, 0 is taken first and then gives way to 2; with part 1
            // shown, 0 stays.
            if (isFor(part, c.dataset) && (!found || (part == m_part && found->part != m_part)))
                found = ListRef{part, c.dataset};
        }
    }
    return found;
}

// An included file can leave its dataset to the report that includes it, so an empty name there
// stands for the one the layout names in its text as edited now. The layout's own names are
// returned as they are.
QString ReportDesigner::datasetOf(int part, const QString &dataset) const
{
    return dataset.isEmpty() && part > 0 ? layoutedit::reportDataset(textOf(0)) : dataset;
}

void ReportDesigner::listColumns()
{
    // Remembered before the box is cleared, to find the same list again below.
    const ListRef chosen = chosenList();
    m_columns.clear();
    for (int part = 0; part < int(m_parts.size()); ++part)
        m_columns.push_back(layoutedit::columns(textOf(part)));
    {
        // Clearing and filling would call listChosen() for choices the user did not make, and that
        // could switch the part.
        const QSignalBlocker quiet(m_ui->CmbList);
        m_ui->CmbList->clear();
        int current = -1;
        for (int part = 0; part < int(m_columns.size()); ++part) {
            QStringList listed;
            for (const layoutedit::Column &c : m_columns[size_t(part)]) {
                // Each column names its dataset, so a list of five columns comes by five times but
                // gets one entry.
                if (listed.contains(c.dataset))
                    continue;
                listed << c.dataset;
                addList({part, c.dataset});
                // the one chosen before if it is still there, else the first of the part edited
                const bool before = part == chosen.part && c.dataset == chosen.dataset;
                // The first list of the part is taken provisionally; the one chosen before
                // replaces it when the loop gets there.
                if (part == m_part && (before || current < 0))
                    current = m_ui->CmbList->count() - 1;
            }
        }
        // Stays -1 when the part shown has no list: the lists of other parts can still be chosen,
        // but none is, and the strip shows its placeholder.
        m_ui->CmbList->setCurrentIndex(current);
    }
    const bool any = m_ui->CmbList->count() > 0;
    // a layout without lists has no strip; showing one that never was hidden would lay out a
    // window not yet shown
    if (m_ui->GroupColumns->isVisibleTo(this) != any)
        m_ui->GroupColumns->setVisible(any);
    m_ui->BtnAddColumn->setEnabled(any);
    const ListRef now = chosenList();
    // The same list keeps its chosen column through a refresh; another list starts at its first
    // column.
    showColumns(now.part == chosen.part && now.dataset == chosen.dataset ? m_ui->ListColumns->current() : 0);
}

// A list by its dataset's title, with the part it is in when another list has the same title.
void ReportDesigner::addList(const ListRef &list)
{
    QComboBox *lists = m_ui->CmbList;
    const LayoutPart &part = m_parts[size_t(list.part)].source;
    const QString title = m_data.datasetTitle(datasetOf(list.part, list.dataset));
    const QString place = list.part == 0 ? QStringLiteral("本报表") : QStringLiteral("共用：%1").arg(part.name);
    const QString placed = QStringLiteral("%1（%2）");
    // An earlier list of the same title gets its place added once a second one appears: "A"
    // becomes "A（本报表）" when a shared part brings another "A". The label is built from the stored
    // title and place, so a third list does not add the place twice.
    for (int i = 0; i < lists->count(); ++i)
        if (lists->itemData(i, ListTitleRole).toString() == title)
            lists->setItemText(i, placed.arg(title, lists->itemData(i, ListPlaceRole).toString()));
    // Looked up before the new entry is added, or it would find itself.
    const bool same = lists->findData(title, ListTitleRole) >= 0;
    lists->addItem(same ? placed.arg(title, place) : title);
    const int index = lists->count() - 1;
    lists->setItemData(index, list.dataset, ListDatasetRole);
    lists->setItemData(index, list.part, ListPartRole);
    lists->setItemData(index, title, ListTitleRole);
    lists->setItemData(index, place, ListPlaceRole);
    lists->setItemData(index, layoutparts::labelOf(part), Qt::ToolTipRole);
}

void ReportDesigner::showColumns(int current)
{
    const ListRef list = chosenList();
    QList<ColumnStrip::Column> shown;
    if (list.part >= 0) {
        // The columns of all lists in a part lie in one sequence; only those of the chosen dataset
        // belong in the strip.
        for (const layoutedit::Column &c : m_columns[size_t(list.part)])
            if (c.dataset == list.dataset)
                shown.push_back({c.title, c.width});
    }
    m_ui->ListColumns->setColumns(shown, current);
    for (QPushButton *b : {m_ui->BtnColumnLeft, m_ui->BtnColumnRight, m_ui->BtnColumnNarrower, m_ui->BtnColumnWider,
                           m_ui->BtnRetitleColumn, m_ui->BtnRemoveColumn})
        b->setEnabled(!shown.isEmpty());
}

void ReportDesigner::applyColumnEdit(const std::optional<QString> &edited, int current)
{
    if (!edited)
        return;  // already at that end, or as narrow as a column gets
    replaceSource(*edited);
    // The refresh has filled the strip with the old position still chosen; this follows a moved
    // column to its new place.
    m_ui->ListColumns->setCurrent(current);
}

// The places are not checked here: moving the first column left asks for place -1, layoutedit
// answers with nullopt, and applyColumnEdit() does nothing.
void ReportDesigner::moveColumn(int index, int to)
{
    applyColumnEdit(layoutedit::moveColumn(m_ui->EdtSource->toPlainText(), chosenList().dataset, index, to), to);
}

void ReportDesigner::resizeColumn(int index, double percent)
{
    applyColumnEdit(layoutedit::resizeColumn(m_ui->EdtSource->toPlainText(), chosenList().dataset, index, percent),
                    index);
}

void ReportDesigner::retitleColumn(int index, const QString &title)
{
    const auto edited = layoutedit::retitleColumn(m_ui->EdtSource->toPlainText(), chosenList().dataset, index, title);
    if (!edited) {
        Msg::information(this, QStringLiteral("这个列表没有列标题区段，不能改标题。"));
        return;
    }
    applyColumnEdit(edited, index);
}

void ReportDesigner::removeColumn(int index)
{
    // Tried before the question is asked, so the user is not asked about a removal that cannot be
    // done. The result is only a text until applyColumnEdit() puts it into the document.
    const auto edited = layoutedit::removeColumn(m_ui->EdtSource->toPlainText(), chosenList().dataset, index);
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
    // A kind without an entry is shown as the markup writes it.
    const QString kind = kinds.value(literal.kind, literal.kind);
    // Only bands of these kinds name their dataset in the list; for the others the kind alone says
    // where the text stands.
    static const QStringList ofADataset = {QStringLiteral("header"), QStringLiteral("rows"), QStringLiteral("empty"),
                                           QStringLiteral("summary")};
    return ofADataset.contains(literal.kind)
        ? QStringLiteral("%1（%2）").arg(kind, m_data.datasetTitle(datasetOf(m_part, literal.dataset)))
        : kind;
}

void ReportDesigner::listTexts()
{
    QTreeWidget *tree = m_ui->TreeTexts;
    // Clearing the tree loses the current row and the scroll position, and this runs on each
    // refresh, so both are put back at the end.
    const int row = tree->currentIndex().row();
    const int scrolled = tree->verticalScrollBar()->value();
    // The rows are added in the order of this list, so a row number is also the index retypeText()
    // uses.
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
    // When texts have gone, the last row takes the place of a missing one: row 5 of 4 remaining
    // rows becomes row 3. Without a current row before, -1 finds no item and none is chosen.
    tree->setCurrentItem(tree->topLevelItem(std::min(row, tree->topLevelItemCount() - 1)));
    tree->verticalScrollBar()->setValue(scrolled);
    // a page header of fields alone, say: an empty list would look like a fault
    m_ui->LblTextKeys->setText(
        m_literals.isEmpty()
            ? QStringLiteral("这一部分没有照原样印出的文字，只有填入的数据。要修改它，请到“格式文本”。")
            : m_textKeys);
}

void ReportDesigner::retypeText(int row, const QString &text)
{
    // An editor closed without a change comes here too; it must not make an undo step.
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
    // An edit made by code has just started this timer through textChanged; stopped here, it does
    // not lay the same text out a second time.
    m_pause.stop();
    // New parts come first, so that their lists and texts are found below. Parsing comes last
    // because it can fail, and the lists should show the markup even when it does not parse.
    addIncludedParts();
    listColumns();
    listTexts();
    // the parts as they are being edited, wherever the layout includes them
    const auto edited = [this](const QString &include) -> std::optional<QString> {
        // Starts at 1: part 0 is the text being parsed, not an include.
        for (int part = 1; part < int(m_parts.size()); ++part)
            if (m_parts[size_t(part)].source.include == include)
                return textOf(part);
        return std::nullopt;
    };
    try {
        // The new document is complete before it replaces the old one, so an exception from
        // parsing or laying out leaves m_document untouched.
        m_document = std::make_unique<ReportDocument>(
            ReportLayout::parse(textOf(0), QFileInfo(m_file).fileName(), QFileInfo(m_file).absolutePath(), edited),
            m_data);
        const QStringList problems = m_document->problems();
        m_ui->LblProblems->setText(problems.isEmpty() ? QStringLiteral("版式无误") : problems.join(u'\n'));
    } catch (const ReportError &e) {
        m_ui->LblProblems->setText(e.text());  // the last good preview stays
        return;
    }
    // The report may have become shorter: on the fifth page (index 4) of a report that now has
    // three, this shows index 2.
    showPage(qMin(m_page, m_document->pageCount() - 1));
}

// Turns the preview to the first place where a band that `shows` accepts is printed. Bands of the
// body are looked for page by page; page headers and footers stand on each page, so for them the
// page stays and only the scrolling changes.
void ReportDesigner::showWherePrinted(const std::function<bool(const ReportBand &band)> &shows)
{
    if (!m_document)
        return;
    const std::vector<ReportBand> &bands = m_document->layout().bands();
    const auto onEveryPage = [](const ReportBand &band) {
        return band.kind == ReportBand::PageHeader || band.kind == ReportBand::PageFooter;
    };
    // Without such a band in the body, going through the placements of every page would find
    // nothing, so the loop is skipped.
    const bool inTheBody = std::any_of(bands.begin(), bands.end(),
                                       [&](const ReportBand &band) { return shows(band) && !onEveryPage(band); });
    for (int page = 0; inTheBody && page < m_document->pageCount(); ++page) {
        for (const ReportDocument::Placement &placed : m_document->placements(page)) {
            if (shows(bands[size_t(placed.band)])) {
                // The place is kept in points from the top of the page, independent of the
                // preview's size, and is scrolled to again after a resize or refresh until the
                // user turns the page or scrolls.
                m_spot = PreviewSpot{page, placed.rect.top()};
                showPage(page);
                return;
            }
        }
    }
    const auto edge = std::find_if(bands.begin(), bands.end(),
                                   [&](const ReportBand &band) { return shows(band) && onEveryPage(band); });
    if (edge == bands.end())
        return;
    const qreal bottom = m_document->pageLayout().fullRect(QPageLayout::Point).height();
    // The footer's spot is the bottom edge of the paper; the scroll bar stops at its own end.
    m_spot = PreviewSpot{m_page, edge->kind == ReportBand::PageHeader ? 0 : bottom};
    showPage(m_page);
}

void ReportDesigner::scrollToSpot()
{
    // A spot on another page is kept but not used while this page is shown.
    if (!m_spot || m_spot->page != m_page)
        return;
    constexpr int Above = 24;  // a little of what stands above it
    // the scroll area takes the new page's height first
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Pixels for each point: a page 595 points wide in a preview of 1190 pixels gives 2, so a band
    // at 100 points is scrolled to 200 - 24 = 176. A negative result for the top of the page is
    // held at 0 by the scroll bar.
    const qreal scale = previewWidth() / m_document->pageLayout().fullRect(QPageLayout::Point).width();
    m_ui->PreviewArea->verticalScrollBar()->setValue(int(m_spot->top * scale) - Above);
}

// Turning the page by hand drops the spot, so that coming back to its page does not scroll there
// again. A page that does not exist is ignored by showPage().
void ReportDesigner::turnPage(int index)
{
    m_spot.reset();
    showPage(index);
}

// Leaves 20 pixels beside the page, and keeps at least 200 while the area is very narrow or not
// laid out yet.
qreal ReportDesigner::previewWidth() const
{
    return qMax(200, m_ui->PreviewArea->viewport()->width() - 20);
}

int ReportDesigner::previewPageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

// Ignores an index out of range, so callers may pass the page before the first, the one after the
// last, or -1 for a report without pages.
void ReportDesigner::showPage(int index)
{
    if (!m_document || index < 0 || index >= m_document->pageCount())
        return;
    m_page = index;
    const qreal paperWidth = m_document->pageLayout().fullRect(QPageLayout::Point).width();
    const QImage page = reportoutput::renderPage(*m_document, index, previewWidth() / paperWidth, devicePixelRatioF());
    m_ui->PreviewPage->setPixmap(QPixmap::fromImage(page));
    // Only after the pixmap is set, since the range of the scroll bar depends on its height.
    scrollToSpot();
    m_ui->LblPage->setText(QStringLiteral("%1 / %2").arg(index + 1).arg(m_document->pageCount()));
    m_ui->BtnPrior->setEnabled(index > 0);
    m_ui->BtnNext->setEnabled(index + 1 < m_document->pageCount());
}

QStringList ReportDesigner::previewTexts() const
{
    QStringList texts;
    if (m_document && m_page < m_document->pageCount())
        for (const ReportText &text : m_document->pageTexts(m_page))
            texts << text.text;
    return texts;
}

bool ReportDesigner::isModified() const
{
    for (int part = 0; part < int(m_parts.size()); ++part)
        if (isChanged(part))
            return true;
    return false;
}

// Asks once for each changed shared part that other layouts print. It runs before anything is
// written, so one refusal leaves every file as it was.
bool ReportDesigner::othersMayChange()
{
    for (int part = 1; part < int(m_parts.size()); ++part) {
        const LayoutPart &shared = m_parts[size_t(part)].source;
        if (!isChanged(part))
            continue;
        const QStringList others = layoutparts::otherLayoutsIncluding(shared, m_file);
        if (!others.isEmpty() &&
            !Msg::question(this,
                           QStringLiteral("共用部分“%1”也用在这些报表中：%2，保存后它们一起改变。")
                               .arg(shared.name, others.join(QStringLiteral("、")))))
            return false;
    }
    return true;
}

bool ReportDesigner::savePart(int part)
{
    LayoutPart &source = m_parts[size_t(part)].source;
    const QString text = textOf(part);
    if (!layoutparts::write(source.file, text)) {
        Msg::error(this, QStringLiteral("无法保存报表文件：%1").arg(source.file));
        return false;
    }
    // Only after a successful write: from now on isChanged() compares with what is in the file.
    source.text = text;
    return true;
}

// The layout itself is written each time, as it always was; a shared part only when changed,
// where it was read from, which is where the next print reads it.
bool ReportDesigner::save()
{
    if (!othersMayChange())
        return false;
    // Shared parts go first and the layout last. The first failure stops the saving; parts written
    // before it stay written and count as unchanged, so the next attempt writes only the rest of
    // them.
    for (int part = 1; part < int(m_parts.size()); ++part)
        if (isChanged(part) && !savePart(part))
            return false;
    if (!savePart(0))
        return false;
    Msg::information(this, QStringLiteral("报表保存成功！"));
    return true;
}

void ReportDesigner::revert()
{
    if (isModified() && !Msg::question(this, QStringLiteral("放弃修改，重新读取报表文件吗？")))
        return;
    // Remembered by include name, because the numbers can differ after reading again: parts added
    // during editing may be gone or stand elsewhere. If the name is no longer there, the layout
    // itself is shown.
    const QString shown = m_parts[size_t(m_part)].source.include;
    // Deletes the old documents and with them the history, so a revert cannot be undone.
    readParts();
    int part = 0;
    while (part < int(m_parts.size()) && m_parts[size_t(part)].source.include != shown)
        ++part;
    choosePart(part < int(m_parts.size()) ? part : 0);
    refreshNow();
}

// Esc, the close button of the window and BtnClose all come here.
void ReportDesigner::reject()
{
    // Declining to save closes the window and drops the changes; agreeing closes it only when
    // save() succeeds, so a failed write or a refusal over a shared part keeps the window and its
    // texts open.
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
