#pragma once
#include "client/foundation/formbinding.h"
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmsystemset;
}
class TDM;

// The program title, the digit count of automatic partner numbers, the reminder switch and
// whether contract files are kept in the database, up to what size.
class Tfrmsystemset : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmsystemset(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmsystemset() override;

    // The main window's title after saving: the program title with the company name.
    QString mainWindowTitle() const;

private:
    void load();
    void fillEmptyDigits();
    void save();

    std::unique_ptr<Ui::Tfrmsystemset> ui;
    Dataset m_settings;
    FormBinding m_binding;
};
