#pragma once
#include <QDialog>

namespace Ui {
class GridFindDialog;
}
class DataGrid;

// The find dialog every grid opens with Ctrl+F: a text, the whole cell or a part of it, next and
// previous. It stays open beside the grid while the operator steps through the hits.
class GridFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GridFindDialog(DataGrid *grid);
    ~GridFindDialog() override;

private:
    void find(bool forward);

    Ui::GridFindDialog *ui;
    DataGrid *m_grid;
};
