#pragma once
#include "common/db/dataset.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Tfrmspdb;
}
class TDM;

// The contracts waiting for the operator's decision: 同意 or 驳回 the current one with the
// comment typed; the list follows at once.
class Tfrmspdb : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmspdb(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmspdb() override;

    const Dataset &list() const { return m_list; }

private:
    void refresh();
    void decide(bool agree);

    std::unique_ptr<Ui::Tfrmspdb> ui;
    TDM &m_dm;
    Dataset m_list;
};
