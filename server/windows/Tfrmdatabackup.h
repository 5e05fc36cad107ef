#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmdatabackup;
}
class Database;

// Backing the database up on this computer into the chosen folder, one file a day.
class Tfrmdatabackup : public QDialog
{
    Q_OBJECT
public:
    // `programFolder`: where backups go while no folder has been chosen.
    Tfrmdatabackup(Database &db, const QString &programFolder, QWidget *parent = nullptr);
    ~Tfrmdatabackup() override;

private:
    void chooseFolder();
    void backUp();

    std::unique_ptr<Ui::Tfrmdatabackup> ui;
    Database &m_db;
};
