#include "client/register/contractprints.h"

#include "client/output/reportlayout.h"
#include "client/output/reportpreview.h"
#include "client/register/recordpanes.h"
#include "common/db/approval.h"
#include "common/db/contractcolumns.h"
#include "common/db/database.h"
#include "common/db/recordkinds.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

namespace contractprints {
namespace {

// After the contract and its records: the contract's approval sheet.
size_t approvalSet()
{
    return 1 + recordkinds::all().size();
}

QString datasetName(size_t index)
{
    // Indexes count from 0 and the names from 1: m_sets[0] is RMDBDataSet1, m_sets[5] is
    // RMDBDataSet6.
    return QStringLiteral("RMDBDataSet%1").arg(index + 1);
}

// The contract with all its records, then with the records of each kind, then the others.
std::vector<ContractPrint> definePrints()
{
    std::vector<ContractPrint> prints = {
        {"Menu_Print_CurrentHtinfo",
         "htprint_dqht",
         "当前合同详单",
         "CurrentHt",
         false,
         (1u << recordkinds::all().size()) - 1,
         {"TBtn_printht", "pop_PrintHtinfo"}},
    };
    for (const RecordKindDef &kind : recordkinds::all())
        prints.push_back({kind.print.action,
                          kind.print.permission,
                          kind.print.caption,
                          kind.print.layout,
                          false,
                          1u << unsigned(kind.kind),
                          {}});
    prints.insert(prints.end(),
                  {
                      {"Menu_Print_HtAll", "htprint_htzlinfo", "合同资料列表", "AllHtInfo", true, 0, {}},
                      {"Menu_Print_HtInfo_One", "htprint_htys1", "合同样式一", "Htys1", false, 0, {}},
                      {"Menu_Print_HtInfo_Two", "htprint_htys2", "合同样式二", "Htys2", false, 0, {}},
                  });
    return prints;
}

}  // namespace

const std::vector<ContractPrint> &all()
{
    static const std::vector<ContractPrint> prints = definePrints();
    return prints;
}

QString layoutFile(const ContractPrint &print)
{
    return ReportLayout::installedFile(QLatin1String(print.layout));
}

PrintData::PrintData(Database &db) : m_db(db)
{
    const size_t sets = approvalSet() + 1;
    for (size_t i = 0; i < sets; ++i) {
        m_sets.push_back(std::make_unique<Dataset>());
        m_sets[i]->setDatabase(&db);
        m_report.setDataset(datasetName(i), m_sets[i].get());
    }
    // the designer lists the datasets and fields by these: the contract's as its grid shows them,
    // the records' as their panes do
    m_report.setDatasetTitle(datasetName(0), QStringLiteral("合同"));
    for (const ContractColumn &column : contractColumns())
        m_sets[0]->setFieldTitle(QLatin1String(column.field), QString::fromUtf8(column.title));
    for (const RecordKindDef &kind : recordkinds::all()) {
        const recordpanes::Pane *pane = recordpanes::paneOf(kind.table);
        const size_t set = 1 + size_t(kind.kind);
        m_report.setDatasetTitle(datasetName(set), QString::fromUtf8(pane->caption).trimmed());
        for (const DataGrid::Column &column : pane->columns)
            m_sets[set]->setFieldTitle(column.field, column.title);
    }
    m_report.setDatasetTitle(datasetName(approvalSet()), QStringLiteral("审批单"));
    const std::pair<const char *, const char *> sheetTitles[] = {
        {"xh", "步骤"}, {"bzmc", "步骤名称"}, {"czy", "审批人"}, {"dz", "审批"}, {"yj", "意见"}, {"czsj", "时间"}};
    for (const auto &[field, title] : sheetTitles)
        m_sets[approvalSet()]->setFieldTitle(QLatin1String(field), QString::fromUtf8(title));
}

void PrintData::open(const ContractPrint &print, const QString &contractNumber)
{
    if (print.wholeList)
        m_sets[0]->open(QStringLiteral("select * from pactinfo order by id"));
    else
        m_sets[0]->open(QStringLiteral("select * from pactinfo where htbh=?"), {contractNumber});
    for (const RecordKindDef &kind : recordkinds::all()) {
        if (print.records & (1u << unsigned(kind.kind)))
            m_sets[1 + size_t(kind.kind)]->open(
                QStringLiteral("select * from %1 where htbh=? order by id").arg(QLatin1String(kind.table)),
                {contractNumber});
    }
    if (!print.wholeList) {
        const BoundQuery sheet = approval::sheet(m_db, contractNumber);
        m_sets[approvalSet()]->open(sheet.sql, sheet.values);
    }
    m_report.setValue(QStringLiteral("company"), m_db.scalar(QStringLiteral("select gs_name from baseset")).toString());
    m_report.setValue(QStringLiteral("title"), QString::fromUtf8(print.title));
}

QString currentContract(const Dataset &list)
{
    // A closed list and a list without a current row both give the empty number that run() tests
    // for.
    return list.isOpen() && list.currentRow() >= 0 ? list.field(QStringLiteral("htbh")).toString() : QString();
}

void run(QWidget *parent, Database &db, const Dataset &list, const ContractPrint &print, Purpose purpose)
{
    // The purpose changes only the verb in the two refusals; data and preview are the same for
    // both. run() itself asks no permission.
    const QString verb = purpose == Purpose::Print ? QStringLiteral("打印") : QStringLiteral("预览");
    const QString contract = currentContract(list);
    if (!print.wholeList && contract.isEmpty()) {
        Msg::information(parent, QStringLiteral("表格内没有要%1的当前合同信息！").arg(verb));
        return;
    }
    PrintData data(db);
    guarded(parent, [&] {
        {
            // The inner block ends the hourglass before a message box or the preview opens.
            BusyCursor busy;
            data.open(print, contract);
        }
        // This return leaves only the lambda. The list can be judged empty only after the query
        // has run, unlike the current contract, which is checked before anything is opened.
        if (print.wholeList && data.contracts().isEmpty()) {
            Msg::information(parent, QStringLiteral("没有要%1的合同数据！").arg(verb));
            return;
        }
        ReportPreview::showLayout(parent, QLatin1String(print.layout), data.report(), QString::fromUtf8(print.title));
    });
}

}  // namespace contractprints
