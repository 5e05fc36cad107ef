#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmdatarestore;
}
class Database;
class ServerCore;

// Replacing the database with a backup file. Every workstation is disconnected first; after a
// restore the server ends, to be started again.
class Tfrmdatarestore : public QDialog
{
    Q_OBJECT
public:
    Tfrmdatarestore(ServerCore &core, Database &db, QWidget *parent = nullptr);
    ~Tfrmdatarestore() override;

    // The database was replaced: the server must end.
    bool restored() const { return m_restored; }

private:
    void chooseFile();
    void restore();

    std::unique_ptr<Ui::Tfrmdatarestore> ui;
    ServerCore &m_core;
    Database &m_db;
    bool m_restored = false;
};
