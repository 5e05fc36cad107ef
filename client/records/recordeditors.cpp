/*
 * Maps each record kind to its dialog, which lives as a temporary and is destroyed as soon as
 * exec() returns, so the parent never has to delete it.
 */
#include "client/records/recordeditors.h"

#include "client/records/Tfrmhtbg_add.h"
#include "client/records/Tfrmhtsp_add.h"
#include "client/records/Tfrmhtwy_add.h"
#include "client/records/Tfrmhtzxqk_add.h"
#include "client/records/Tfrmsfkjl_add.h"

void editRecord(RecordKind kind, RecordMode mode, TDM &dm, Dataset &records, QWidget *parent)
{
    // No default branch, so a compiler can warn when a new kind has no case.
    switch (kind) {
    case RecordKind::Payment:
        Tfrmsfkjl_add(dm, records, mode, parent).exec();
        return;
    case RecordKind::Execution:
        Tfrmhtzxqk_add(dm, records, mode, parent).exec();
        return;
    case RecordKind::Change:
        Tfrmhtbg_add(dm, records, mode, parent).exec();
        return;
    case RecordKind::Breach:
        Tfrmhtwy_add(dm, records, mode, parent).exec();
        return;
    case RecordKind::Claim:
        Tfrmhtsp_add(dm, records, mode, parent).exec();
        return;
    }
}
