#pragma once
#include "client/register/contractlist.h"
#include "common/db/boundquery.h"

#include <QWidget>
#include <memory>

namespace Ui {
class SearchBar;
}
class TDM;

// The quick search above the contract grid: the field list, one input panel per kind of field,
// the initials completion of the keyword and the search button. It builds the query (through
// contractlist) and hands it to the window, which opens the list.
class SearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit SearchBar(QWidget *parent = nullptr);
    ~SearchBar() override;

    // The data module whose database the search and the completion ask.
    void setDataModule(TDM *dm) { m_dm = dm; }
    // The keyword panel alone.
    void showKeywordPanel();
    // The keyword panel with no field, no keyword and no hint.
    void reset();

Q_SIGNALS:
    void searchRequested(const BoundQuery &query);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString fieldTitle() const;
    void showPanel(contractlist::Panel panel);
    void fieldChanged();
    void completeKeyword();
    void search();
    std::optional<BoundQuery> query(contractlist::Panel panel);

    std::unique_ptr<Ui::SearchBar> ui;
    TDM *m_dm = nullptr;
};
