#pragma once
#include "client/foundation/cellsearch.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class FindDialog;
}

// The find dialog of grids and report previews (Ctrl+F): a text, the whole cell or a part of it,
// next and previous. It stays open beside its window while the operator steps through the hits.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows the next hit of the query; false when there is none.
    using Finder = std::function<bool(const cellsearch::Query &query)>;

    FindDialog(QWidget *parent, Finder finder);
    ~FindDialog() override;

private:
    void find(bool forward);

    std::unique_ptr<Ui::FindDialog> ui;
    Finder m_finder;
};
