/*
 * Shows one code list in a grid, either for maintaining it or for choosing an entry; the
 * CodeListDef supplies table, query and wording, so nothing here is written for one particular
 * list. The dataset m_entries is shared with the entry window, and its current row is what modify,
 * remove and choose act on, with followCurrentRow keeping the highlight on it. pickCode runs the
 * window for a choice and returns a copy of the result. The fillPickList functions load names into
 * a combo box without opening the window.
 */
#include "client/reference/codelistwindow.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/output/dbgridtoexcel.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_codelistwindow.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>

void openCodeList(QWidget *parent, TDM &dm, CodeList list)
{
    guarded(parent, [&] { CodeListWindow(dm, list, CodeListWindow::Purpose::Maintain, parent).exec(); });
}

void fillPickList(QComboBox *combo, Database &db, CodeList list)
{
    const CodeListDef &def = codelists::of(list);
    // Table and column names cannot be bound as parameters, so they are put into the text; both
    // come from the list's definition, not from input.
    fillPickList(
        combo, db,
        QStringLiteral("select %1 from %2 order by id").arg(QLatin1String(def.nameColumn), QLatin1String(def.table)));
}

void fillPickList(QComboBox *combo, Database &db, const QString &sql)
{
    // Runs before the combo box is cleared, so a query that throws leaves the old entries in
    // place.
    QSqlQuery names = db.exec(sql);
    combo->clear();
    while (names.next())
        combo->addItem(names.value(0).toString());
    // Adding to an empty combo box makes the first entry current. Resetting the index and the edit
    // text leaves nothing chosen until the operator picks.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

// The result is empty when the list offers no selection, permission is refused, the window closes
// without a choice or an error ends the guarded step. Callers need not tell these apart to know
// that there is nothing to take over.
std::optional<CodePick> pickCode(QWidget *parent, TDM &dm, CodeList list)
{
    const CodeListDef &def = codelists::of(list);
    std::optional<CodePick> picked;
    if (!def.hasSelection)
        return picked;
    guarded(parent, [&] {
        if (!permitted(parent, dm.db(), def.permission))
            return;
        CodeListWindow window(dm, list, CodeListWindow::Purpose::Choose, parent);
        window.exec();
        picked = window.picked();
    });
    return picked;
}

CodeListWindow::CodeListWindow(TDM &dm, CodeList list, Purpose purpose, QWidget *parent)
    : QDialog(parent), ui(new Ui::CodeListWindow), m_dm(dm), m_def(codelists::of(list)),
      m_export(new TDBGridToExcel(this))
{
    ui->setupUi(this);
    setObjectName(QLatin1String(m_def.listWindow));
    setWindowTitle(QString::fromUtf8(m_def.listCaption));
    // A list that supports choosing shows the button in both uses, but it is enabled only when the
    // window was opened to choose. rowDoubleClicked goes by the enabled state.
    ui->TBtnChoice->setVisible(m_def.hasSelection);
    ui->TBtnChoice->setEnabled(m_def.hasSelection && purpose == Purpose::Choose);
    setUpGrid();
    connect(ui->TBtnAdd, &QToolButton::clicked, this, &CodeListWindow::add);
    connect(ui->TBtnModify, &QToolButton::clicked, this, &CodeListWindow::modify);
    connect(ui->TBtnDelete, &QToolButton::clicked, this, &CodeListWindow::remove);
    connect(ui->TBtnExport, &QToolButton::clicked, this, &CodeListWindow::exportList);
    connect(ui->TBtnChoice, &QToolButton::clicked, this, &CodeListWindow::choose);
    connect(ui->TBtnClose, &QToolButton::clicked, this, &QDialog::reject);
    // Comes last, because opening needs the database and table that setUpGrid gives the dataset,
    // and highlighting a row needs the grid.
    openList();
}

CodeListWindow::~CodeListWindow() = default;

void CodeListWindow::setUpGrid()
{
    m_entries.setDatabase(&m_dm.db());
    m_entries.setTable(QLatin1String(m_def.table));
    DataGrid::Column name;
    name.field = QLatin1String(m_def.nameColumn);
    name.title = QString::fromUtf8(m_def.nameTitle);
    name.width = 200;
    name.footer = DataGrid::Footer::Count;
    name.footerText = QStringLiteral("共%1条记录");
    QList<DataGrid::Column> columns{name};
    // The second column appears only for lists that have a short code, matching the field the
    // entry window offers.
    if (m_def.hasShortCode) {
        DataGrid::Column code;
        code.field = QStringLiteral("pyjm");
        code.title = QStringLiteral("拼音简码");
        code.width = 120;
        columns << code;
    }
    ui->DBGridEh1->setDataset(&m_entries);
    ui->DBGridEh1->setColumns(columns);
    ui->DBGridEh1->setToolTip(codelists::gridHint(m_def));
    connect(ui->DBGridEh1->view(), &QTableView::doubleClicked, this, &CodeListWindow::rowDoubleClicked);
    connect(&m_entries, &Dataset::currentRowChanged, this, &CodeListWindow::followCurrentRow);
}

void CodeListWindow::openList()
{
    guarded(this, [this] {
        BusyCursor busy;
        m_entries.open(codelists::listQuery(m_def));
    });
    // Called directly as well as by signal, so the highlight is right after opening even if no row
    // change was announced.
    followCurrentRow(m_entries.currentRow());
}

// The highlighted row is the one the buttons act on, also after an add or a delete.
void CodeListWindow::followCurrentRow(int row)
{
    QTableView *view = ui->DBGridEh1->view();
    // A negative row means there is nothing to highlight, and a row the view already stands on is
    // not selected again.
    if (row >= 0 && view->currentIndex().row() != row)
        view->selectRow(row);
}

// True means that the command has to stop and the operator has been told why. After false the
// caller can read the current row.
bool CodeListWindow::refusedEmpty(const QString &text)
{
    if (m_entries.isOpen() && !m_entries.isEmpty())
        return false;
    Msg::information(this, text);
    return true;
}

void CodeListWindow::openEntry(CodeEntryWindow::Mode mode)
{
    CodeEntryWindow(m_dm, m_def, m_entries, mode, this).exec();
}

void CodeListWindow::add()
{
    // An empty list is fine for adding, so only one that did not open is turned away.
    if (m_entries.isOpen())
        openEntry(CodeEntryWindow::Mode::Add);
}

void CodeListWindow::modify()
{
    if (!refusedEmpty(QStringLiteral("表格内没有要修改的数据！")))
        openEntry(CodeEntryWindow::Mode::Modify);
}

void CodeListWindow::remove()
{
    if (refusedEmpty(QStringLiteral("表格内没有要删除的数据！")))
        return;
    // Read before the question, so the operator confirms the very name of the row that
    // deleteCurrent then removes.
    const QString name = m_entries.field(QLatin1String(m_def.nameColumn)).toString();
    if (!Msg::question(this, codelists::deleteQuestion(m_def, name)))
        return;
    guarded(this, [this] {
        // Starts only after the question is answered, so the hourglass does not cover the dialog.
        BusyCursor busy;
        m_entries.deleteCurrent();
    });
}

void CodeListWindow::exportList()
{
    if (refusedEmpty(QStringLiteral("表格内没有要导出的数据！")))
        return;
    // no hourglass here: the export asks for the file first, then shows its own progress
    guarded(this, [this] { m_export->ExportGrid(ui->DBGridEh1); });
}

void CodeListWindow::choose()
{
    if (refusedEmpty(codelists::nothingToChoose(m_def)))
        return;
    const QString column = QLatin1String(m_def.nameColumn);
    CodePick pick{m_entries.field(column).toString(), {}};
    // The pick carries every name in the list besides the chosen one. With rows A, B and C and B
    // current, it holds B and the names A, B, C in row order.
    for (int row = 0; row < m_entries.count(); ++row)
        pick.names << m_entries.value(row, column).toString();
    // Stored before accept, because pickCode reads it once exec returns; closing without a choice
    // leaves it empty.
    m_picked = pick;
    accept();
}

void CodeListWindow::rowDoubleClicked(const QModelIndex &index)
{
    // The dataset moves to the clicked row first, since choose and modify both work on its current
    // row. If it cannot move there, the double click does nothing, so no other entry is taken by
    // mistake.
    if (!index.isValid() || !m_entries.setCurrentRow(index.row()))
        return;
    if (ui->TBtnChoice->isEnabled())
        choose();
    else
        modify();
}
