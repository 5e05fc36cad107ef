#pragma once
#include "client/foundation/datagrid.h"
#include "client/records/recordeditors.h"
#include "common/db/boundquery.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTabWidget>

#include <optional>
#include <vector>

class Dataset;
class Dialect;
class TDBGridToExcel;
class TDM;

// The follow-up records of the current contract, one pane per kind of record, under the
// contract grid.
namespace recordpanes {

// What a pane's tool bar offers.
enum class Command { Add, Modify, Delete, Export, Print };

struct Pane
{
    QList<DataGrid::Column> columns;
    const char *addRefusal;  // the list has no contract
    const char *modifyRefusal;
    const char *deleteRefusal;
    const char *deleteQuestion;  // %1: the record's numberField
    const char *numberField;     // nullptr when the question names no record
    const char *exportQuestion;
    const char *exportRefusal;
    const char *printRefusal = nullptr;
    // A record kind's pane takes these from the kind.
    std::optional<RecordKind> kind = std::nullopt;  // none: a read-only pane, newest first, exported and printed only
    const char *table = nullptr;
    const char *name = nullptr;  // names the pane's buttons (TBtn<name>_Add) and grid (DBGridEh_<Name>)
    const char *caption = nullptr;
    // A read-only pane's own statement for a contract's rows; none: the table's rows by id.
    BoundQuery (*query)(const Dialect &dialect, const QString &contract) = nullptr;
};

// The panes in the order of their tabs.
const std::vector<Pane> &all();
// The pane that shows the records of `table`; null when none does.
const Pane *paneOf(const char *table);

// The tool bar's commands, in its order.
QList<Command> commands(const Pane &pane);
QString buttonName(const Pane &pane, Command command);
QString buttonCaption(Command command);
QString gridName(const Pane &pane);
// The permission column asked before the command; empty for the export and print, which ask none.
QByteArray permission(const Pane &pane, Command command);
QString deleteQuestion(const Pane &pane, const Dataset &records);

}  // namespace recordpanes

// The records behind the panes. Only the active pane follows the contract list; the others keep
// what they showed when they were last active.
class RecordPanes : public QObject
{
    Q_OBJECT
public:
    explicit RecordPanes(TDM &dm, QObject *parent = nullptr);

    Dataset &records(int pane) { return *m_records[size_t(pane)]; }
    int active() const { return m_active; }
    // Whether the list has a contract to add records to.
    bool hasContract() const;
    // Makes `pane` the one that follows the list and reads its records now. Throws DbError.
    void activate(int pane);
    // Reads the active pane again when the list's current contract is not the one it shows. A
    // contract being edited is followed once it is saved: an editor of records may hold the
    // pane's records meanwhile. A read-only pane shows what the list's changes wrote: it is read
    // again when `listChanged`. Throws DbError.
    void follow(bool listChanged = false);

private:
    std::optional<QString> currentContract() const;
    void show(int pane, const std::optional<QString> &contract);

    TDM &m_dm;
    std::vector<Dataset *> m_records;
    std::vector<std::optional<QString>> m_shown;  // the contract each pane shows; none when closed
    int m_active = 0;
};

// The tabs under the contract grid: per pane a tool bar and a read-only grid of its records.
class RecordPaneTabs : public QTabWidget
{
    Q_OBJECT
public:
    explicit RecordPaneTabs(QWidget *parent = nullptr);

    // Builds the panes over the data module's contract list; exports go through `exporter`.
    void setUp(TDM &dm, TDBGridToExcel &exporter);

private:
    QWidget *page(int pane);
    void followList(bool listChanged = false);
    void run(int pane, recordpanes::Command command);
    void add(int pane);
    void modify(int pane);
    void remove(int pane);
    void exportRecords(int pane);
    void printRecords(int pane);
    // The pane's records, or false after its refusal.
    bool hasRecords(int pane, const char *refusal);

    TDM *m_dm = nullptr;
    TDBGridToExcel *m_exporter = nullptr;
    RecordPanes *m_panes = nullptr;
    std::vector<DataGrid *> m_grids;
};
