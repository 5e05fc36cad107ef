#pragma once
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmsetquanxian_add;
}
class TDM;

// Adding and deleting operators. A new operator gets the permission defaults of the database.
class Tfrmsetquanxian_add : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmsetquanxian_add(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmsetquanxian_add() override;

private:
    void add();
    void remove();
    void refuse(const QString &text, QWidget *focus, bool asError = false);

    std::unique_ptr<Ui::Tfrmsetquanxian_add> ui;
    TDM &m_dm;
    Dataset m_operators;
};
