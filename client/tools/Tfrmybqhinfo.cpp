/*
 * Runs the postcode list on one Dataset, m_list, which feeds the grid, supplies the current row
 * for changes and deletion, and is lent to the editor window. The constructor prepares fields,
 * grid and signals before loading every row, and each search reopens the same dataset with another
 * query. Database work is wrapped in guarded().
 */
#include "client/tools/Tfrmybqhinfo.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "client/tools/postcodes.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmybqhinfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

Tfrmybqhinfo::Tfrmybqhinfo(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmybqhinfo), m_dm(dm), m_list(nullptr, QStringLiteral("ybqh"))
{
    ui->setupUi(this);
    // The titles go in in the order of searchFields(), because search() uses the combo index to
    // pick the field from that same list.
    for (const postcodes::SearchField &field : postcodes::searchFields())
        ui->CmbTiaoJian->addItem(QString::fromUtf8(field.title));
    ui->CmbTiaoJian->setCurrentIndex(0);
    setUpGrid();
    connectControls();
    openList(postcodes::all());
}

Tfrmybqhinfo::~Tfrmybqhinfo() = default;

void Tfrmybqhinfo::setUpGrid()
{
    using Column = DataGrid::Column;
    Column province = Column::of("province", "省份", DataGrid::Footer::Count, 120);
    province.footerText = QStringLiteral("共%1条记录");
    ui->DBGrid1->setDataset(&m_list);
    ui->DBGrid1->setColumns({province, Column::of("city", "城市", DataGrid::Footer::None, 120),
                             Column::of("tel_id", "区号"), Column::of("post_id", "邮编")});
    ui->DBGrid1->setToolTip(QStringLiteral("双击鼠标修改选中记录！"));
}

void Tfrmybqhinfo::connectControls()
{
    // Binds a button to a member function taking no arguments, so the `checked` flag of clicked is
    // dropped.
    const auto on = [this](QPushButton *button, void (Tfrmybqhinfo::*run)()) {
        connect(button, &QPushButton::clicked, this, run);
    };
    on(ui->SearchBtn, &Tfrmybqhinfo::search);
    on(ui->AddBtn, &Tfrmybqhinfo::add);
    on(ui->EditBtn, &Tfrmybqhinfo::modify);
    on(ui->DeleteBtn, &Tfrmybqhinfo::remove);
    connect(ui->ExitBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->TxtSearch, &QLineEdit::returnPressed, this, &Tfrmybqhinfo::search);
    // only data rows answer a double click; the title row sorts
    connect(ui->DBGrid1->view(), &QTableView::doubleClicked, this, &Tfrmybqhinfo::modify);
}

void Tfrmybqhinfo::openList(const BoundQuery &query)
{
    guarded(this, [&] {
        const BusyCursor busy;
        // The dataset is constructed without a database, so it has to be given one before it can
        // open.
        m_list.setDatabase(&m_dm.db());
        m_list.open(query.sql, query.values);
    });
}

bool Tfrmybqhinfo::hasRows(const QString &refusal)
{
    // A list that failed to open is refused in the same way as an empty one, so callers can go on
    // to use the current row.
    if (m_list.isOpen() && !m_list.isEmpty())
        return true;
    Msg::information(this, refusal);
    return false;
}

void Tfrmybqhinfo::search()
{
    const postcodes::SearchField &field = postcodes::searchFields().at(size_t(ui->CmbTiaoJian->currentIndex()));
    // openList() guards only the opening; this outer guard also covers reaching the database and
    // building the query.
    guarded(this, [&] { openList(postcodes::search(m_dm.db().dialect(), field, ui->TxtSearch->text())); });
}

void Tfrmybqhinfo::openEditor(Tfrmybqhinfo_add::Mode mode)
{
    // Modal: the call returns when the editor closes. The editor gets m_list itself, so its rows
    // are written through the dataset the grid shows.
    Tfrmybqhinfo_add(m_dm, m_list, mode, this).exec();
}

void Tfrmybqhinfo::add()
{
    // An empty list will do here, unlike for modify() and remove(), since a new row needs no
    // current one.
    if (m_list.isOpen())
        openEditor(Tfrmybqhinfo_add::Mode::Add);
}

void Tfrmybqhinfo::modify()
{
    if (hasRows(QStringLiteral("表格内没有要修改的邮编区号数据！")))
        openEditor(Tfrmybqhinfo_add::Mode::Modify);
}

void Tfrmybqhinfo::remove()
{
    if (!hasRows(QStringLiteral("没有要删除的邮编区号数据！")))
        return;
    // Province and city are read from the current row, the one deleteCurrent() removes after a
    // yes.
    const QString question = QStringLiteral("确实要删除【") + m_list.field(QStringLiteral("province")).toString() +
        QStringLiteral("】省，城市为〖") + m_list.field(QStringLiteral("city")).toString() +
        QStringLiteral("〗的记录吗？？");
    if (!Msg::question(this, question))
        return;
    guarded(this, [this] {
        const BusyCursor busy;
        m_list.deleteCurrent();
    });
}
