#pragma once
#include "client/records/recordeditor.h"
#include "common/db/money.h"

#include <memory>

namespace Ui {
class Tfrmsfkjl_add;
}

// A receipt or payment of the current contract. What has actually been paid never exceeds the
// contract amount: the check and the write hold the contract against other workstations.
class Tfrmsfkjl_add : public RecordEditor
{
    Q_OBJECT
public:
    Tfrmsfkjl_add(TDM &dm, Dataset &records, RecordMode mode, QWidget *parent = nullptr);
    ~Tfrmsfkjl_add() override;

protected:
    bool checked() override;
    void showEmpty() override;
    Transaction::Kind transactionKind() const override { return Transaction::Kind::Write; }
    bool mayWrite(Database &db) override;
    void refuse() override;
    QString savedText() const override;
    void loaded() override;
    void storeMore(Dataset &rows) override;

private:
    // The contract's instalments to choose from, after 自动, with `chosen` selected.
    void showInstalments(qint64 chosen);

    std::unique_ptr<Ui::Tfrmsfkjl_add> ui;
    Money m_remainder;  // what this record may carry at most, after a refusal
};
