#pragma once
#include "client/output/reportdata.h"
#include "common/db/dataset.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

// The contract prints of the main window: what each one opens and the layout it prints with.
struct ContractPrint
{
    const char *action;                  // the menu item
    const char *permission;              // asked before printing from the menu
    const char *title;                   // as the layout window lists it
    const char *layout;                  // base name of the layout file in report/
    bool wholeList;                      // every contract, whatever the list shows; else the current contract
    unsigned records;                    // record kinds it opens: bit n for RecordKind n
    std::vector<const char *> alsoFrom;  // the tool button and popup item doing the same
};

namespace contractprints {

// In the order the layout window lists them.
const std::vector<ContractPrint> &all();

// The layout file beside the program.
QString layoutFile(const ContractPrint &print);

// The datasets the layouts see: RMDBDataSet1 the contract (or every contract), RMDBDataSet2 … 6
// its records of each kind in the order of RecordKind, RMDBDataSet7 its approval sheet; every one
// is there for every layout, unopened ones without rows.
class PrintData
{
public:
    explicit PrintData(Database &db);
    // Throws DbError.
    void open(const ContractPrint &print, const QString &contractNumber);
    const Dataset &contracts() const { return *m_sets[0]; }
    const ReportData &report() const { return m_report; }

private:
    Database &m_db;
    std::vector<std::unique_ptr<Dataset>> m_sets;
    ReportData m_report;
};

// The contract number of the list's current row; empty when there is none.
QString currentContract(const Dataset &list);

// Why a print runs: from its menu item, or as a preview from the layout window (no permission
// asked there, and its own texts).
enum class Purpose { Print, Preview };

// Opens the data, loads the layout and shows the preview; refusals and errors in message boxes.
// `list` is the main window's contract list, whose current row is the current contract.
void run(QWidget *parent, Database &db, const Dataset &list, const ContractPrint &print, Purpose purpose);

}  // namespace contractprints
