/*
 * Runs the main window: it turns menu items, buttons and popup entries into permission-checked
 * commands and shows the contract list with its class tree, status panels and reminders. Every
 * command comes from the table in commands(), and runCommand() is the single place that asks its
 * permission. The list lives in the dataset UniQry1 of the TDM, which both grids share; its SQL
 * stays in the dataset while the bound values are kept in m_listValues, and the two must change
 * together. After construction, login() shows the operator and then showContents() loads settings,
 * tree and list.
 */
#include "client/register/TfrmMain.h"

#include "client/foundation/TfrmSendMessage.h"
#include "client/foundation/Tfrmlikai.h"
#include "client/foundation/Tfrmlogin.h"
#include "client/foundation/Tfrmrelogin.h"
#include "client/foundation/Tfrmsetquanxian.h"
#include "client/foundation/Tfrmsetquanxian_add.h"
#include "client/foundation/Tfrmsetquanxian_edit.h"
#include "client/foundation/classtree.h"
#include "client/foundation/clientsettings.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/permission.h"
#include "client/foundation/share.h"
#include "client/maintenance/Tfrmdatabackup.h"
#include "client/maintenance/Tfrmdataclearall.h"
#include "client/output/dbgridtoexcel.h"
#include "client/queries/QueryWindow.h"
#include "client/queries/Tfrmhttjfx.h"
#include "client/queries/Tfrmhttx.h"
#include "client/queries/Tfrmhtzhsearch.h"
#include "client/queries/Tfrmspdb.h"
#include "client/queries/Tfrmtzsjtx.h"
#include "client/queries/queryview.h"
#include "client/reference/Tfrmgsxx.h"
#include "client/reference/Tfrmsplc.h"
#include "client/reference/Tfrmsystemset.h"
#include "client/reference/Tfrmwldwzl.h"
#include "client/reference/codelistwindow.h"
#include "client/reference/treewindow.h"
#include "client/register/Tfrmedithtflbatch.h"
#include "client/register/Tfrmeditzrbmbatch.h"
#include "client/register/Tfrmfieldviewset.h"
#include "client/register/Tfrmht_in_excel.h"
#include "client/register/Tfrmhtgl_add.h"
#include "client/register/Tfrmhtmb.h"
#include "client/register/Tfrmhtqwss.h"
#include "client/register/Tfrmhtwb.h"
#include "client/register/Tfrmreportdesigner.h"
#include "client/register/Tfrmzdsz.h"
#include "client/register/contractlist.h"
#include "client/register/contractprints.h"
#include "client/register/recordpanes.h"
#include "client/tools/Tfrmabout.h"
#include "client/tools/Tfrmshengfenidsearch.h"
#include "client/tools/Tfrmwnl.h"
#include "client/tools/Tfrmybqhinfo.h"
#include "client/tools/launcher.h"
#include "common/db/approval.h"
#include "common/db/seed.h"
#include "common/db/treedefs.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/help.h"
#include "common/widgets/msg.h"
#include "ui_TfrmMain.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The grid's popup menu, in its order.
const char *const GridPopup[] = {"pop_AddNewHt",      "pop_AddCopyHt",   "pop_EditHt",        "pop_DeleteHt",
                                 "pop_ViewHt",        "pop_Refresh",     "pop_BatchEditHtfl", "pop_BatchEditZrbm",
                                 "pop_ExportToExcel", "pop_PrintHtinfo", "pop_GridViewSet",   "pop_GridViewSave"};

QString exitQuestion()
{
    return QStringLiteral("确定要退出") + QString::fromUtf8(ProgramName) + u' ' + QString::fromUtf8(ProgramEdition) +
        QStringLiteral("吗？");
}

// Accepts actions and buttons alike. Any other object, and also null from a failed findChild(),
// only logs a warning, so a misspelled name in the command table leaves that command without a
// source and does not stop the program.
void whenTriggered(QObject *source, QObject *receiver, const std::function<void()> &run)
{
    if (auto *action = qobject_cast<QAction *>(source))
        QObject::connect(action, &QAction::triggered, receiver, run);
    else if (auto *button = qobject_cast<QAbstractButton *>(source))
        QObject::connect(button, &QAbstractButton::clicked, receiver, run);
    else
        qWarning("no command source %s", qPrintable(source ? source->objectName() : QString()));
}

}  // namespace

// Built at the first call and never changed afterwards. connectCommands() captures references to
// the entries, so the vector must not grow or be rebuilt later. A row gives the object name of the
// main source, the permission column or nullptr for none, the handler, and further sources that
// run the same command.
const std::vector<TfrmMain::Command> &TfrmMain::commands()
{
    static const std::vector<Command> table = [] {
        std::vector<Command> commands = {
            {"Menu_system_likai", nullptr, &TfrmMain::openModal<Tfrmlikai>, {"TBtn_LiKai"}},
            {"Menu_system_relogin", nullptr, &TfrmMain::changeOperator, {"TBtn_ReLogin"}},
            {"Menu_system_passedit", "xtgl_modi_pass", &TfrmMain::changePassword, {}},
            {"Menu_system_czy_add_edit", "xtgl_add_edit_user", &TfrmMain::openModal<Tfrmsetquanxian_add>, {}},
            {"Menu_system_czy_quanxian", "xtgl_setquanxian", &TfrmMain::openModal<Tfrmsetquanxian>, {}},
            {"Menu_system_splc", "xtgl_setquanxian", &TfrmMain::openModal<Tfrmsplc>, {}},
            {"Menu_system_xtcs_set", "xtgl_xtcs", &TfrmMain::editTitleSettings<Tfrmsystemset>, {}},
            {"Menu_base_dwzl", "base_wldwzl", &TfrmMain::openModal<Tfrmwldwzl>, {"TBtn_wldwzl"}},
            {"Menu_base_dwfl", "base_wldwfl", [](TfrmMain &w) { Tfrmdwfl::maintain(&w, w.m_dm); }, {}},
            {"Menu_base_htfl", "base_htfl", &TfrmMain::maintainContractClasses, {"TBtn_htfl"}},
            {"Menu_base_xmgl", "base_xmgl", [](TfrmMain &w) { Tfrmxmgl::maintain(&w, w.m_dm); }, {"TBtn_xmgl"}},
            {"Menu_base_zdy", "base_zdy_set", &TfrmMain::changeGrid<Tfrmzdsz>, {}},
            {"pop_GridViewSet", "xtgl_gridset", &TfrmMain::changeGrid<Tfrmfieldviewset>, {}},
            {"pop_GridViewSave", "xtgl_gridsave", &TfrmMain::saveGridLayout, {}},
            {"Menu_base_gsxxedit", "base_gsxx_set", &TfrmMain::editTitleSettings<Tfrmgsxx>, {}},
            {"Menu_system_sendmsg", nullptr, &TfrmMain::openModal<TfrmSendMessage>, {"TBtn_SendMsg"}},
            {"Menu_Httj_htsl", "tj_htsl", [](TfrmMain &w) { Tfrmhttjfx::open(w.m_dm, &w); }, {}},
            {"Menu_Httj_httx", "tj_ht_tongzhi", &TfrmMain::openModal<Tfrmhttx>, {"TBtn_httx"}},
            {"Menu_system_tongzhi", "xtgl_tongzhi", &TfrmMain::openModal<Tfrmtzsjtx>, {}},
            {"Menu_tools_jsq", nullptr, [](TfrmMain &w) { launcher::startCalculator(&w, w.m_dm.settingsDir()); }, {}},
            {"Menu_tools_jsb", nullptr, [](TfrmMain &w) { launcher::startEditor(&w, w.m_dm.settingsDir()); }, {}},
            {"Menu_tools_wnl", nullptr, &TfrmMain::openModal<Tfrmwnl>, {}},
            {"Menu_tools_ybqh", nullptr, &TfrmMain::openModal<Tfrmybqhinfo>, {}},
            {"Menu_tools_shengfenid", nullptr, &TfrmMain::openModal<Tfrmshengfenidsearch>, {}},
            {"Menu_help_shuming", nullptr, [](TfrmMain &w) { help::open(&w); }, {"TBtn_Help"}},
            {"Menu_help_about", nullptr, &TfrmMain::openModal<Tfrmabout>, {}},
            {"Menu_data_backup", "sjwh_sjbf", &TfrmMain::openModal<Tfrmdatabackup>, {"TBtn_Buckup"}},
            {"Menu_data_clearall",
             "sjwh_sjcsh",
             [](TfrmMain &w) {
                 Tfrmdataclearall window(w.m_dm, &w);
                 window.exec();
                 // The list is reloaded only after a real clearing; leaving the window otherwise
                 // keeps the current query.
                 if (window.cleared())
                     w.refresh();
             },
             {}},
            {"Menu_system_exit", nullptr, &TfrmMain::exitProgram, {"TBtn_Exit"}},
            {"Menu_htgl_add",
             "htgl_addht",
             &TfrmMain::editContract<Tfrmhtgl_add::Mode::Add>,
             {"TBtn_addht", "pop_AddNewHt"}},
            {"Menu_htgl_copy",
             "htgl_copyaddht",
             &TfrmMain::editContract<Tfrmhtgl_add::Mode::CopyAdd>,
             {"TBtn_copyadd", "pop_AddCopyHt"}},
            {"Menu_htgl_modify",
             "htgl_editht",
             &TfrmMain::editContract<Tfrmhtgl_add::Mode::Modify>,
             {"TBtn_editht", "pop_EditHt"}},
            {"Menu_htgl_delete", "htgl_deleteht", &TfrmMain::deleteContracts, {"TBtn_deleteht", "pop_DeleteHt"}},
            {"Menu_htgl_view", "htgl_viewht", &TfrmMain::editContract<Tfrmhtgl_add::Mode::View>, {"pop_ViewHt"}},
            {"Menu_htgl_submit", "htgl_editht", [](TfrmMain &w) { w.moveContract(true); }, {}},
            {"Menu_htgl_withdraw", "htgl_editht", [](TfrmMain &w) { w.moveContract(false); }, {}},
            {"Menu_htgl_spdb",
             nullptr,
             [](TfrmMain &w) {
                 // refresh() follows however the window was left, so a search or class filter in
                 // the list gives way to the full register.
                 Tfrmspdb(w.m_dm, &w).exec();
                 w.refresh();
             },
             {}},
            {"Menu_htgl_edithtfl",
             "htgl_batchedithtfl",
             &TfrmMain::batchEdit<Tfrmedithtflbatch>,
             {"pop_BatchEditHtfl"}},
            {"Menu_htgl_editzrbm",
             "htgl_batcheditzrbm",
             &TfrmMain::batchEdit<Tfrmeditzrbmbatch>,
             {"pop_BatchEditZrbm"}},
            {"BtnHt_In_Excel", "htgl_ht_inexcel", &TfrmMain::importContracts, {}},
            {"Btnzuhe_search", nullptr, &TfrmMain::combinedSearch, {}},
            {"Menu_Httj_qwss", "htgl_viewht", &TfrmMain::openModal<Tfrmhtqwss>, {}},
            {"Menu_Print_HtInfoExport", "htprint_export", &TfrmMain::exportList, {"pop_ExportToExcel"}},
            {"pop_Refresh", nullptr, &TfrmMain::refresh, {"BtnAll"}},
            {"pop_savetreeviewwidth", nullptr, &TfrmMain::saveTreeWidth, {}},
            {"Menu_Print_ModifyPrintPage", "htprint_report_set", &TfrmMain::openModal<Tfrmreportdesigner>, {}},
            {"Menu_Print_HtText", "htprint_dqht", [](TfrmMain &w) { Tfrmhtwb::openFor(w.m_dm, &w); }, {}},
            {"Menu_Print_HtTemplates", "htprint_report_set", &TfrmMain::openModal<Tfrmhtmb>, {}},
        };
        for (const CodeListDef &def : codelists::all()) {
            // The list's enum value is copied into the handler, which therefore does not depend on
            // the definition object.
            commands.push_back({def.menuAction,
                                def.permission,
                                [list = def.list](TfrmMain &w) { openCodeList(&w, w.m_dm, list); },
                                {}});
        }
        for (const QueryView *view : queryview::all()) {
            commands.push_back(
                {view->action, view->permission, [view](TfrmMain &w) { QueryWindow(w.m_dm, *view, &w).exec(); }, {}});
        }
        // The handler keeps a reference to the entry itself, so contractprints::all() has to
        // return a container that lives as long as this table. The query views above are captured
        // as pointers and need the same.
        for (const ContractPrint &print : contractprints::all()) {
            commands.push_back(
                {print.action, print.permission, [&print](TfrmMain &w) { w.printContract(print); }, print.alsoFrom});
        }
        return commands;
    }();
    return table;
}

// The order matters in places: setupUi() must come first because the later steps look up its
// objects, and the export object must exist before PageControl1 receives a reference to it. No
// data is loaded here; that waits for login().
TfrmMain::TfrmMain(TDM &dm, QWidget *parent) : QMainWindow(parent), ui(new Ui::TfrmMain), m_dm(dm)
{
    ui->setupUi(this);
    setWindowTitle(programTitle());
    for (QLabel *&panel : m_panels) {
        panel = new QLabel(this);
        ui->StatusBar1->addWidget(panel, 1);
    }
    m_pendingPanel = new QLabel(this);
    m_pendingPanel->setObjectName(QStringLiteral("LabPending"));
    ui->StatusBar1->addWidget(m_pendingPanel, 1);
    // No operator is logged in yet. showContents(), the reminders and the exit question all depend
    // on this being 1.
    share::login_ok = 0;
    m_export = new TDBGridToExcel(this);
    // the tree keeps its width when the window grows; the list takes the rest
    ui->Splitter2->setStretchFactor(1, 1);
    // the contract grid takes twice the height of the records under it
    ui->Splitter1->setStretchFactor(0, 2);
    ui->Splitter1->setStretchFactor(1, 1);
    ui->PageControl1->setUp(m_dm, *m_export);
    setUpGrids();
    ui->Panel1->setDataModule(&m_dm);
    connect(ui->Panel1, &SearchBar::searchRequested, this, &TfrmMain::openQuery);
    connectCommands();
    connect(&m_dm.UniQry1(), &Dataset::completionFailed, this, [this](const QString &text) { Msg::error(this, text); });
    connect(&m_dm, &TDM::disconnectOrdered, this, [this] {
        // Set before close(), because closeEvent() reads it to skip the exit question; an ordered
        // disconnect must not wait for an answer.
        m_skipExitQuestion = true;
        close();
    });
    connect(&m_clock, &QTimer::timeout, this, &TfrmMain::tick);
    m_clock.start(1000);
    m_reminderTimer.setParent(this);
    m_reminderTimer.setObjectName(QStringLiteral("reminderTimer"));
    connect(&m_reminderTimer, &QTimer::timeout, this, &TfrmMain::tellNewlyDue);
    // Fills the date and time at once; the timer would leave them blank for the first second.
    tick();
}

TfrmMain::~TfrmMain() = default;

// Both grids show the same dataset. DBGridEh1 is the visible one, whose columns follow the stored
// settings, while the hidden DBGridEh2 keeps the full set from gridColumns() and serves
// exportList().
void TfrmMain::setUpGrids()
{
    const QList<DataGrid::Column> columns = contractlist::gridColumns();
    ui->DBGridEh1->setDataset(&m_dm.UniQry1());
    ui->DBGridEh1->setColumns(columns);
    ui->DBGridEh2->setDataset(&m_dm.UniQry1());
    ui->DBGridEh2->setColumns(columns);
    ui->DBGridEh2->hide();
    ui->DBGridEh1->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *item : GridPopup)
        ui->DBGridEh1->view()->addAction(findChild<QAction *>(QLatin1String(item)));
    // A double click goes through the command table, so it asks the same permission as the menu
    // item. The result of the search is dereferenced directly, which means the Menu_htgl_modify
    // row has to stay in the table.
    connect(ui->DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this] {
        runCommand(*std::find_if(commands().begin(), commands().end(),
                                 [](const Command &c) { return qstrcmp(c.action, "Menu_htgl_modify") == 0; }));
    });
    ui->TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui->TreeView1->addAction(ui->pop_savetreeviewwidth);
    connect(ui->TreeView1, &QTreeWidget::itemSelectionChanged, this, &TfrmMain::treeChanged);
}

// Each command asks its permission at the moment of the click, then runs.
void TfrmMain::connectCommands()
{
    for (const Command &command : commands()) {
        const auto run = [this, &command] { runCommand(command); };
        whenTriggered(findChild<QObject *>(QLatin1String(command.action)), this, run);
        for (const char *source : command.alsoFrom)
            whenTriggered(findChild<QObject *>(QLatin1String(source)), this, run);
    }
}

void TfrmMain::runCommand(const Command &command)
{
    // A null permission means that the command is open to everyone, and nothing is asked.
    if (command.permission && !permitted(this, m_dm.db(), command.permission))
        return;
    command.run(*this);
}

template <typename Window> void TfrmMain::openModal()
{
    // The temporary window lives until exec() returns. A class used here needs a constructor that
    // takes the TDM and a parent widget.
    Window(m_dm, this).exec();
}

// The editor writes through the list, so the grid shows what it saved without a new query.
template <Tfrmhtgl_add::Mode mode> void TfrmMain::editContract()
{
    Dataset &list = m_dm.UniQry1();
    // Only Modify is stopped here for a closed or empty list; the other modes open the editor with
    // whatever the list holds.
    if (mode == Tfrmhtgl_add::Mode::Modify && (!list.isOpen() || list.isEmpty())) {
        Msg::information(this, QStringLiteral("没有要修改的合同数据！"));
        return;
    }
    Tfrmhtgl_add editor(m_dm, list, mode, this);
    editor.exec();
    showPending();  // a contract submitted in the editor may wait for this operator
    if (editor.customFieldsRenamed())
        applyDisplaySettings();
}

// The chosen contracts' numbers go to the batch window; the list is read again after a change.
template <typename Window> void TfrmMain::batchEdit()
{
    Dataset &list = m_dm.UniQry1();
    const QList<int> rows = ui->DBGridEh1->selectedRows();
    if (!list.isOpen() || rows.isEmpty()) {
        Msg::information(this, QStringLiteral("请在表格内用Shift或Ctrl键并配合鼠标左键选择要批量修改的合同！"),
                         QStringLiteral("提醒"));
        return;
    }
    // Contract numbers are collected before the window opens, so the batch identifies its
    // contracts by number and not by row positions, which can change.
    QStringList numbers;
    for (int row : rows)
        numbers << list.value(row, QStringLiteral("htbh")).toString().trimmed();
    Window window(m_dm, numbers, this);
    // Repeats the current query with the values it was opened with, so a class filter or search
    // stays in force after the change.
    if (window.exec() == QDialog::Accepted)
        openList(list.sql(), m_listValues);
}

// Windows that change the grid's titles or columns: the grid shows their settings at once.
template <typename Window> void TfrmMain::changeGrid()
{
    Window(m_dm, this).exec();
    applyDisplaySettings();
}

// Widths and places of the columns as they are now. Every column keeps a place of its own:
// hidden ones keep theirs, so no two rows of the settings share one.
void TfrmMain::saveGridLayout()
{
    const bool saved = guarded(this, [this] {
        const BusyCursor busy;
        Database &db = m_dm.db();
        // All columns are written in one transaction, so a failure halfway cannot leave a mixture
        // of old and new places.
        Transaction tx(db);
        const QList<DataGrid::Column> &columns = ui->DBGridEh1->columns();
        for (int position = 0; position < columns.size(); ++position) {
            const DataGrid::Column &c = columns[position];
            // A hidden column keeps its stored width, because only its place is written. For
            // example, a hidden column at position 3 gets index_id 3 and its f_width stays
            // untouched.
            if (c.visible)
                db.exec(QStringLiteral("update fieldshow set f_width=?, index_id=? where field=?"),
                        {ui->DBGridEh1->view()->columnWidth(position), position, c.field});
            else
                db.exec(QStringLiteral("update fieldshow set index_id=? where field=?"), {position, c.field});
        }
        tx.commit();
    });
    if (saved)
        Msg::information(this, QStringLiteral("表格属性保存成功！"));
}

// The tree beside the list shows the classes as they are now.
void TfrmMain::maintainContractClasses()
{
    Tfrmhtfl::maintain(this, m_dm);
    guarded(this, [this] { buildTree(); });
}

// Settings that are part of the window's title.
template <typename Window> void TfrmMain::editTitleSettings()
{
    Window window(m_dm, this);
    if (window.exec() == QDialog::Accepted)
        setWindowTitle(window.mainWindowTitle());
}

// The search replaces the list's query; 显示全部 and the tree bring the register back.
void TfrmMain::combinedSearch()
{
    Tfrmhtzhsearch window(m_dm, this);
    if (window.exec() == QDialog::Accepted) {
        // This function does not open the list itself but must remember the values that belong to
        // the search's SQL; otherwise the next reread after a batch edit or an import would bind
        // the values of the earlier query.
        m_listValues = window.query().values;
        ui->DBGridEh1->clearSelection();
    }
}

void TfrmMain::changeOperator()
{
    if (Tfrmrelogin(m_dm, this).exec() == QDialog::Accepted)
        showOperator();
}

void TfrmMain::changePassword()
{
    Tfrmsetquanxian_edit(m_dm, share::current_czy, this).exec();
}

void TfrmMain::exitProgram()
{
    close();
}

// Returns false when the login window is left without success, and then nothing is loaded. The
// operator is shown before the contents.
bool TfrmMain::login()
{
    if (Tfrmlogin(m_dm, this).exec() != QDialog::Accepted)
        return false;
    showOperator();
    showContents();
    return true;
}

void TfrmMain::showContents()
{
    if (share::login_ok != 1 || !m_dm.isDatabaseOpen())
        return;
    // An earlier ordered disconnect may have set this; after a new login, closing the window asks
    // again.
    m_skipExitQuestion = false;
    guarded(this, [this] {
        BusyCursor busy;
        QSqlQuery settings = m_dm.db().exec(
            QStringLiteral("select softname, gs_name, main_treeview_width, httx_alert, httx_days from baseset"));
        const bool found = settings.next();
        if (found) {
            setWindowTitle(titleWithCompany(settings.value(0).toString(), settings.value(1).toString(), 4));
            // Kept until the window is laid out: showEvent() applies it later if the window is
            // still hidden. A missing or negative width becomes 0, which means that nothing is
            // pending.
            m_pendingTreeWidth = std::max(settings.value(2).toInt(), 0);
            if (isVisible())
                applyTreeWidth();
        }
        buildTree();
        // An empty tree has no node whose selection could open the list through treeChanged(), so
        // the whole register is opened directly.
        if (ui->TreeView1->topLevelItemCount() == 0)
            openList(QLatin1String(contractlist::AllContracts));
        applyDisplaySettings();
        // Stopped first, so that a reload with reminders switched off does not leave the earlier
        // timer running.
        m_reminderTimer.stop();
        if (found && settings.value(3).toInt() == 1) {
            QTimer::singleShot(1000, this, &TfrmMain::showReminders);
            watchReminders(settings.value(4).toInt());
        }
    });
    ui->Panel1->showKeywordPanel();
    ui->PageControl1->setCurrentIndex(0);
}

// Shown once after the login when the installation asks for it, unless it is already open.
void TfrmMain::showReminders()
{
    openReminders(std::nullopt);
}

// Every `ReminderMinutes` of Cli_PactIni.ini (15 when not set).
void TfrmMain::watchReminders(int days)
{
    // toInt() leaves this false for a missing or non-numeric entry. Together with the check for a
    // positive number, "5" gives 5 minutes, while "abc", "0" and "-3" all fall back to 15.
    bool set = false;
    const int minutes = clientsettings::value(m_dm.settingsDir(), QStringLiteral("ReminderMinutes")).toInt(&set);
    m_reminderWatch.start(m_dm.db(), days);
    m_reminderTimer.start(std::chrono::minutes(set && minutes > 0 ? minutes : 15));
}

// Called by the reminder timer. It reports only what the watch calls new since it was last asked,
// in the tray where there is one and otherwise in the status bar, and stays silent when there is
// nothing new.
void TfrmMain::tellNewlyDue()
{
    if (share::login_ok != 1 || !m_dm.isDatabaseOpen())
        return;
    QList<ReminderWatch::Item> items;
    QStringList pending;
    try {
        items = m_reminderWatch.newlyDue(m_dm.db());
        pending = m_reminderWatch.newlyPending(m_dm.db());
    } catch (const DbError &) {
        return;  // no box unasked: the next look tries again
    }
    if (items.isEmpty() && pending.isEmpty())
        return;
    ReminderMessage message = reminderMessage(items);
    addPendingLine(message, pending);
    showPending();
    // The click on a tray message comes later, so the page to open is stored. The click handler
    // reads it at that moment and thus opens the page of the latest message.
    m_toldPage = message.firstPage;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // for five minutes: the message covers the operator's name and the clock meanwhile
        statusBar()->showMessage(message.title + QStringLiteral("：") + QString(message.text).replace(u'\n', u'；'),
                                 5 * 60 * 1000);
        return;
    }
    // The tray icon is created with the first message and reused, so its click handler is
    // connected only once.
    if (!m_tray) {
        const QIcon icon =
            windowIcon().isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation) : windowIcon();
        m_tray = new QSystemTrayIcon(icon, this);
        m_tray->setToolTip(windowTitle());
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] { openReminders(m_toldPage); });
        m_tray->show();
    }
    m_tray->showMessage(message.title, message.text, QSystemTrayIcon::Information);
}

void TfrmMain::openReminders(std::optional<reminders::Page> page)
{
    if (share::login_ok != 1 || !m_dm.isDatabaseOpen())
        return;
    // The reminder window may already be open, from the menu or an earlier reminder. It is reused,
    // since a second modal window would stack on top of it; without a given page it is left
    // exactly as it stands.
    if (Tfrmhttx *open = findChild<Tfrmhttx *>()) {
        if (page) {
            open->showPage(*page);
            open->raise();
        }
        return;
    }
    Tfrmhttx window(m_dm, this);
    if (page)
        window.showPage(*page);
    window.exec();
}

void TfrmMain::buildTree()
{
    classtree::fill(ui->TreeView1, m_dm.db(), treeDef(Tree::ContractClasses));
}

void TfrmMain::treeChanged()
{
    const QTreeWidgetItem *node = ui->TreeView1->currentItem();
    if (!node)
        return;
    // A node without a parent is the root, which the filter is told separately, because the root's
    // name is not a contract class like the others.
    openQuery(contractlist::classFilter(!node->parent(), node->text(0)));
}

void TfrmMain::openList(const QString &sql, const QVariantList &values)
{
    guarded(this, [&] {
        BusyCursor busy;
        m_dm.UniQry1().open(sql, values);
        // Stored only after open() succeeded, so a failed query does not replace the remembered
        // values. Rereads pass m_listValues itself as the argument, which makes this a harmless
        // self-assignment.
        m_listValues = values;
        // The selection holds row numbers of the previous result, which would point at other
        // contracts now.
        ui->DBGridEh1->clearSelection();
    });
}

void TfrmMain::openQuery(const BoundQuery &query)
{
    openList(query.sql, query.values);
}

void TfrmMain::applyDisplaySettings()
{
    guarded(this, [this] {
        BusyCursor busy;
        QSqlQuery rows =
            m_dm.db().exec(QStringLiteral("select field, f_name, f_width, is_show from fieldshow order by index_id"));
        // Rows arrive in index_id order and are laid over the grid's columns one by one: the row
        // with the lowest index_id describes column 0, whatever field stood there before. The loop
        // ends with the shorter of the two, so surplus settings are ignored and surplus columns
        // keep their state.
        for (int position = 0; rows.next() && position < ui->DBGridEh1->columns().size(); ++position) {
            DataGrid::Column &c = ui->DBGridEh1->column(position);
            c.visible = rows.value(3).toInt() == 1;
            c.field = rows.value(0).toString();  // hidden too: saving the layout names every column
            c.title = rows.value(1).toString();
            c.width = rows.value(2).toInt();
        }
        ui->DBGridEh1->applyColumns();
    });
}

void TfrmMain::refresh()
{
    // Clears the search bar as well, so its fields do not suggest a filter that the full list no
    // longer has.
    ui->Panel1->reset();
    openList(QLatin1String(contractlist::AllContracts));
    showPending();
}

void TfrmMain::showPending()
{
    guarded(this, [this] {
        const qint64 waiting = approval::pendingCount(m_dm.db());
        // An empty text hides the count when nothing waits.
        m_pendingPanel->setText(waiting > 0 ? QStringLiteral("待审批：%1").arg(waiting) : QString());
    });
}

void TfrmMain::moveContract(bool submitting)
{
    Dataset &list = m_dm.UniQry1();
    if (!list.isOpen() || list.isEmpty() || list.currentRow() < 0) {
        Msg::information(this, QStringLiteral("请先选择合同！"));
        return;
    }
    // The contract is taken from the list's current row, before the closing refresh() reopens the
    // dataset and loses that position.
    const qint64 contract = list.field(QStringLiteral("id")).toLongLong();
    QString state;
    const bool moved = guarded(this, [&] {
        state = submitting ? approval::submit(m_dm.db(), contract) : approval::withdraw(m_dm.db(), contract, {});
    });
    // On failure guarded() returns false; without this return the empty state would be reported as
    // a contract that needs no approval.
    if (!moved)
        return;
    Msg::information(
        this, state.isEmpty() ? QStringLiteral("该合同无需审批。") : QStringLiteral("合同的审批状态：%1").arg(state));
    refresh();
}

void TfrmMain::deleteContracts()
{
    Dataset &list = m_dm.UniQry1();
    if (!list.isOpen() || list.isEmpty()) {
        Msg::information(this, QStringLiteral("没有要删除的合同数据！"));
        return;
    }
    QList<int> rows = ui->DBGridEh1->selectedRows();
    // Only two or more selected rows make a batch. With none or one selected, the current row is
    // the one deleted, and the question names its number and title.
    const bool batch = rows.size() > 1;
    if (!batch)
        rows = {list.currentRow()};
    const QString question = batch
        ? QStringLiteral("确实要批量删除选择中的这些合同资料吗？  (共计：%1条)").arg(rows.size())
        : QStringLiteral("确实要删除该合同(合同编号：%1，合同名称：%2)吗？")
              .arg(list.field(QStringLiteral("htbh")).toString(), list.field(QStringLiteral("htmc")).toString());
    if (!Msg::question(this, question))
        return;
    // Built in the same order as rows, so that the index of a missing number leads back to its row
    // in the list. Sorting rows before that look-up would break the match.
    QStringList numbers;
    for (int row : rows)
        numbers << list.value(row, QStringLiteral("htbh")).toString().trimmed();
    QString missing;
    bool deleted = false;
    if (!guarded(this, [&] {
            BusyCursor busy;
            deleted = contractlist::deleteContracts(m_dm.db(), numbers, &missing);
        }))
        return;
    // No exception was thrown, but a contract was no longer there. Only that one leaves the list
    // and the operator is told its number in a batch; the function ends here without removing the
    // other rows.
    if (!deleted) {
        if (batch)
            Msg::warning(this,
                         QStringLiteral("所选择合同编号为：%1 的合同资料不存在，可能已被其它客户端删除！").arg(missing),
                         QStringLiteral("批量删除错误"));
        else
            Msg::warning(this, QStringLiteral("准备删除的这条合同记录不存在，可能已经被其它客户端删除！"));
        // it is gone: it leaves the list, the others stay
        list.forget(rows.at(numbers.indexOf(missing)));
        return;
    }
    // Rows are forgotten from the bottom up, because removing one shifts those below it. With rows
    // 2 and 5, forgetting 2 first would move the contract of row 5 to row 4, and the next call
    // would drop the wrong one.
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

// No busy cursor here: the export asks for the file and may show boxes, and shows its own progress.
void TfrmMain::exportList()
{
    Dataset &list = m_dm.UniQry1();
    if (!list.isOpen() || list.isEmpty()) {
        Msg::information(this, QStringLiteral("表格内没有要导出的合同信息记录！"));
        return;
    }
    if (!Msg::question(this, QStringLiteral("确实要导出合同信息数据到EXCEL文件吗？")))
        return;
    // The hidden grid is exported, so the file has the full column set in its fixed order,
    // whatever columns the operator has hidden or moved in the visible grid.
    guarded(this, [this] { m_export->ExportGrid(ui->DBGridEh2); });
}

// The list is read again after each import, so the new contracts show behind the import window.
void TfrmMain::importContracts()
{
    Tfrmht_in_excel window(m_dm, this);
    // The signal arrives while exec() below is still running, which is why the connection must be
    // made first. The reread uses the current SQL with its own values and so keeps the filter in
    // force.
    connect(&window, &SheetImportDialog::rowsImported, this, [this] { openList(m_dm.UniQry1().sql(), m_listValues); });
    window.exec();
}

void TfrmMain::printContract(const ContractPrint &print)
{
    contractprints::run(this, m_dm.db(), m_dm.UniQry1(), print, contractprints::Purpose::Print);
}

void TfrmMain::saveTreeWidth()
{
    if (guarded(this, [this] {
            BusyCursor busy;
            // The update has no condition and so sets the width in every row of baseset;
            // showContents() reads the first row. The success message appears only when guarded()
            // reports that nothing failed.
            m_dm.db().exec(QStringLiteral("update baseset set main_treeview_width=?"), {ui->TreeView1->width()});
        }))
        Msg::information(this, QStringLiteral("导航栏宽度保存成功！"), QStringLiteral("提醒"));
}

// Before the window is laid out the splitter is too small to give the tree its width.
void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    applyTreeWidth();
}

void TfrmMain::applyTreeWidth()
{
    // exchange() takes the width and resets it to 0, so it is applied once and a later show event
    // does not undo the operator's own dragging. With a splitter 1000 wide and a width of 220 the
    // list gets 780; a width beyond the splitter still leaves the list 1.
    if (const int width = std::exchange(m_pendingTreeWidth, 0); width > 0)
        ui->Splitter2->setSizes({width, std::max(ui->Splitter2->width() - width, 1)});
}

void TfrmMain::tick()
{
    static const QStringList weekdays = QStringLiteral("星期日 星期一 星期二 星期三 星期四 星期五 星期六").split(u' ');
    // Read once, so that date, weekday and time agree even when a tick falls on midnight.
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[2]->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    // Qt counts Monday as 1 and Sunday as 7, while the list begins with Sunday: 7 % 7 gives 0 for
    // Sunday, and 1 to 6 stay as they are.
    m_panels[3]->setText(weekdays[now.date().dayOfWeek() % 7]);
    m_panels[4]->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

// The index goes straight into m_panels, so the caller must pass an existing panel; 0 holds the
// operator, 2 the date, 3 the weekday and 4 the time.
QString TfrmMain::panelText(int panel) const
{
    return m_panels[panel]->text();
}

void TfrmMain::showOperator()
{
    m_panels[0]->setText(QStringLiteral("当前操作员：") + share::current_czy);
    showPending();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The question comes last in the condition, so it appears only for a logged-in operator whose
    // session was not ended by order. A refusal returns before finish(), which leaves the data
    // module working.
    if (share::login_ok == 1 && !m_skipExitQuestion && !Msg::question(this, exitQuestion())) {
        event->ignore();
        return;
    }
    m_dm.finish();
    event->accept();
}
