#include "client/register/contractprints.h"

#include "client/output/reportlayout.h"
#include "client/output/reportpreview.h"
#include "client/register/recordpanes.h"
#include "common/db/contractcolumns.h"
#include "common/db/database.h"
#include "common/widgets/busycursor.h"
#include "common/widgets/guarded.h"
#include "common/widgets/msg.h"

namespace contractprints {
namespace {

// The follow-up tables, in the order of their report datasets RMDBDataSet2 … 6.
const char *const RecordTables[] = {"sfkjl", "htzxqk", "htbgqk", "htwyqk", "htspqk"};
constexpr unsigned AllRecords = 0x1f;

QString datasetName(size_t index)
{
    return QStringLiteral("RMDBDataSet%1").arg(index + 1);
}

}  // namespace

const std::vector<ContractPrint> &all()
{
    static const std::vector<ContractPrint> prints = {
        {"Menu_Print_CurrentHtinfo",
         "htprint_dqht",
         "当前合同详单",
         "CurrentHt",
         false,
         AllRecords,
         {"TBtn_printht", "pop_PrintHtinfo"}},
        {"Menu_Print_HtAndSfkinfo",
         "htprint_dqht_sfkjl",
         "当前合同及收付款记录",
         "CurrentHt_Sfkinfo",
         false,
         1u << 0,
         {}},
        {"Menu_Print_HtAndZxqkinfo", "htprint_dqht_zxqk", "当前合同及执行情况", "CurrentHt_Zxqk", false, 1u << 1, {}},
        {"Menu_Print_HtAndBginfo", "htprint_dqht_bgqk", "当前合同及变更情况", "CurrentHt_Htbg", false, 1u << 2, {}},
        {"Menu_Print_HtAndWyinfo", "htprint_dqht_wyqk", "当前合同及违约情况", "CurrentHt_Htwy", false, 1u << 3, {}},
        {"Menu_Print_HtAndSpinfo", "htprint_dqht_spqk", "当前合同及索赔情况", "CurrentHt_Htsp", false, 1u << 4, {}},
        {"Menu_Print_HtAll", "htprint_htzlinfo", "合同资料列表", "AllHtInfo", true, 0, {}},
        {"Menu_Print_HtInfo_One", "htprint_htys1", "合同样式一", "Htys1", false, 0, {}},
        {"Menu_Print_HtInfo_Two", "htprint_htys2", "合同样式二", "Htys2", false, 0, {}},
    };
    return prints;
}

QString layoutFile(const ContractPrint &print)
{
    return ReportLayout::installedFile(QLatin1String(print.layout));
}

PrintData::PrintData(Database &db) : m_db(db)
{
    for (size_t i = 0; i < m_sets.size(); ++i) {
        m_sets[i].setDatabase(&db);
        m_report.setDataset(datasetName(i), &m_sets[i]);
    }
    // the designer lists the datasets and fields by these: the contract's as its grid shows them,
    // the records' as their panes do
    m_report.setDatasetTitle(datasetName(0), QStringLiteral("合同"));
    for (const ContractColumn &column : contractColumns())
        m_sets[0].setFieldTitle(QLatin1String(column.field), QString::fromUtf8(column.title));
    for (size_t kind = 0; kind < std::size(RecordTables); ++kind) {
        const recordpanes::Pane *pane = recordpanes::paneOf(RecordTables[kind]);
        m_report.setDatasetTitle(datasetName(kind + 1), QString::fromUtf8(pane->caption).trimmed());
        for (const DataGrid::Column &column : pane->columns)
            m_sets[kind + 1].setFieldTitle(column.field, column.title);
    }
}

void PrintData::open(const ContractPrint &print, const QString &contractNumber)
{
    if (print.wholeList)
        m_sets[0].open(QStringLiteral("select * from pactinfo order by id"));
    else
        m_sets[0].open(QStringLiteral("select * from pactinfo where htbh=?"), {contractNumber});
    for (size_t kind = 0; kind < std::size(RecordTables); ++kind) {
        if (print.records & (1u << kind))
            m_sets[kind + 1].open(
                QStringLiteral("select * from %1 where htbh=? order by id").arg(QLatin1String(RecordTables[kind])),
                {contractNumber});
    }
    m_report.setValue(QStringLiteral("company"), m_db.scalar(QStringLiteral("select gs_name from baseset")).toString());
    m_report.setValue(QStringLiteral("title"), QString::fromUtf8(print.title));
}

QString currentContract(const Dataset &list)
{
    return list.isOpen() && list.currentRow() >= 0 ? list.field(QStringLiteral("htbh")).toString() : QString();
}

void run(QWidget *parent, Database &db, const Dataset &list, const ContractPrint &print, Purpose purpose)
{
    const QString verb = purpose == Purpose::Print ? QStringLiteral("打印") : QStringLiteral("预览");
    const QString contract = currentContract(list);
    if (!print.wholeList && contract.isEmpty()) {
        Msg::information(parent, QStringLiteral("表格内没有要%1的当前合同信息！").arg(verb));
        return;
    }
    PrintData data(db);
    guarded(parent, [&] {
        {
            BusyCursor busy;
            data.open(print, contract);
        }
        if (print.wholeList && data.contracts().isEmpty()) {
            Msg::information(parent, QStringLiteral("没有要%1的合同数据！").arg(verb));
            return;
        }
        ReportPreview::showLayout(parent, QLatin1String(print.layout), data.report(), QString::fromUtf8(print.title));
    });
}

}  // namespace contractprints
