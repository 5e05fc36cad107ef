/*
 * Keeps one constant table of the follow-up record kinds and answers lookups from it. The table is
 * built on the first call of all() and then shared by reference, so of() and tables() read the
 * same rows, while permission() works on a row its caller passes in.
 */
#include "common/db/recordkinds.h"

// One row per kind, its fields in the order RecordKindDef declares them.
// clang-format off
const std::vector<RecordKindDef> &recordkinds::all()
{
    static const std::vector<RecordKindDef> kinds = {
        {RecordKind::Payment, "sfkjl", "sfkjl", "合同收付款记录", "  收付款记录  ", "sfbh", "SF", "SFKID_Add", "sfrq",
         {"Menu_Print_HtAndSfkinfo", "htprint_dqht_sfkjl", "当前合同及收付款记录", "CurrentHt_Sfkinfo"}},
        {RecordKind::Execution, "htzxqk", "zxqk", "合同执行情况", "  执行情况  ", nullptr, nullptr, nullptr, "rq",
         {"Menu_Print_HtAndZxqkinfo", "htprint_dqht_zxqk", "当前合同及执行情况", "CurrentHt_Zxqk"}},
        {RecordKind::Change, "htbgqk", "htbg", "合同变更", "  合同变更  ", "bgbh", "BG", "HtbgID_Add", "bgrq",
         {"Menu_Print_HtAndBginfo", "htprint_dqht_bgqk", "当前合同及变更情况", "CurrentHt_Htbg"}},
        {RecordKind::Breach, "htwyqk", "htwy", "合同违约", "  合同违约  ", "wybh", "WY", "HtwyID_Add", "wyksrq",
         {"Menu_Print_HtAndWyinfo", "htprint_dqht_wyqk", "当前合同及违约情况", "CurrentHt_Htwy"}},
        {RecordKind::Claim, "htspqk", "htsp", "合同索赔", "  合同索赔  ", "spbh", "SP", "HtspID_Add", "sprq",
         {"Menu_Print_HtAndSpinfo", "htprint_dqht_spqk", "当前合同及索赔情况", "CurrentHt_Htsp"}},
    };
    return kinds;
}
// clang-format on

const RecordKindDef &recordkinds::of(RecordKind kind)
{
    // The enum's value is the row's position, so the rows must stay in the enum's order: Claim is
    // 4 and takes the fifth row.
    return all()[size_t(kind)];
}

QStringList recordkinds::tables()
{
    QStringList names;
    for (const RecordKindDef &def : all())
        names << QLatin1String(def.table);
    return names;
}

QByteArray recordkinds::permission(const RecordKindDef &def, RecordCommand command)
{
    static const char *const suffixes[] = {"_add", "_edit", "_delete"};
    // The command's value picks the suffix, so the array follows RecordCommand: Execution with
    // Modify (1) gives htgl_zxqk_edit, from the name, not the table htzxqk.
    return QByteArray("htgl_") + def.name + suffixes[int(command)];
}
