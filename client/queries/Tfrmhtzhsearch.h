#pragma once
#include "client/queries/combinedsearch.h"
#include "common/db/boundquery.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmhtzhsearch;
}
class TDM;

// The contract list filtered by any combination of criteria: 查询 puts the search in the place of
// the list's query (the main grid shows the result) and closes the window.
class Tfrmhtzhsearch : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmhtzhsearch(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmhtzhsearch() override;

    // The query the list was opened with, once the window was accepted.
    const BoundQuery &query() const { return m_query; }
    combinedsearch::Criteria criteria() const;

private:
    void fillLists();
    void search();

    std::unique_ptr<Ui::Tfrmhtzhsearch> ui;
    TDM &m_dm;
    BoundQuery m_query;
};
