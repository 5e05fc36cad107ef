#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class Tfrmdatabackup;
}
class TDM;

// A backup asked for at a workstation. The file is written on the database computer: on SQLite
// (the same computer) through this workstation's connection, on PostgreSQL by the server, which
// has the owner's login.
class Tfrmdatabackup : public QDialog
{
    Q_OBJECT
public:
    explicit Tfrmdatabackup(TDM &dm, QWidget *parent = nullptr);
    ~Tfrmdatabackup() override;

    // How long the server has to answer; an older server does not know the request.
    void setAnswerTimeout(int milliseconds) { m_answerTimeout = milliseconds; }

private:
    void showProgress(int percent);
    void backUp();
    // The file's full name; throws DbError with the reason.
    QString backUpHere(const QString &folder);
    QString askServer();

    std::unique_ptr<Ui::Tfrmdatabackup> ui;
    TDM &m_dm;
    int m_answerTimeout = 120000;
};
