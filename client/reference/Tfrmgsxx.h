#pragma once
#include "client/foundation/formbinding.h"
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmgsxx;
}
class TDM;

// The company's legal representative, telephone and address; the name is shown, not edited, once
// the installation has one.
class Tfrmgsxx : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmgsxx(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmgsxx() override;

    // The main window's title after saving: the product name with the company name.
    QString mainWindowTitle() const;

private:
    void load();
    void save();

    std::unique_ptr<Ui::Tfrmgsxx> ui;
    Dataset m_settings;
    FormBinding m_binding;
};
