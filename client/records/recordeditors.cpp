#include "client/records/recordeditors.h"

void editRecord(RecordKind, RecordMode, TDM &, Dataset &, QWidget *)
{
}
