#include "connection_impl.h"

#include "platform/db_install.h"

#include <cstring>
#include <mutex>

namespace platform::db {

namespace {
std::string infoText(SQLHDBC dbc, SQLUSMALLINT what) {
    char buf[256] = {};
    SQLSMALLINT len = 0;
    if (!detail::succeeded(SQLGetInfo(dbc, what, buf, sizeof buf, &len)))
        return {};
    return std::string(buf, strnlen(buf, sizeof buf));
}

// Passwords are not kept in memory longer than the connect needs.
void wipe(std::string& s) {
    volatile char* p = s.data();
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

std::unique_ptr<Connection::Impl> prepare() {
    auto impl = std::make_unique<Connection::Impl>();
    impl->env = detail::makeEnvironment();
    impl->dbc = detail::Handle(SQL_HANDLE_DBC, impl->env.get());
    // Bounded: a server that does not answer fails the connect instead of hanging it.
    SQLSetConnectAttr(impl->dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(20), 0);
    return impl;
}

void finish(Connection::Impl& impl) {
    impl.connected = true;
    impl.dbmsName = infoText(impl.dbc.get(), SQL_DBMS_NAME);
    if (detail::equalsIgnoreCase(impl.dbmsName, "SQLite"))
        impl.dbms = Dbms::SQLite;
    else if (detail::equalsIgnoreCase(impl.dbmsName, "PostgreSQL"))
        impl.dbms = Dbms::PostgreSQL;
    // The SQLite driver takes and gives bytes; every other driver is spoken to in UTF-16.
    impl.wide = impl.dbms != Dbms::SQLite;
    const std::string q = infoText(impl.dbc.get(), SQL_IDENTIFIER_QUOTE_CHAR);
    impl.quote = (q.empty() || q == " ") ? "\"" : q;
}
} // namespace

Connection::Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& o) noexcept {
    if (this != &o) {
        close();
        impl_ = std::move(o.impl_);
    }
    return *this;
}
Connection::~Connection() {
    close();
}

Connection Connection::open(std::string connectionString) {
    auto impl = prepare();
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // The PostgreSQL driver sets the process's locale and back while it connects, and setlocale
    // frees the text another thread's call returned: two connects at once read freed memory. So
    // connects are made one at a time (they are few; the work on a connection is not held up).
    static std::mutex connecting;
    std::unique_lock one(connecting);
    const SQLRETURN rc = SQLDriverConnect(
        impl->dbc.get(), nullptr, reinterpret_cast<SQLCHAR*>(connectionString.data()),
        static_cast<SQLSMALLINT>(connectionString.size()), out, sizeof out, &outLen, SQL_DRIVER_NOPROMPT);
    one.unlock();
    wipe(connectionString);
    std::memset(out, 0, sizeof out);
    if (!detail::succeeded(rc))
        impl->raise("connecting", rc);
    finish(*impl);
    Connection c;
    c.impl_ = std::move(impl);
    return c;
}

Connection Connection::openDsn(std::string_view dsn, std::string_view user, std::string_view password) {
    // The driver manager keeps its own reading of a data source for about 20 seconds, whatever the
    // installer wrote since, so a data source removed or pointed at another driver just before would
    // still connect through the old one. It is given the driver as the installer reads it now, ahead
    // of the name (the first of DRIVER and DSN decides the driver); the driver reads the other
    // entries itself, through the installer, whose reads every installer write makes current.
    const auto driver = detail::dataSourceDriver(dsn);
    if (!driver)
        throw DbError("IM002", "data source not found: " + std::string(dsn));
    if (const DriverMapping* mapping = mapDriver(*driver); mapping && mapping->dbms == Dbms::SQLite)
        if (const auto file = detail::dataSourceEntry(dsn, "Database"))
            detail::refuseUntrustedDatabaseFile(*file);
    // Data source names hold none of these (the installer refuses them), so the name needs no braces.
    if (dsn.find_first_of(std::string_view(";{}=\0", 5)) != std::string_view::npos)
        throw DbError("IM002", "not a valid data source name: " + std::string(dsn));
    std::string s = "DRIVER=" + detail::connectionValue(*driver) + ";DSN=" + std::string(dsn);
    if (!user.empty())
        s += ";UID=" + detail::connectionValue(user);
    if (!password.empty())
        s += ";PWD=" + detail::connectionValue(password);
    return open(std::move(s));
}

void Connection::Impl::disconnect() {
    detachStatements();
    if (connected) {
        if (inTransaction) {
            SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_ROLLBACK);
            inTransaction = false;
            savepoints.clear();
        }
        SQLDisconnect(dbc.get());
        connected = false;
    }
    dbc.reset();
    env.reset();
}

void Connection::close() {
    if (impl_)
        impl_->disconnect();
}

bool Connection::isOpen() const {
    return impl_ && impl_->connected;
}

Dbms Connection::dbms() const {
    return impl_ ? impl_->dbms : Dbms::Other;
}

const std::string& Connection::dbmsName() const {
    static const std::string none;
    return impl_ ? impl_->dbmsName : none;
}

int64_t Connection::execute(std::string_view sql, std::initializer_list<Value> params) {
    Statement st(*this, sql);
    size_t i = 1;
    for (const Value& v : params)
        st.bind(i++, v);
    st.execute();
    return st.rowsAffected();
}

void Connection::startTransaction() {
    if (!impl_)
        throw DbError("08003", "the connection is not open");
    impl_->requireOpen();
    if (impl_->inTransaction)
        throw DbError("25000", "a transaction is already in progress");
    const SQLRETURN rc = SQLSetConnectAttr(impl_->dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (!detail::succeeded(rc))
        impl_->raise("starting a transaction", rc);
    impl_->inTransaction = true;
    impl_->savepoints.clear();
}

namespace {
void endTransaction(Connection::Impl& impl, SQLSMALLINT how) {
    impl.requireOpen();
    if (!impl.inTransaction)
        throw DbError("25000", "no transaction is in progress");
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, impl.dbc.get(), how);
    if (!detail::succeeded(rc)) {
        auto records = detail::collectDiagnostics(SQL_HANDLE_DBC, impl.dbc.get());
        if (how == SQL_ROLLBACK) { // nothing more to do about it: the transaction is over
            impl.inTransaction = false;
            impl.savepoints.clear();
            SQLSetConnectAttr(impl.dbc.get(), SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        }
        if (records.empty())
            throw DbError("HY000", how == SQL_COMMIT ? "commit failed" : "rollback failed");
        throw DbError(std::move(records));
    }
    impl.inTransaction = false;
    impl.savepoints.clear();
    const SQLRETURN on = SQLSetConnectAttr(impl.dbc.get(), SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    if (!detail::succeeded(on))
        impl.raise("ending a transaction", on);
}
} // namespace

void Connection::commit() {
    if (!impl_)
        throw DbError("08003", "the connection is not open");
    endTransaction(*impl_, SQL_COMMIT);
}

void Connection::rollback() {
    if (!impl_)
        throw DbError("08003", "the connection is not open");
    endTransaction(*impl_, SQL_ROLLBACK);
}

bool Connection::inTransaction() const {
    return impl_ && impl_->inTransaction;
}

std::string Connection::quoteIdentifier(std::string_view name) const {
    if (name.empty() || name.find('\0') != std::string_view::npos)
        throw DbError("42000", "not a usable identifier");
    const std::string q = impl_ ? impl_->quote : "\"";
    std::string out = q;
    for (char c : name) {
        out += c;
        if (q.size() == 1 && c == q[0])
            out += c;
    }
    return out + q;
}

Transaction::Transaction(Connection& c) : connection_(&c) {
    c.startTransaction();
}

Transaction::~Transaction() {
    if (active_) {
        try {
            connection_->rollback();
        } catch (const DbError&) {
        }
    }
}

void Transaction::commit() {
    connection_->commit();
    active_ = false;
}

void Transaction::rollback() {
    active_ = false;
    connection_->rollback();
}

namespace {
std::string savepointName(size_t position) {
    return "svp" + std::to_string(position);
}

// Savepoint commands go to the driver unprepared: the PostgreSQL driver keeps a savepoint of its
// own for the statement running, to undo that statement alone when it fails, and it sees a
// savepoint command for what it is only then. Prepared, the command would be taken for any
// statement, and the driver's next release of its own savepoint, made before ours, would end ours.
void runSavepointCommand(Connection& c, const std::string& sql) {
    Connection::Impl& impl = c.impl();
    impl.requireOpen();
    detail::Handle stmt(SQL_HANDLE_STMT, impl.dbc.get());
    std::string text = sql;
    const SQLRETURN rc = SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                       static_cast<SQLINTEGER>(text.size()));
    if (rc != SQL_NO_DATA && !detail::succeeded(rc))
        detail::raise(SQL_HANDLE_STMT, stmt.get(), "running a savepoint command", rc);
}
} // namespace

Savepoint::Savepoint(Connection& c) : connection_(&c) {
    if (!c.isOpen())
        throw DbError("08003", "the connection is not open");
    Connection::Impl& impl = c.impl();
    if (!impl.inTransaction)
        throw DbError("25000", "no transaction is in progress");
    runSavepointCommand(c, "SAVEPOINT " + savepointName(impl.savepoints.size() + 1));
    id_ = ++impl.lastSavepoint;
    impl.savepoints.push_back(id_);
}

Savepoint::~Savepoint() {
    if (position() == 0)
        return; // released, rolled back, or gone with its transaction
    try {
        rollback();
    } catch (const DbError&) {
    }
}

size_t Savepoint::position() const {
    if (!connection_->isOpen())
        return 0;
    const auto& open = connection_->impl().savepoints;
    const auto it = std::find(open.begin(), open.end(), id_);
    return it == open.end() ? 0 : static_cast<size_t>(it - open.begin()) + 1;
}

void Savepoint::release() {
    const size_t at = position();
    if (at == 0)
        throw DbError("3B001", "the savepoint is over");
    auto& open = connection_->impl().savepoints;
    if (at != open.size())
        throw DbError("3B001", "a savepoint inside this one is still open");
    runSavepointCommand(*connection_, "RELEASE SAVEPOINT " + savepointName(at));
    open.pop_back();
}

void Savepoint::rollback() {
    const size_t at = position();
    if (at == 0)
        throw DbError("3B001", "the savepoint is over");
    // Whatever the server says, this savepoint and those inside it are over: a failure here is the
    // transaction's to handle.
    connection_->impl().savepoints.resize(at - 1);
    runSavepointCommand(*connection_, "ROLLBACK TO SAVEPOINT " + savepointName(at));
    runSavepointCommand(*connection_, "RELEASE SAVEPOINT " + savepointName(at));
}

} // namespace platform::db
