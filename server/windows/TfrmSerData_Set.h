#pragma once
#include "server/core/setup.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmSerData_Set;
}

// Where the contract database is: test a connection, create the database, save the settings
// for the server and the hand-over values for the clients.
class TfrmSerData_Set : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSerData_Set(const QString &settingsDir, QWidget *parent = nullptr);
    ~TfrmSerData_Set() override;

private:
    SetupFields fields() const;
    bool refuseMissing(const SetupFields &fields);
    void engineChanged();
    void test();
    void install();
    void save();

    std::unique_ptr<Ui::TfrmSerData_Set> ui;
    QString m_dir;
    QString m_workstationUser;  // as saved before, when it named one
    // The database of the last successful test and the fields it was made with: saving stores
    // exactly these.
    std::unique_ptr<Database> m_tested;
    SetupFields m_testedFields;
};
