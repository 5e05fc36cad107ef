#pragma once
#include "common/db/dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>

// Where the contract database is and how to log in.
struct ConnectionSettings
{
    Engine engine = Engine::SQLite;
    QString sqliteFile;  // SQLite: absolute path of the database file
    QString host;        // PostgreSQL
    int port = 5432;
    QString user;
    QString password;
    QString database = QLatin1String(schema::DatabaseName);

    static ConnectionSettings sqlite(const QString &file);
    static ConnectionSettings postgres(const QString &host, int port, const QString &user, const QString &password,
                                       const QString &database = QLatin1String(schema::DatabaseName));

    // The server hands clients the database as one name: "sqlite:" + file, or host[:port] (an IPv6
    // literal with a port in brackets: [::1]:5434), with "/" + database when it is not ltpact22.
    QString handOverName() const;
    static ConnectionSettings fromHandOver(const QString &name, const QString &user, const QString &password);

    bool operator==(const ConnectionSettings &other) const;
    bool operator!=(const ConnectionSettings &other) const { return !(*this == other); }
};

// A failed database operation. Duplicate: a unique index refused the row (windows show their own
// duplicate message); RowMissing: the row to change or delete is gone.
class DbError : public std::runtime_error
{
public:
    enum class Kind { Connection, Duplicate, RowMissing, Schema, Statement };
    DbError(Kind kind, const QString &text);
    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

// What goes into a new database besides the tables.
struct SeedOptions
{
    QString companyName;
    QString adminPassword;
    QString workstationUser;  // PostgreSQL: the login handed to workstations; empty: the default name
};

// One connection to the contract database. Every statement binds its values; column names come
// only from fixed lists in the code.
class Database
{
public:
    // Opens an existing database and checks its schema version.
    static std::unique_ptr<Database> open(const ConnectionSettings &settings);
    // Opens a database whatever its schema version, for making or upgrading it (provision.h).
    static std::unique_ptr<Database> openAnyVersion(const ConnectionSettings &settings);
    // The same where the database is still to be made: a SQLite file is created when missing.
    static std::unique_ptr<Database> openNew(const ConnectionSettings &settings);
    // PostgreSQL: a connection to the maintenance database "postgres" with the same login.
    static std::unique_ptr<Database> openMaintenance(const ConnectionSettings &settings);
    // The schema version the database records; throws DbError of kind Schema when it is none of ours.
    qint64 schemaVersion();
    // Throws DbError of kind Schema unless the schema is this program's version.
    void checkVersion();

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Another login to the same database, used from the next statement on: the session open now
    // is closed for it, unless a transaction is open (a later session uses it then). Throws
    // DbError for another kind of database.
    void useSettings(const ConnectionSettings &settings);

    const Dialect &dialect() const { return m_dialect; }
    const ConnectionSettings &settings() const { return m_settings; }
    QSqlDatabase connection() const;
    // A name quoted as an identifier by the driver, for the few statements that cannot bind one.
    QString quotedIdentifier(const QString &name) const;

    // Runs one statement with its values bound in order; throws DbError.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    // First column of the first row (converted by the dialect), or an invalid value for no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // The number of rows a "select count(*) ..." gives.
    qint64 count(const QString &sql, const QVariantList &values = {});

    // False when even a trivial statement fails: the session is gone (ended, or the server down).
    bool responds() const;
    // The same connection opened again after its session was lost; throws DbError, also while a
    // transaction is open.
    void reconnect();

    // Who works on this connection: the contract history records them, with this computer's name,
    // with each change. Kept across a reconnect; until set, no operator. On PostgreSQL the history
    // records the operator of the login the database checked (signIn) instead. Throws DbError.
    void setOperator(const QString &operatorName);

    // PostgreSQL: this connection works as the login `user` from now on, which the database
    // checks with `password`; the login is kept across reconnects and a new location
    // (useSettings). False, with the session open before kept, when the database refuses the
    // password; throws DbError when it cannot be reached or refuses for another reason (no such
    // role, pg_hba.conf), and within a transaction.
    bool signIn(const QString &user, const QString &password);
    // PostgreSQL: whether the database accepts `user` with `password`, tried on a session of its
    // own; throws DbError when it cannot be reached.
    bool acceptsLogin(const QString &user, const QString &password);
    // PostgreSQL: the signed-in login takes a new password, given to the database as its SCRAM
    // verifier only; later sessions log in with `password`. Throws DbError.
    void setOwnPassword(const QString &password, const QString &verifier);

    // Transactions are taken by Transaction; these are its primitives.
    bool inTransaction() const { return m_depth > 0; }

private:
    friend class Transaction;
    Database(const ConnectionSettings &settings);
    void connect();
    static void configure(QSqlDatabase &db, const ConnectionSettings &settings);
    DbError unreachable(const QSqlError &error) const;
    void openWith(QSqlDatabase &db);
    void prepareSession();
    // A session of its own for `user`: its connection name, or empty with the refusal.
    QString tryLogin(const QString &user, const QString &password, QSqlError *refusal) const;
    QString acceptedSession(const QString &user, const QString &password);
    void close();
    [[noreturn]] void fail(const QSqlError &error) const;
    // A session that fail() found lost and closed is opened again before the next statement, in
    // place, so that whatever holds this Database goes on. Not within the transaction the session
    // took along: that one fails to its end.
    void reopenIfLost();
    // The session is gone (the database server stopped or ended it), not just the statement.
    bool sessionLost(const QSqlError &error) const;

    void applyIdentity();
    QSqlQuery prepared(const QString &sql);
    // The statement prepared once and kept for the next time, for statements that write.
    QSqlQuery preparedWrite(const QString &sql);

    struct Identity
    {
        QByteArray operatorName;
        QByteArray workstation;
    };

    ConnectionSettings m_settings;
    Identity m_identity;
    QHash<QString, QSqlQuery> m_writes;
    Dialect m_dialect;
    QString m_name;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    bool m_signedIn = false;
};

// Starts a transaction unless one is open; the outermost scope commits when commit() is called
// and rolls back when it ends without (an exception, an early return). An inner scope that ends
// without commit() dooms the whole transaction.
class Transaction
{
public:
    // Write: what the transaction reads stays as it is until it ends, because other workstations
    // wait with their writes: SQLite takes the write lock at once; on PostgreSQL the transaction
    // locks the rows it depends on with Dialect::forUpdate(). Only an outermost scope chooses.
    enum class Kind { Plain, Write };

    explicit Transaction(Database &db, Kind kind = Kind::Plain);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    Database &m_db;
    bool m_done = false;
};
