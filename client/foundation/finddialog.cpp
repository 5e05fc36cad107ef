/*
 * Turns the dialog's buttons and the Enter key into queries for the finder it was given, and
 * reports when nothing was found.
 */
#include "client/foundation/finddialog.h"

#include "common/widgets/msg.h"
#include "ui_finddialog.h"

FindDialog::FindDialog(QWidget *parent, Finder finder)
    : QDialog(parent), ui(new Ui::FindDialog), m_finder(std::move(finder))
{
    ui->setupUi(this);
    connect(ui->BtnNext, &QPushButton::clicked, this, [this] { find(true); });
    connect(ui->BtnPrevious, &QPushButton::clicked, this, [this] { find(false); });
    connect(ui->EdtText, &QLineEdit::returnPressed, this, [this] { find(true); });
    connect(ui->BtnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because unique_ptr needs the complete Ui::FindDialog to delete it.
FindDialog::~FindDialog() = default;

void FindDialog::find(bool forward)
{
    const QString text = ui->EdtText->text();
    // An empty text is never searched for; the cursor returns to the field instead.
    if (text.isEmpty()) {
        ui->EdtText->setFocus();
        return;
    }
    if (!m_finder({text, ui->ChkWholeCell->isChecked(), forward}))
        Msg::information(this, QStringLiteral("没有找到“%1”。").arg(text), QStringLiteral("查找"));
}
