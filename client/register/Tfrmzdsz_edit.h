#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmzdsz_edit;
}
class Database;
class Dataset;
class TDM;

// One custom name, renamed in the names and in the grid's settings in one transaction.
class Tfrmzdsz_edit : public QDialog
{
    Q_OBJECT
public:
    Tfrmzdsz_edit(TDM &dm, Dataset &names, QWidget *parent = nullptr);
    ~Tfrmzdsz_edit() override;

private:
    void save();

    std::unique_ptr<Ui::Tfrmzdsz_edit> ui;
    TDM &m_dm;
    Dataset &m_names;
};

// Both tables take the name of a spare column: its row of `zdsz` (the current row of `names`)
// and its grid title. Throws DbError; nothing changes then.
void renameCustomField(Database &db, Dataset &names, const QString &name);
