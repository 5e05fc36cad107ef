#pragma once
#include "client/queries/recordqueries.h"

#include <QDialog>

class TDM;

// The search of a follow-up record list: its criteria, in part or exact, built from the
// window's definition.
class RecordQuerySearch : public QDialog
{
    Q_OBJECT
public:
    RecordQuerySearch(TDM &dm, const recordqueries::Definition &def, QWidget *parent = nullptr);

    // The list's query, once the dialog was accepted.
    const recordqueries::Query &query() const { return m_query; }

private:
    QWidget *addCriterion(const recordqueries::Criterion &criterion);
    void search();

    TDM &m_dm;
    const recordqueries::Definition &m_def;
    recordqueries::Query m_query;
};
