#pragma once
#include "common/db/boundquery.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmtzsjtx_search;
}
class Dialect;

// The search of the notice list by one field: its text in part or whole, one of the offered
// importance levels or categories, or a range of days.
class Tfrmtzsjtx_search : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmtzsjtx_search(const Dialect &dialect, QWidget *parent = nullptr);
    ~Tfrmtzsjtx_search() override;

    // The list's query, once the dialog was accepted.
    const BoundQuery &query() const { return m_query; }

private:
    void showInputOf(int field);
    void search();

    std::unique_ptr<Ui::Tfrmtzsjtx_search> ui;
    const Dialect &m_dialect;
    BoundQuery m_query;
};
