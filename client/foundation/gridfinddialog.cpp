/*
 * Takes a search text and options and passes them to the grid's own find(), which moves the
 * current cell to the hit. The grid is also the dialog's parent, so Qt destroys the dialog with it
 * and m_grid stays usable.
 */
#include "client/foundation/gridfinddialog.h"

#include "client/foundation/datagrid.h"
#include "common/widgets/msg.h"
#include "ui_gridfinddialog.h"

GridFindDialog::GridFindDialog(DataGrid *grid) : QDialog(grid), ui(new Ui::GridFindDialog), m_grid(grid)
{
    ui->setupUi(this);
    connect(ui->BtnNext, &QPushButton::clicked, this, [this] { find(true); });
    connect(ui->BtnPrevious, &QPushButton::clicked, this, [this] { find(false); });
    connect(ui->EdtText, &QLineEdit::returnPressed, this, [this] { find(true); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

GridFindDialog::~GridFindDialog()
{
    delete ui;
}

void GridFindDialog::find(bool forward)
{
    const QString text = ui->EdtText->text();
    if (text.isEmpty()) {
        // Without a text there is nothing to look for, so the field gets the focus and no message
        // appears.
        ui->EdtText->setFocus();
        return;
    }
    if (!m_grid->find({text, ui->ChkWholeCell->isChecked(), forward}))
        Msg::information(this, QStringLiteral("没有找到“%1”。").arg(text), QStringLiteral("查找"));
}
