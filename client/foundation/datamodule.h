#pragma once
#include "client/foundation/serverlink.h"
#include "common/db/database.h"
#include "common/db/dataset.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

// What the client shares with the outside: the link to pactserver and the database connection
// opened with the login the server hands out. One instance (DM) lives for the whole run.
class TDM : public QObject
{
    Q_OBJECT
public:
    // `settingsDir` holds Cli_PactIni.ini.
    explicit TDM(const QString &settingsDir, QObject *parent = nullptr);
    ~TDM() override;

    const QString &settingsDir() const { return m_dir; }
    ServerLink &link() { return m_link; }
    bool isDatabaseOpen() const { return m_db != nullptr; }
    // The database; a connection lost since the last use (the database restarted) is opened
    // again first, with the login this workstation has. After a pause a trivial statement checks
    // the session first, so a session the database ended meanwhile is replaced before it is used. When that fails too,
    // the server is asked for the login again and DbError thrown with the reason.
    Database &db();
    // The contract list of the main window; its current row is the current contract.
    Dataset &UniQry1() { return m_contracts; }

    // Starts the link from Cli_PactIni.ini. Without the file, or with a port that is not valid
    // (reported first), the connection dialog is shown and false returned: the program ends (the
    // next start uses what was saved).
    bool start();
    // Waits until the database is open or the link failed, at most `milliseconds`.
    void waitForDatabase(int milliseconds);

    // The connection dialog, as after a failed connect; the program ends when it closes.
    void showConnectionDialog();
    // Asked by the end of a run (main window closing, failed login): "Close" while connected,
    // then the database is closed.
    void finish();
    bool isEnding() const { return m_ending; }
    // Ends the program (emits endRequested).
    void requestEnd();

Q_SIGNALS:
    void databaseOpened();
    // The server ordered this workstation off: the main window closes without asking.
    void disconnectOrdered();
    // The program must end now (after the connection dialog, or on the server's order).
    void endRequested();

private:
    void openDatabase(const protocol::Credentials &credentials);
    void linkFailed(protocol::SocketFailure failure);

    QString m_dir;
    ServerLink m_link;
    std::unique_ptr<Database> m_db;
    Dataset m_contracts;
    QElapsedTimer m_sinceUse;
    bool m_dialogOpen = false;
    bool m_ending = false;
};

// The data module of this run.
TDM &DM();
