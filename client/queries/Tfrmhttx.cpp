/*
 * Shows one grid per reminder page and lets the operator refresh, export, print or mark a reminder
 * as handled. Pages for which reminders::kindOf gives nothing are opened with a query that takes
 * the days of warning; the others are filled from the result of duereminders::dueOn. A tab's
 * index, its Page value and its place in m_lists and reminders::pages() are used as one number, so
 * their orders must agree. The constructor loads the days and the start-up box, and done writes
 * them back.
 */
#include "client/queries/Tfrmhttx.h"

#include "client/foundation/datagrid.h"
#include "client/foundation/datamodule.h"
#include "client/foundation/share.h"
#include "client/output/dbgridtoexcel.h"
#include "client/output/gridprinter.h"
#include "common/text/trim.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"
#include "ui_Tfrmhttx.h"

#include <QDateTime>
#include <QEvent>
#include <QRegularExpressionValidator>

using reminders::Page;
using reminders::PageView;

namespace {

// Replaces an unusable number both when the box loses focus and when the window closes.
constexpr int DefaultDays = 7;

}  // namespace

Tfrmhttx::Tfrmhttx(TDM &dm, QWidget *parent)
    : QDialog(parent), ui(new Ui::Tfrmhttx), m_dm(dm), m_export(new TDBGridToExcel(this))
{
    ui->setupUi(this);
    // The pattern lets digits through but also an empty box and 0, which refresh, eventFilter and
    // done each deal with.
    ui->Edthttxts->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui->Edthttxts));
    ui->Edthttxts->installEventFilter(this);
    for (const PageView &page : reminders::pages()) {
        DataGrid *shown = grid(int(page.page));
        shown->setDataset(&m_lists[size_t(page.page)]);
        shown->setColumns(page.columns);
    }
    connect(ui->Btnrefresh, &QPushButton::clicked, this, &Tfrmhttx::refresh);
    connect(ui->Edthttxts, &QLineEdit::returnPressed, this, &Tfrmhttx::refresh);
    connect(ui->Btnexportexcel, &QPushButton::clicked, this, &Tfrmhttx::exportPage);
    connect(ui->BtnPrint, &QPushButton::clicked, this, &Tfrmhttx::printPage);
    connect(ui->Btnexit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->Btnhandled, &QPushButton::clicked, this, &Tfrmhttx::acknowledgeCurrent);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &Tfrmhttx::enableAcknowledge);
    // The button depends on the current row as well as on the tab, so each list reports its row
    // changes too.
    for (Dataset &list : m_lists)
        connect(&list, &Dataset::currentRowChanged, this, &Tfrmhttx::enableAcknowledge);
    guarded(this, [this] {
        const BusyCursor busy;
        const reminders::Settings settings = reminders::load(m_dm.db());
        ui->Chkhttx->setChecked(settings.alert);
        ui->Edthttxts->setText(QString::number(settings.days));
        for (const PageView &page : reminders::pages()) {
            // Only pages without a reminder kind take the days; the rest are filled together by
            // openDuePages.
            if (!reminders::kindOf(page.page))
                openPage(page.page, settings.days);
        }
        openDuePages();
    });
}

Tfrmhttx::~Tfrmhttx() = default;

void Tfrmhttx::showPage(Page page)
{
    ui->PageControl1->setCurrentIndex(int(page));
}

DataGrid *Tfrmhttx::grid(int page) const
{
    // The names in reminders::pages() must match the object names in the form, as findChild
    // returns null when nothing matches.
    return findChild<DataGrid *>(QLatin1String(reminders::pages()[size_t(page)].grid));
}

void Tfrmhttx::openPage(Page page, int days)
{
    const BoundQuery query = reminders::query(page, QDate::currentDate(), days);
    Dataset &list = m_lists[size_t(page)];
    list.setDatabase(&m_dm.db());
    list.open(query.sql, query.values);
}

void Tfrmhttx::openDuePages()
{
    // Read once and shared, so the pages filled below all come from the same result; dueRows picks
    // the rows for each page.
    const QList<duereminders::Due> due = duereminders::dueOn(m_dm.db(), QDate::currentDate());
    for (const reminders::PageView &view : reminders::pages()) {
        if (!reminders::kindOf(view.page))
            continue;
        Dataset &list = m_lists[size_t(view.page)];
        list.setDatabase(&m_dm.db());
        list.openRows(reminders::dueFields(), reminders::dueRows(view.page, due));
    }
    // The lists have new rows, so whether there is a current one to handle must be decided again.
    enableAcknowledge();
}

void Tfrmhttx::enableAcknowledge()
{
    const auto page = Page(ui->PageControl1->currentIndex());
    // A row of -1 means that none is current, and a page without a reminder kind has nothing to
    // acknowledge.
    ui->Btnhandled->setEnabled(reminders::kindOf(page) && m_lists[size_t(page)].currentRow() >= 0);
}

void Tfrmhttx::acknowledgeCurrent()
{
    const auto page = Page(ui->PageControl1->currentIndex());
    const Dataset &list = m_lists[size_t(page)];
    // Repeats the button's condition, since dueAt below needs both a reminder page and a valid
    // row.
    if (!reminders::kindOf(page) || list.currentRow() < 0)
        return;
    const duereminders::Due due = reminders::dueAt(page, list, list.currentRow());
    const std::optional<QString> note = Msg::input(
        this, QStringLiteral("已处理"),
        QStringLiteral("%1 %2 %3\n处理说明（可不填）：")
            .arg(due.contract, duereminders::kindText(due.kind), due.event.toString(QStringLiteral("yyyy-MM-dd"))));
    // No value means the prompt was cancelled and nothing is recorded; an empty note is an answer
    // and goes on.
    if (!note)
        return;
    guarded(this, [&] {
        duereminders::acknowledge(m_dm.db(), due, share::current_czy, QDateTime::currentDateTime(), trimBlanks(*note));
        // Reads the reminders again after the record is written, so the pages reflect it at once.
        openDuePages();
    });
}

int Tfrmhttx::typedDays() const
{
    // toInt gives 0 for an empty box and also for a number too large for int, such as 99999999999,
    // so callers need to test only for 0.
    return trimBlanks(ui->Edthttxts->text()).toInt();
}

// The notices being reminded today do not depend on the days, so they stay as they are.
void Tfrmhttx::refresh()
{
    // Enter gets here without the box losing focus, so eventFilter has not put the default in and
    // an empty or zero box is still possible. An empty box also counts as 0 days; it is tested
    // separately only to choose the message.
    const bool empty = trimBlanks(ui->Edthttxts->text()).isEmpty();
    if (empty || typedDays() == 0) {
        Msg::information(this,
                         empty ? QStringLiteral("提醒提前天数不能为空！") : QStringLiteral("提醒提前天数不能为零！"));
        ui->Edthttxts->setFocus();
        return;
    }
    guarded(this, [this] {
        const BusyCursor busy;
        // These pages are named one by one, whereas the constructor selects them by kindOf, so
        // another page that depends on the days has to be added here too.
        for (Page page : {Page::Starting, Page::Ending, Page::NoticesStarting, Page::Outstanding})
            openPage(page, typedDays());
        openDuePages();
    });
}

// An empty box or 0 becomes the usual week again when the operator leaves it.
bool Tfrmhttx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->Edthttxts && event->type() == QEvent::FocusOut && typedDays() == 0)
        ui->Edthttxts->setText(QString::number(DefaultDays));
    // The event goes on to the dialog, so the box still completes its own focus handling.
    return QDialog::eventFilter(watched, event);
}

void Tfrmhttx::done(int result)
{
    const int days = typedDays();
    // Runs before the dialog closes, and its outcome is not tested, so a failed save does not keep
    // the window open. A typed 3 is saved as 3, a 0 as 7.
    guarded(this, [&] { reminders::save(m_dm.db(), {ui->Chkhttx->isChecked(), days > 0 ? days : DefaultDays}); });
    QDialog::done(result);
}

// The active page when it has rows; otherwise says there is nothing to `verb` and gives -1.
int Tfrmhttx::pageWithRows(const char *verb)
{
    // Page 0 is a valid answer, which is why callers test for >= 0 and the refusal is -1.
    const int page = ui->PageControl1->currentIndex();
    const Dataset &list = m_lists[size_t(page)];
    if (list.isOpen() && !list.isEmpty())
        return page;
    Msg::information(this,
                     QStringLiteral("表格内没有要%1的%2数据！")
                         .arg(QString::fromUtf8(verb), QString::fromUtf8(reminders::pages()[size_t(page)].caption)));
    return -1;
}

void Tfrmhttx::exportPage()
{
    if (const int page = pageWithRows("导出"); page >= 0)
        guarded(this, [&] { m_export->ExportGrid(grid(page)); });
}

void Tfrmhttx::printPage()
{
    if (const int page = pageWithRows("打印"); page >= 0) {
        guarded(this, [&] {
            const BusyCursor busy;
            gridprinter::preview(this, grid(page), QString::fromUtf8(reminders::pages()[size_t(page)].caption));
        });
    }
}
