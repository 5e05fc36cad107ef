#pragma once
#include "client/reference/partners.h"
#include "common/db/boundquery.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmwldwzl_search;
}
class TDM;

// The partner query: every filled field, as a part of the text (fuzzy) or the whole of it
// (exact); accepted with the register's new query.
class Tfrmwldwzl_search : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmwldwzl_search(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmwldwzl_search() override;

    const BoundQuery &query() const { return m_query; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillClasses();
    // A class typed as part of its name or short code becomes the class's name.
    void completeClass();
    void search();

    std::unique_ptr<Ui::Tfrmwldwzl_search> ui;
    TDM &m_dm;
    BoundQuery m_query;
};
