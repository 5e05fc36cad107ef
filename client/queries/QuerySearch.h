#pragma once
#include "client/queries/queryview.h"
#include "common/db/boundquery.h"

#include <QDialog>

class TDM;

// The search of a list window: its criteria, in part or exact, built from the window's view.
class QuerySearch : public QDialog
{
    Q_OBJECT
public:
    QuerySearch(TDM &dm, const QueryView &view, QWidget *parent = nullptr);

    // The list's query, once the dialog was accepted.
    const BoundQuery &query() const { return m_query; }

private:
    QWidget *addCriterion(const Criterion &criterion);
    void search();

    TDM &m_dm;
    const QueryView &m_view;
    BoundQuery m_query;
};
