// The insides of Connection and Statement, shared by the units that work on their handles.
#pragma once

#include "odbc_util.h"

#include <algorithm>
#include <vector>

namespace platform::db {

struct Connection::Impl {
    detail::Handle env;
    detail::Handle dbc;
    bool connected = false;
    bool inTransaction = false;
    // The savepoints open in the transaction, outermost first, by a number no other savepoint of
    // this connection has; one that is not here is over.
    std::vector<uint64_t> savepoints;
    uint64_t lastSavepoint = 0;
    Dbms dbms = Dbms::Other;
    std::string dbmsName;
    std::string quote = "\"";
    // Texts travel as UTF-16 (a Unicode driver) rather than as bytes.
    bool wide = false;
    // Statements made on this connection; their handles go before the connection's does.
    std::vector<Statement::Impl*> statements;

    void requireOpen() const {
        if (!connected)
            throw DbError("08003", "the connection is not open");
    }
    void raise(std::string_view what, SQLRETURN rc) const {
        detail::raise(SQL_HANDLE_DBC, dbc.get(), what, rc);
    }
    void detachStatements();
    void disconnect();
};

} // namespace platform::db
