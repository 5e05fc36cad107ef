/*
 * Finds stored files by a piece of their text and lists them with the passage that matched.
 * search() turns the typed text into a query, opens it into m_hits, which the grid shows, and then
 * gives the same text to the delegate, which marks it in the passage column. A chosen row, or the
 * open button, leads to openFile(), which fetches the file's content by its id and opens a copy of
 * it.
 */
#include "client/register/Tfrmhtqwss.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "client/queries/queryview.h"
#include "client/register/filecopies.h"
#include "common/db/contractfiles.h"
#include "common/db/fulltext.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmhtqwss.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>

namespace {

// The place of "passage" in columns(), counted from 0. The width, the sorting and the delegate all
// go by it, so it has to move with the column.
const int PassageColumn = 3;

QList<DataGrid::Column> columns()
{
    using queryview::column;
    QList<DataGrid::Column> all{column("htbh", "合同编号"), column("htmc", "合同名称"), column("wjmc", "文件名称"),
                                column("passage", "内容")};
    all[PassageColumn].width = 720;
    all[PassageColumn].sortable = false;
    return all;
}

}  // namespace

// Draws the cell in two steps: the style paints the item without its text, which gives background
// and selection, and the text is then drawn over it in up to three parts. With 方式 sought in
// 付款方式为电汇, at is 2 and the parts are 付款, 方式 and 为电汇; only the middle one gets the hit colours.
void HitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    // Taken before the item's text is cleared, and put on one line before the search, so the
    // position found fits the text that is drawn.
    const QString text = fulltext::oneLine(item.text);
    item.text.clear();
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).adjusted(3, 0, -3, 0);
    // An empty string would be found at 0, so it is ruled out first. With -1 the whole text goes
    // into the first part and nothing is marked. Only the first occurrence is marked, whatever its
    // case, and it is drawn as the file spells it.
    const qsizetype at = m_sought.isEmpty() ? -1 : text.indexOf(m_sought, 0, Qt::CaseInsensitive);
    const QString parts[] = {at < 0 ? text : text.left(at), at < 0 ? QString() : text.mid(at, m_sought.size()),
                             at < 0 ? QString() : text.mid(at + m_sought.size())};
    const bool selected = item.state & QStyle::State_Selected;
    const QColor plain = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    // The parts are drawn at full width without being shortened, so a long passage would otherwise
    // run into the neighbouring cells.
    painter->setClipRect(area);
    painter->setFont(item.font);
    int x = area.left();
    for (int i = 0; i < 3; ++i) {
        const int width = item.fontMetrics.horizontalAdvance(parts[i]);
        const QRect box(x, area.top(), width, area.height());
        if (i == 1 && width > 0)
            painter->fillRect(box, HitBackground);
        painter->setPen(i == 1 ? HitText : plain);
        painter->drawText(box, int(Qt::AlignLeft | Qt::AlignVCenter), parts[i]);
        // Each part starts where the one before it ended.
        x += width;
    }
    painter->restore();
}

Tfrmhtqwss::Tfrmhtqwss(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmhtqwss), m_dm(dm), m_passages(new HitDelegate(this))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    ui->GrdHits->setDataset(&m_hits);
    ui->GrdHits->setColumns(columns());
    // The view does not take ownership of a delegate; this one belongs to the dialog, its parent.
    ui->GrdHits->view()->setItemDelegateForColumn(PassageColumn, m_passages);
    connect(ui->Edtnr, &QLineEdit::returnPressed, this, &Tfrmhtqwss::search);
    connect(ui->SearchBtn, &QPushButton::clicked, this, &Tfrmhtqwss::search);
    connect(ui->OpenBtn, &QPushButton::clicked, this, &Tfrmhtqwss::openCurrent);
    connect(ui->CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->GrdHits, &DataGrid::rowChosen, this, &Tfrmhtqwss::openFile);
    ui->Edtnr->setFocus();
}

// The grid, a child widget, goes after the list it shows.
Tfrmhtqwss::~Tfrmhtqwss()
{
    // m_hits is a member and is destroyed before the base class deletes the child widgets, so the
    // grid has to let go of it first.
    ui->GrdHits->setDataset(nullptr);
}

void Tfrmhtqwss::search()
{
    const QString typed = ui->Edtnr->text().trimmed();
    if (typed.isEmpty()) {
        Msg::information(this, QStringLiteral("请输入要查找的文字！"));
        ui->Edtnr->setFocus();
        return;
    }
    const bool searched = guarded(this, [&] {
        const BusyCursor busy;
        const BoundQuery query = fulltext::searchQuery(m_dm.db().dialect(), typed);
        m_hits.setDatabase(&m_dm.db());
        fulltext::withIndex(m_dm.db(), [&] { m_hits.open(query.sql, query.values); });
    });
    if (!searched)
        return;
    // Changed only after the search succeeded, so a failed one leaves the marking as it was.
    m_passages->setSought(typed);
    const int found = m_hits.rowCount();
    // The typed text is filled in by the last arg() call, so a % and digit inside it are not taken
    // for a place marker.
    ui->LblCount->setText(found == 0 ? QStringLiteral("没有文件含有“%1”").arg(typed)
                              : found >= fulltext::MaxHits
                              ? QStringLiteral("找到的文件超过 %1 个，只列出前 %1 个").arg(fulltext::MaxHits)
                              : QStringLiteral("共有 %1 个文件含有“%2”").arg(found).arg(typed));
    if (found == 0)
        return;
    // With the focus in the grid and the first row selected, the operator can go on by keyboard.
    ui->GrdHits->view()->setFocus();
    ui->GrdHits->view()->selectRow(0);
}

// The id comes from the column wjid, which the grid does not show but the query must deliver.
// Failures arrive in two ways: exceptions end in guarded(), while a refusal comes back as text and
// is shown here.
void Tfrmhtqwss::openFile(int row)
{
    guarded(this, [&] {
        const QString name = m_hits.value(row, QStringLiteral("wjmc")).toString();
        const QString refusal = filecopies::openCopy(
            name, contractfiles::content(m_dm.db(), m_hits.value(row, QStringLiteral("wjid")).toLongLong()));
        if (!refusal.isEmpty())
            Msg::error(this, refusal);
    });
}

void Tfrmhtqwss::openCurrent()
{
    // There is no current cell before the first search or when nothing was found.
    const QModelIndex current = ui->GrdHits->view()->currentIndex();
    if (!current.isValid()) {
        Msg::information(this, QStringLiteral("请先选择要打开的文件！"));
        return;
    }
    openFile(current.row());
}
