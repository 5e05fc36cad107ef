#pragma once
#include "common/db/recordkinds.h"

class Dataset;
class QWidget;
class TDM;

enum class RecordMode { Add, Modify };

// Opens the editor of `kind` modally. `records` is the list of the current contract's records
// (the current contract is that of dm.UniQry1()): adding appends to it, modifying changes its
// current row, and the editor steps through it. The caller has asked the permission and refused
// an empty list.
void editRecord(RecordKind kind, RecordMode mode, TDM &dm, Dataset &records, QWidget *parent);
