#pragma once
#include "common/db/dataset.h"

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmsetquanxian;
}
class QTreeWidgetItem;
class TDM;

// The permissions of each operator, in groups; "系统管理员" keeps all of them.
class Tfrmsetquanxian : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmsetquanxian(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmsetquanxian() override;

    // The item of a permission column (for tests).
    QTreeWidgetItem *itemOf(const QString &column) const;

private:
    void buildTree();
    void load();
    void grant();

    std::unique_ptr<Ui::Tfrmsetquanxian> ui;
    TDM &m_dm;
    Dataset m_operators;
};
