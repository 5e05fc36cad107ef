#include "common/db/database.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QSysInfo>

#include <sqlite3.h>

#include <iterator>

namespace {

QString newConnectionName()
{
    // Qt registers connections by name for the whole process, and adding a name twice replaces the
    // first connection. The counter is atomic, so Database objects made in different threads get
    // different names too.
    static QAtomicInteger<int> counter;
    return QStringLiteral("pact-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString describe(const QSqlError &error)
{
    // text() joins the driver's words to the database's, so it serves only when the database gave
    // none.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.trimmed();
}

QString lostSessionText()
{
    return QStringLiteral("与数据库服务器的连接已中断（数据库服务器可能已停止或重新启动），请稍后再试。");
}

// The operator reads the plain reason; the driver's words follow for whoever looks into it.
QString withDetail(const QString &reason, const QSqlError &error)
{
    QStringList lines{reason};
    for (const QString &line : describe(error).split(u'\n'))
        lines << line.trimmed();  // libpq indents its hints with a tab
    return lines.join(u'\n');
}

}  // namespace

ConnectionSettings ConnectionSettings::sqlite(const QString &file)
{
    ConnectionSettings s;
    s.engine = Engine::SQLite;
    // An absolute path keeps meaning the same file when the working directory changes, and lets
    // operator== compare paths as plain text.
    s.sqliteFile = QFileInfo(file).absoluteFilePath();
    return s;
}

ConnectionSettings ConnectionSettings::postgres(const QString &host, int port, const QString &user,
                                                const QString &password, const QString &database)
{
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.host = host;
    s.port = port;
    s.user = user;
    s.password = password;
    s.database = database;
    return s;
}

QString ConnectionSettings::handOverName() const
{
    // User and password are not part of the name; fromHandOver() gets them separately. Host ::1
    // with port 5434 and database "x" gives "[::1]:5434/x"; with port 5432 and the default
    // database the host stands alone.
    if (engine == Engine::SQLite)
        return QStringLiteral("sqlite:") + sqliteFile;
    // an IPv6 literal is bracketed when a port follows it
    QString name =
        port == 5432 ? host : (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(port);
    // clients open ltpact22 unless told otherwise
    if (database != QLatin1String(schema::DatabaseName))
        name += u'/' + database;
    return name;
}

ConnectionSettings ConnectionSettings::fromHandOver(const QString &name, const QString &user, const QString &password)
{
    if (name.startsWith(QLatin1String("sqlite:")))
        return sqlite(name.mid(7));
    // host, host:port, an IPv6 literal, [ipv6] or [ipv6]:port, then /database when it is not ltpact22
    QString host = name.trimmed();
    QString database = QLatin1String(schema::DatabaseName);
    // The database part is cut off first, so that the search for a port sees nothing but the host.
    const int slash = host.indexOf(u'/');
    if (slash >= 0) {
        database = host.mid(slash + 1);
        host.truncate(slash);
    }
    int port = 5432;
    QString portText;
    // For "[::1]:5434" the bracket is at 4, the port text starts at 6 and the host is the three
    // characters from 1, "::1". Without brackets a single colon separates host and port, while
    // several colons mean a bare IPv6 literal, which is kept whole with port 5432.
    const int bracket = host.indexOf(u']');
    if (host.startsWith(u'[') && bracket > 0) {
        if (host.mid(bracket + 1).startsWith(u':'))
            portText = host.mid(bracket + 2);
        host = host.mid(1, bracket - 1);
    } else if (host.count(u':') == 1) {
        portText = host.mid(host.indexOf(u':') + 1);
        host.truncate(host.indexOf(u':'));
    }
    if (!portText.isEmpty())
        port = portText.toInt();
    return postgres(host, port, user, password, database);
}

bool ConnectionSettings::operator==(const ConnectionSettings &other) const
{
    return engine == other.engine && sqliteFile == other.sqliteFile && host == other.host && port == other.port &&
        user == other.user && password == other.password && database == other.database;
}

DbError::DbError(Kind kind, const QString &text) : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text)
{}

// Opens nothing yet: connect() does. The workstation name is taken once here, and the operator
// stays empty until setOperator().
Database::Database(const ConnectionSettings &settings)
    : m_settings(settings), m_identity{{}, QSysInfo::machineHostName().toUtf8()}, m_dialect(settings.engine),
      m_name(newConnectionName())
{}

Database::~Database()
{
    // Kept statements and the open session have to go before the name is removed, since Qt
    // complains about a connection removed while queries still use it.
    close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::connection() const
{
    // The false keeps a mere lookup from opening a closed connection: that must go through
    // openWith(), which also sets the options and the identity.
    return QSqlDatabase::database(m_name, false);
}

void Database::connect()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_name);
    openWith(db);
}

void Database::configure(QSqlDatabase &db, const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite) {
        db.setDatabaseName(settings.sqliteFile);
        // Server and clients on one computer share the file: wait for a lock instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        return;
    }
    db.setHostName(settings.host);
    db.setPort(settings.port);
    db.setUserName(settings.user);
    db.setPassword(settings.password);
    db.setDatabaseName(settings.database);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

DbError Database::unreachable(const QSqlError &error) const
{
    if (m_settings.engine == Engine::SQLite)
        return DbError(DbError::Kind::Connection, describe(error));
    return DbError(DbError::Kind::Connection,
                   withDetail(QStringLiteral("无法连接数据库服务器 %1:%2，请检查数据库服务器是否在运行。")
                                  .arg(m_settings.host)
                                  .arg(m_settings.port),
                              error));
}

void Database::openWith(QSqlDatabase &db)
{
    configure(db, m_settings);
    if (!db.open())
        throw unreachable(db.lastError());
    prepareSession();
}

void Database::prepareSession()
{
    if (m_settings.engine == Engine::SQLite) {
        exec(QStringLiteral("pragma journal_mode=wal"));
        // 64 MB of page cache: large transactions and the 100,000-row lists stay in memory.
        exec(QStringLiteral("pragma cache_size=-65536"));
    }
    applyIdentity();
}

QString Database::tryLogin(const QString &user, const QString &password, QSqlError *refusal) const
{
    ConnectionSettings trial = m_settings;
    trial.user = user;
    trial.password = password;
    QString name = newConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), name);
        configure(db, trial);
        if (db.open())
            return name;
        *refusal = db.lastError();
    }
    QSqlDatabase::removeDatabase(name);
    return {};
}

namespace {

// The database server checked the password and refused it. libpq gives no code for a failed
// connection, only the server's text in the server's language, and every translation of the
// authentication failure names the password (or the check).
bool isRefusedLogin(const QSqlError &refusal)
{
    static const QRegularExpression words(
        QStringLiteral("passw|mot de passe|contrase|senha|парол|认证|認證|認証|密码|密碼"),
        QRegularExpression::CaseInsensitiveOption);
    return words.match(refusal.databaseText() + refusal.driverText()).hasMatch();
}

}  // namespace

// A session logged in as `user`; empty when the password (or the user) is refused, thrown on when
// the database cannot be reached.
QString Database::acceptedSession(const QString &user, const QString &password)
{
    QSqlError refusal;
    QString session = tryLogin(user, password, &refusal);
    if (session.isEmpty() && !isRefusedLogin(refusal))
        throw unreachable(refusal);
    return session;
}

bool Database::signIn(const QString &user, const QString &password)
{
    if (m_depth > 0)
        throw DbError(DbError::Kind::Connection, QStringLiteral("数据库事务未结束，不能更换登录"));
    const QString session = acceptedSession(user, password);
    if (session.isEmpty())
        return false;
    close();
    QSqlDatabase::removeDatabase(m_name);
    m_name = session;
    m_settings.user = user;
    m_settings.password = password;
    m_signedIn = true;
    prepareSession();
    return true;
}

bool Database::acceptsLogin(const QString &user, const QString &password)
{
    const QString session = acceptedSession(user, password);
    if (session.isEmpty())
        return false;
    QSqlDatabase::database(session, false).close();
    QSqlDatabase::removeDatabase(session);
    return true;
}

void Database::setOwnPassword(const QString &password, const QString &verifier)
{
    // the verifier holds base64 text and separators only (the caller made it), so it may stand
    // as a literal: alter role takes no bound values
    if (verifier.contains(u'\'') || verifier.contains(u'\\'))
        throw DbError(DbError::Kind::Statement, QStringLiteral("口令校验值格式不对"));
    exec(QStringLiteral("alter role %1 password '%2'").arg(quotedIdentifier(m_settings.user), verifier));
    m_settings.password = password;
}

namespace {

// pact_operator() and pact_workstation() on a SQLite connection: its Database's identity.
void resultText(sqlite3_context *context, const QByteArray &text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a later setOperator() cannot change a
    // result still in use.
    sqlite3_result_text(context, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

using SqlFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

void registerIdentityFunction(sqlite3 *handle, const char *name, SqlFunction function, void *identity)
{
    // The function takes no arguments and finds its Identity through the user data pointer. It is
    // not marked deterministic, as its answer changes with the operator. No destructor is passed
    // because the Database owns the identity.
    if (sqlite3_create_function_v2(handle, name, 0, SQLITE_UTF8, identity, function, nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        throw DbError(DbError::Kind::Connection, QString::fromUtf8(sqlite3_errmsg(handle)));
}

}  // namespace

void Database::setOperator(const QString &operatorName)
{
    m_identity.operatorName = operatorName.toUtf8();
    applyIdentity();
}

void Database::applyIdentity()
{
    if (m_settings.engine == Engine::PostgreSQL) {
        // who it is, the database knows from the login
        exec(QStringLiteral("select set_config('pact.workstation', ?, false)"),
             {QString::fromUtf8(m_identity.workstation)});
        return;
    }
    const QVariant handle = connection().driver()->handle();
    auto *lite = handle.isValid() ? *static_cast<sqlite3 *const *>(handle.constData()) : nullptr;
    if (!lite)
        throw DbError(DbError::Kind::Connection, QStringLiteral("SQLite 连接不可用"));
    registerIdentityFunction(
        lite, "pact_operator",
        [](sqlite3_context *c, int, sqlite3_value **) {
            resultText(c, static_cast<const Identity *>(sqlite3_user_data(c))->operatorName);
        },
        &m_identity);
    registerIdentityFunction(
        lite, "pact_workstation",
        [](sqlite3_context *c, int, sqlite3_value **) {
            resultText(c, static_cast<const Identity *>(sqlite3_user_data(c))->workstation);
        },
        &m_identity);
}

void Database::useSettings(const ConnectionSettings &settings)
{
    if (settings.engine != m_settings.engine)
        throw DbError(DbError::Kind::Connection, QStringLiteral("数据库类型不同，请重新启动程序"));
    ConnectionSettings next = settings;
    if (m_signedIn) {  // the operator stays who the database knows
        next.user = m_settings.user;
        next.password = m_settings.password;
    }
    if (next == m_settings)
        return;
    m_settings = next;
    if (m_depth == 0)
        close();
}

void Database::reconnect()
{
    // the statements after it would run outside the transaction that is open
    if (m_depth > 0)
        throw DbError(DbError::Kind::Connection, QStringLiteral("数据库事务未结束，不能重新连接"));
    close();
    QSqlDatabase db = connection();
    openWith(db);
}

// The statements kept go first, while their session can still free them.
void Database::close()
{
    m_writes.clear();
    connection().close();
}

void Database::reopenIfLost()
{
    // This notices only a connection closed on our side, by fail() or useSettings(). A session the
    // server ended still looks open until a statement fails; that statement is reported, not
    // repeated, and the one after it reconnects.
    if (connection().isOpen())
        return;
    // The earlier statements of the transaction went with the old session. Reopening here would
    // let the remaining ones take effect without them.
    if (m_depth > 0)
        throw DbError(DbError::Kind::Connection, lostSessionText());
    reconnect();
}

bool Database::sessionLost(const QSqlError &error) const
{
    if (!connection().isOpen())
        return true;
    if (m_settings.engine != Engine::PostgreSQL)
        return false;
    // connection failures (08…), the server shutting down or restarting (57P0…); a client-side
    // failure has no code: then only a trivial statement tells
    const QString code = error.nativeErrorCode();
    // 57P01, an administrator's shutdown, matches the second prefix. The probe comes last and runs
    // only when there is no code, so an ordinary SQL error costs no extra round trip.
    return code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0")) ||
        (code.isEmpty() && !responds());
}

bool Database::responds() const
{
    // The probe bypasses exec(), which would reopen the session and, on failure, come back here
    // through fail() and sessionLost().
    QSqlQuery probe(connection());
    return probe.exec(QStringLiteral("select 1"));
}

std::unique_ptr<Database> Database::openAnyVersion(const ConnectionSettings &settings)
{
    if (settings.engine == Engine::SQLite && !QFileInfo::exists(settings.sqliteFile))
        throw DbError(DbError::Kind::Connection, QStringLiteral("数据库文件不存在：%1").arg(settings.sqliteFile));
    return openNew(settings);
}

std::unique_ptr<Database> Database::openNew(const ConnectionSettings &settings)
{
    std::unique_ptr<Database> db(new Database(settings));
    db->connect();
    return db;
}

std::unique_ptr<Database> Database::open(const ConnectionSettings &settings)
{
    auto db = openAnyVersion(settings);
    db->checkVersion();
    return db;
}

std::unique_ptr<Database> Database::openMaintenance(const ConnectionSettings &settings)
{
    ConnectionSettings maintenance = settings;
    maintenance.database = QStringLiteral("postgres");
    std::unique_ptr<Database> db(new Database(maintenance));
    db->connect();
    return db;
}

QString Database::quotedIdentifier(const QString &name) const
{
    return connection().driver()->escapeIdentifier(name, QSqlDriver::TableName);
}

qint64 Database::schemaVersion()
{
    try {
        return scalar(QStringLiteral("select max(version) from dbversion")).toLongLong();
    } catch (const DbError &) {
        throw DbError(DbError::Kind::Schema, QStringLiteral("不是合同管理数据库：没有版本记录"));
    }
}

void Database::checkVersion()
{
    const qint64 found = schemaVersion();
    if (found < schema::Version)
        throw DbError(DbError::Kind::Schema,
                      QStringLiteral("数据库版本为 %1，本程序需要版本 %2：请先启动新版服务器程序升级数据库")
                          .arg(found)
                          .arg(schema::Version));
    if (found > schema::Version)
        throw DbError(
            DbError::Kind::Schema,
            QStringLiteral("数据库版本为 %1，本程序需要版本 %2：请使用新版程序").arg(found).arg(schema::Version));
}

void Database::fail(const QSqlError &error) const
{
    // Checked before the other kinds, so that a vanished session is not reported as a faulty
    // statement. Statements kept from it are cleared by reconnect() before the next one runs.
    if (sessionLost(error)) {
        // closed, so that the next use opens it again
        connection().close();
        throw DbError(DbError::Kind::Connection, withDetail(lostSessionText(), error));
    }
    if (m_dialect.isUniqueViolation(error))
        throw DbError(DbError::Kind::Duplicate, describe(error));
    throw DbError(DbError::Kind::Statement, describe(error));
}

QSqlQuery Database::exec(const QString &sql, const QVariantList &values)
{
    reopenIfLost();
    if (values.isEmpty()) {
        // PostgreSQL cannot prepare DDL such as "create database"; nothing to bind anyway.
        QSqlQuery query(connection());
        // Rows can be read only once and forwards, which spares the driver from caching them.
        query.setForwardOnly(true);
        if (!query.exec(sql))
            fail(query.lastError());
        return query;
    }
    // Only the very start of the text counts. A write that begins otherwise, with a blank or a
    // "with" clause, still runs but is prepared afresh each time.
    const bool writes = sql.startsWith(QLatin1String("insert"), Qt::CaseInsensitive) ||
        sql.startsWith(QLatin1String("update"), Qt::CaseInsensitive) ||
        sql.startsWith(QLatin1String("delete"), Qt::CaseInsensitive);
    QSqlQuery query = writes ? preparedWrite(sql) : prepared(sql);
    // A kept statement still carries the values of its last run, so the list must supply a value
    // for each placeholder.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, m_dialect.toDb(values[i]));
    if (!query.exec())
        fail(query.lastError());
    return query;
}

QSqlQuery Database::prepared(const QString &sql)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError());
    return query;
}

// Preparing is most of the work of a small write: SQLite compiles the triggers of the table
// into every statement that writes it. Reading statements are not kept: a caller may still be
// reading one's rows.
QSqlQuery Database::preparedWrite(const QString &sql)
{
    // Running the same text again executes the shared statement anew, which ends any result an
    // earlier caller still holds from it.
    if (const auto kept = m_writes.constFind(sql); kept != m_writes.constEnd()) {
        // a copy shares the kept statement, which is what is wanted here
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return *kept;
        QT_WARNING_POP
    }
    // The cache is emptied as a whole instead of tracking use; a dropped statement is just
    // prepared again when next needed.
    if (m_writes.size() >= 64)
        m_writes.clear();
    // prepared() throws on failure, so a statement that does not compile is never kept.
    QSqlQuery query = prepared(sql);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    m_writes.insert(sql, query);
    QT_WARNING_POP
    return query;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    if (!query.next())
        return {};
    // Whether the value is money is decided by the name of the result column, so an alias in the
    // query affects the conversion.
    return m_dialect.fromDb(query.value(0), Dialect::isMoneyColumn(query.record().fieldName(0)));
}

qint64 Database::count(const QString &sql, const QVariantList &values)
{
    return scalar(sql, values).toLongLong();
}

Transaction::Transaction(Database &db, Kind kind) : m_db(db)
{
    // An inner scope just raises the depth, and its kind has no effect.
    if (m_db.m_depth == 0) {
        // The driver's transaction() bypasses exec(), so a closed session has to be reopened here.
        m_db.reopenIfLost();
        // A plain "begin" takes the write lock only at the first write, and a transaction that has
        // already read may then be refused instead of waiting.
        if (kind == Kind::Write && m_db.dialect().engine() == Engine::SQLite)
            m_db.exec(QStringLiteral("begin immediate"));  // the driver's commit and rollback end it
        else if (!m_db.connection().transaction())
            m_db.fail(m_db.connection().lastError());
        m_db.m_rollbackOnly = false;
    }
    // Raised only after the begin succeeded: if that throws, no destructor runs to lower it again.
    ++m_db.m_depth;
}

void Transaction::commit()
{
    if (m_done)
        return;
    // Set before anything can throw, so the destructor does not lower the depth a second time.
    m_done = true;
    if (--m_db.m_depth > 0)
        return;
    QSqlDatabase connection = m_db.connection();
    // If an inner scope ended without commit(), the depth went from 2 to 1 and the flag was set.
    // The outer commit() then brings it to 0, rolls everything back and throws, so the caller
    // cannot take the work for saved.
    if (m_db.m_rollbackOnly) {
        connection.rollback();
        throw DbError(DbError::Kind::Statement, QStringLiteral("事务中的一步失败，全部操作已撤销"));
    }
    if (!connection.commit()) {
        // The error is copied first because the rollback may overwrite it, and the rollback comes
        // before fail(), which throws.
        const QSqlError error = connection.lastError();
        connection.rollback();
        m_db.fail(error);
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // A destructor must not throw while an exception is passing, so an inner scope only leaves the
    // flag for the outermost commit() to find.
    if (--m_db.m_depth > 0) {
        m_db.m_rollbackOnly = true;
        return;
    }
    // The result is ignored: if the session is gone, the server has already dropped the
    // transaction.
    m_db.connection().rollback();
}
