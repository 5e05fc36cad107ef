#include "client/register/TfrmMain.h"

#include "client/foundation/TfrmSendMessage.h"
#include "client/foundation/Tfrmlikai.h"
#include "client/foundation/Tfrmlogin.h"
#include "client/foundation/Tfrmrelogin.h"
#include "client/foundation/Tfrmsetquanxian.h"
#include "client/foundation/Tfrmsetquanxian_add.h"
#include "client/foundation/Tfrmsetquanxian_edit.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/foundation/share.h"
#include "client/output/dbgridtoexcel.h"
#include "client/register/contractlist.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_TfrmMain.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QStyle>

namespace {}  // namespace

TfrmMain::TfrmMain(TDM &dm, QWidget *parent) : QMainWindow(parent), ui(new Ui::TfrmMain), m_dm(dm)
{
    ui->setupUi(this);
    for (QLabel *&panel : m_panels) {
        panel = new QLabel(this);
        ui->StatusBar1->addWidget(panel, 1);
    }
    share::login_ok = 0;
    m_export = new TDBGridToExcel(this);
    setUpGrids();
    setUpSearchBar();
    connectCommands();
    connect(&m_dm, &TDM::disconnectOrdered, this, [this] {
        m_skipExitQuestion = true;
        close();
    });
    connect(&m_clock, &QTimer::timeout, this, &TfrmMain::tick);
    m_clock.start(1000);
    tick();
}

TfrmMain::~TfrmMain()
{
    delete ui;
}

void TfrmMain::setUpGrids()
{
    const QList<DataGrid::Column> columns = contractlist::gridColumns();
    ui->DBGridEh1->setDataset(&m_dm.UniQry1());
    ui->DBGridEh1->setColumns(columns);
    ui->DBGridEh2->setDataset(&m_dm.UniQry1());
    ui->DBGridEh2->setColumns(columns);
    ui->DBGridEh2->hide();
    ui->DBGridEh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto popup = [this](const char *name, const QString &text, QAction *target) {
        auto *item = new QAction(text, ui->DBGridEh1->view());
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, target, &QAction::trigger);
        ui->DBGridEh1->view()->addAction(item);
        return item;
    };
    popup("pop_DeleteHt", QStringLiteral("删除合同"), ui->Menu_htgl_delete);
    auto *refreshItem = new QAction(QStringLiteral("刷新显示"), ui->DBGridEh1->view());
    refreshItem->setObjectName(QStringLiteral("pop_Refresh"));
    connect(refreshItem, &QAction::triggered, this, &TfrmMain::refresh);
    ui->DBGridEh1->view()->addAction(refreshItem);
    popup("pop_ExportToExcel", QStringLiteral("导出Excel"), ui->Menu_Print_HtInfoExport);

    ui->TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *saveWidth = new QAction(QStringLiteral("保存该导航栏的宽度"), ui->TreeView1);
    saveWidth->setObjectName(QStringLiteral("pop_savetreeviewwidth"));
    connect(saveWidth, &QAction::triggered, this, &TfrmMain::saveTreeWidth);
    ui->TreeView1->addAction(saveWidth);
    connect(ui->TreeView1, &QTreeWidget::itemSelectionChanged, this, &TfrmMain::treeChanged);
}

void TfrmMain::setUpSearchBar()
{
    ui->Cmbfield->addItem(QString());
    ui->Cmbfield->addItems(contractlist::searchTitles());
    ui->Edttj_value->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this));
    ui->Pel_Number->hide();
    ui->Pel_Date->hide();
    ui->Pel_sfgd->hide();
    connect(ui->Cmbfield, &QComboBox::currentTextChanged, this, &TfrmMain::fieldChanged);
    connect(ui->BtnSearch, &QPushButton::clicked, this, [this] {
        completeKeyword();
        search();
    });
    connect(ui->BtnAll, &QPushButton::clicked, this, &TfrmMain::refresh);
    connect(ui->Edtsearch, &QLineEdit::returnPressed, this, &TfrmMain::search);
    connect(ui->Edtsearch, &QLineEdit::editingFinished, this, [this] {
        if (!ui->Edtsearch->hasFocus())
            completeKeyword();
    });
    connect(ui->Edttj_value, &QLineEdit::returnPressed, this, &TfrmMain::search);
    connect(ui->Edttj_value, &QLineEdit::editingFinished, this, [this] {
        if (!ui->Edttj_value->hasFocus())
            leaveAmount();
    });
    ui->Edtsearch->installEventFilter(this);
    ui->DT_Date1->installEventFilter(this);
    ui->DT_Date2->installEventFilter(this);
}

void TfrmMain::connectCommands()
{
    // Each command opens its window modally; the permission is asked at the moment of the click.
    const auto on = [this](QAction *action, auto handler) { connect(action, &QAction::triggered, this, handler); };
    on(ui->Menu_system_likai, [this] { Tfrmlikai(m_dm, this).exec(); });
    on(ui->Menu_system_relogin, [this] {
        if (Tfrmrelogin(m_dm, this).exec() == QDialog::Accepted)
            showOperator();
    });
    on(ui->Menu_system_passedit, [this] {
        if (permitted(this, m_dm.db(), "xtgl_modi_pass"))
            Tfrmsetquanxian_edit(m_dm, share::current_czy, this).exec();
    });
    on(ui->Menu_system_czy_add_edit, [this] {
        if (permitted(this, m_dm.db(), "xtgl_add_edit_user"))
            Tfrmsetquanxian_add(m_dm, this).exec();
    });
    on(ui->Menu_system_czy_quanxian, [this] {
        if (permitted(this, m_dm.db(), "xtgl_setquanxian"))
            Tfrmsetquanxian(m_dm, this).exec();
    });
    on(ui->Menu_system_sendmsg, [this] { TfrmSendMessage(m_dm, this).exec(); });
    on(ui->Menu_system_exit, &QWidget::close);
    on(ui->Menu_htgl_delete, [this] {
        if (permitted(this, m_dm.db(), "htgl_deleteht"))
            deleteContracts();
    });
    on(ui->Menu_Print_HtInfoExport, [this] {
        if (permitted(this, m_dm.db(), "htprint_export"))
            exportList();
    });
    // tool buttons do what their menu item does
    connect(ui->TBtn_LiKai, &QAction::triggered, ui->Menu_system_likai, &QAction::trigger);
    connect(ui->TBtn_ReLogin, &QAction::triggered, ui->Menu_system_relogin, &QAction::trigger);
    connect(ui->TBtn_deleteht, &QAction::triggered, ui->Menu_htgl_delete, &QAction::trigger);
    connect(ui->TBtn_SendMsg, &QAction::triggered, ui->Menu_system_sendmsg, &QAction::trigger);
    connect(ui->TBtn_Exit, &QAction::triggered, ui->Menu_system_exit, &QAction::trigger);
}

bool TfrmMain::login()
{
    if (Tfrmlogin(m_dm, this).exec() != QDialog::Accepted)
        return false;
    showOperator();
    showContents();
    return true;
}

bool TfrmMain::guarded(const std::function<void()> &work)
{
    return ::guarded(this, [&] {
        BusyCursor busy;
        work();
    });
}

void TfrmMain::showContents()
{
    if (share::login_ok != 1 || !m_dm.isDatabaseOpen())
        return;
    m_skipExitQuestion = false;
    guarded([this] {
        QSqlQuery settings =
            m_dm.db().exec(QStringLiteral("select softname, gs_name, main_treeview_width, httx_alert from baseset"));
        const bool found = settings.next();
        if (found) {
            setWindowTitle(settings.value(0).toString() + QStringLiteral("    [") + settings.value(1).toString() +
                           u']');
            const int width = settings.value(2).toInt();
            if (width > 0)
                ui->Splitter2->setSizes({width, std::max(this->width() - width, width)});
        }
        buildTree();
        if (ui->TreeView1->topLevelItemCount() == 0)
            openList(QLatin1String(contractlist::AllContracts));
        applyDisplaySettings();
        if (found && settings.value(3).toInt() == 1)
            QTimer::singleShot(1000, this, &TfrmMain::remindersDue);
    });
    ui->Pel_Edt->show();
    ui->Pel_Number->hide();
    ui->Pel_Date->hide();
    ui->Pel_sfgd->hide();
}

void TfrmMain::buildTree()
{
    QTreeWidget *tree = ui->TreeView1;
    const QSignalBlocker quiet(tree);
    tree->clear();
    QHash<qint64, QTreeWidgetItem *> nodes;
    QSqlQuery rows = m_dm.db().exec(QStringLiteral("select id, pid, htfl_name from htfl order by id"));
    while (rows.next()) {
        const qint64 parent = rows.value(1).toLongLong();
        QTreeWidgetItem *node = nullptr;
        if (parent == -1) {
            node = new QTreeWidgetItem({rows.value(2).toString()});
            tree->insertTopLevelItem(0, node);
            node->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
        } else if (QTreeWidgetItem *above = nodes.value(parent)) {
            node = new QTreeWidgetItem(above, {rows.value(2).toString()});
            node->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
        } else {
            continue;  // a class whose parent is gone has no place in the tree
        }
        nodes.insert(rows.value(0).toLongLong(), node);
    }
    if (QTreeWidgetItem *first = tree->topLevelItem(0)) {
        first->setExpanded(true);
        if (first->childCount() > 0)
            first->child(0)->setExpanded(true);
        tree->setCurrentItem(first);
        treeChanged();
    }
}

void TfrmMain::treeChanged()
{
    const QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (!node)
        return;
    const contractlist::Query q = contractlist::classFilter(!node->parent(), node->text(0));
    openList(q.sql, q.values);
}

void TfrmMain::openList(const QString &sql, const QVariantList &values)
{
    guarded([&] {
        m_dm.UniQry1().open(sql, values);
        ui->DBGridEh1->clearSelection();
    });
}

void TfrmMain::applyDisplaySettings()
{
    guarded([this] {
        QSqlQuery rows =
            m_dm.db().exec(QStringLiteral("select field, f_name, f_width, is_show from fieldshow order by index_id"));
        for (int position = 0; rows.next() && position < ui->DBGridEh1->columns().size(); ++position) {
            DataGrid::Column &c = ui->DBGridEh1->column(position);
            c.visible = rows.value(3).toInt() == 1;
            if (!c.visible)
                continue;
            c.title = rows.value(1).toString();
            c.field = rows.value(0).toString();
            c.width = rows.value(2).toInt();
        }
        ui->DBGridEh1->applyColumns();
    });
}

void TfrmMain::fieldChanged()
{
    const QString title = ui->Cmbfield->currentText().trimmed();
    const contractlist::Panel panel = contractlist::panelFor(title);
    ui->Pel_Edt->setVisible(panel == contractlist::Panel::Keyword);
    ui->Pel_Number->setVisible(panel == contractlist::Panel::Amount);
    ui->Pel_Date->setVisible(panel == contractlist::Panel::Dates);
    ui->Pel_sfgd->setVisible(panel == contractlist::Panel::Archive);
    switch (panel) {
    case contractlist::Panel::Amount:
        ui->Edttj_value->setFocus();
        break;
    case contractlist::Panel::Dates:
        ui->DT_Date1->setDate(QDate::currentDate().addDays(-30));
        ui->DT_Date2->setDate(QDate::currentDate());
        ui->DT_Date1->setFocus();
        break;
    case contractlist::Panel::Archive:
        ui->Cmbsfgd->setCurrentIndex(0);
        ui->BtnSearch->setFocus();
        break;
    case contractlist::Panel::Keyword: {
        static const QHash<QString, QString> hints = {
            {QStringLiteral("业务员"), QStringLiteral("输入业务员的姓名首拼快速定位")},
            {QStringLiteral("责任人"), QStringLiteral("输入责任人的姓名首拼快速定位")},
            {QStringLiteral("责任部门"), QStringLiteral("输入责任部门的首拼快速定位")},
            {QStringLiteral("所属项目"), QStringLiteral("输入所属项目的首拼快速定位")},
            {QStringLiteral("合同分类"), QStringLiteral("输入合同分类的首拼快速定位")},
            {QStringLiteral("合同甲方"), QStringLiteral("输入合同单位的首拼快速定位")},
            {QStringLiteral("合同乙方"), QStringLiteral("输入合同单位的首拼快速定位")}};
        ui->Edtsearch->setToolTip(hints.value(title));
        ui->Edtsearch->setFocus();
        break;
    }
    }
}

void TfrmMain::completeKeyword()
{
    if (contractlist::panelFor(ui->Cmbfield->currentText().trimmed()) != contractlist::Panel::Keyword ||
        !m_dm.isDatabaseOpen())
        return;
    guarded([this] {
        if (const auto name = contractlist::completion(m_dm.db(), ui->Cmbfield->currentText().trimmed(),
                                                       ui->Edtsearch->text().trimmed()))
            ui->Edtsearch->setText(*name);
    });
}

void TfrmMain::leaveAmount()
{
    if (ui->Edttj_value->text().trimmed().isEmpty()) {
        ui->Edttj_value->setText(QStringLiteral("0"));
    } else if (!Money::parse(ui->Edttj_value->text())) {
        Msg::error(this, QStringLiteral("输入的不是货币型数据！请检查。"), QStringLiteral("提示"));
        ui->Edttj_value->setFocus();
    }
}

void TfrmMain::search()
{
    const QString title = ui->Cmbfield->currentText().trimmed();
    if (title.isEmpty()) {
        Msg::information(this, QStringLiteral("请选择搜索字段！"));
        ui->Cmbfield->setFocus();
        return;
    }
    contractlist::Refusal refused;
    std::optional<contractlist::Query> q;
    const contractlist::Panel panel = contractlist::panelFor(title);
    switch (panel) {
    case contractlist::Panel::Keyword:
        q = contractlist::keywordSearch(m_dm.db(), title, ui->Edtsearch->text().trimmed(), &refused);
        break;
    case contractlist::Panel::Amount:
        q = contractlist::amountSearch(ui->Cmbtj->currentText(), ui->Edttj_value->text().trimmed(), &refused);
        break;
    case contractlist::Panel::Dates:
        q = contractlist::dateSearch(title, ui->DT_Date1->date(), ui->DT_Date2->date());
        break;
    case contractlist::Panel::Archive:
        q = contractlist::archiveSearch(ui->Cmbsfgd->currentIndex() == 0);
        break;
    }
    if (!q) {
        if (!refused.text.isEmpty()) {
            Msg::warning(this, refused.text, refused.caption);
            (panel == contractlist::Panel::Keyword ? static_cast<QWidget *>(ui->Edtsearch) : ui->Edttj_value)
                ->setFocus();
        }
        return;
    }
    openList(q->sql, q->values);
}

void TfrmMain::refresh()
{
    ui->Pel_Edt->show();
    ui->Pel_Number->hide();
    ui->Pel_Date->hide();
    ui->Pel_sfgd->hide();
    ui->Edtsearch->clear();
    ui->Edtsearch->setToolTip(QString());
    {
        const QSignalBlocker quiet(ui->Cmbfield);
        ui->Cmbfield->setCurrentIndex(0);
    }
    openList(QLatin1String(contractlist::AllContracts));
}

void TfrmMain::deleteContracts()
{
    Dataset &list = m_dm.UniQry1();
    if (!list.isOpen() || list.isEmpty()) {
        Msg::information(this, QStringLiteral("没有要删除的合同数据！"));
        return;
    }
    QList<int> rows = ui->DBGridEh1->selectedRows();
    const bool batch = rows.size() > 1;
    if (!batch)
        rows = {list.currentRow()};
    const QString question = batch
        ? QStringLiteral("确实要批量删除选择中的这些合同资料吗？  (共计：%1条)").arg(rows.size())
        : QStringLiteral("确实要删除该合同(合同编号：%1，合同名称：%2)吗？")
              .arg(list.field(QStringLiteral("htbh")).toString(), list.field(QStringLiteral("htmc")).toString());
    if (!Msg::question(this, question))
        return;
    QStringList numbers;
    for (int row : rows)
        numbers << list.value(row, QStringLiteral("htbh")).toString().trimmed();
    QString missing;
    bool deleted = false;
    if (!guarded([&] { deleted = contractlist::deleteContracts(m_dm.db(), numbers, &missing); }))
        return;
    if (!deleted) {
        if (batch)
            Msg::warning(this,
                         QStringLiteral("所选择合同编号为：%1 的合同资料不存在，可能已被其它客户端删除！").arg(missing),
                         QStringLiteral("批量删除错误"));
        else
            Msg::warning(this, QStringLiteral("准备删除的这条合同记录不存在，可能已经被其它客户端删除！"));
        return;
    }
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        list.forget(row);
    if (batch) {
        ui->DBGridEh1->clearSelection();
        Msg::information(this, QStringLiteral("合同数据批量删除成功！"));
    }
}

int TfrmMain::rowsForBatchEdit()
{
    const int selected = int(ui->DBGridEh1->selectedRows().size());
    if (selected == 0)
        Msg::information(this, QStringLiteral("请在表格内用Shift或Ctrl键并配合鼠标左键选择要批量修改的合同！"),
                         QStringLiteral("提醒"));
    return selected;
}

void TfrmMain::exportList()
{
    Dataset &list = m_dm.UniQry1();
    if (!list.isOpen() || list.isEmpty()) {
        Msg::information(this, QStringLiteral("表格内没有要导出的合同信息记录！"));
        return;
    }
    if (!Msg::question(this, QStringLiteral("确实要导出合同信息数据到EXCEL文件吗？")))
        return;
    ::guarded(this, [this] { m_export->ExportGrid(ui->DBGridEh2); });  // busy only while it writes
}

void TfrmMain::saveTreeWidth()
{
    if (guarded([this] {
            m_dm.db().exec(QStringLiteral("update baseset set main_treeview_width=?"), {ui->TreeView1->width()});
        }))
        Msg::information(this, QStringLiteral("导航栏宽度保存成功！"), QStringLiteral("提醒"));
}

void TfrmMain::tick()
{
    static const QStringList weekdays = QStringLiteral("星期日 星期一 星期二 星期三 星期四 星期五 星期六").split(u' ');
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[2]->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_panels[3]->setText(weekdays[now.date().dayOfWeek() % 7]);
    m_panels[4]->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

QString TfrmMain::panelText(int panel) const
{
    return m_panels[panel]->text();
}

void TfrmMain::showOperator()
{
    m_panels[0]->setText(QStringLiteral("当前操作员：") + share::current_czy);
}

// Enter in the first date moves to the second; Enter in the second searches; a click into the
// keyword selects it whole.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edtsearch && event->type() == QEvent::MouseButtonPress)
        QTimer::singleShot(0, ui->Edtsearch, &QLineEdit::selectAll);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->DT_Date1) {
                ui->DT_Date2->setFocus();
                return true;
            }
            if (watched == ui->DT_Date2) {
                search();
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (share::login_ok == 1 && !m_skipExitQuestion &&
        !Msg::question(this, QStringLiteral("确定要退出岚拓合同管理系统 SQL网络版吗？"))) {
        event->ignore();
        return;
    }
    m_dm.finish();
    event->accept();
}
