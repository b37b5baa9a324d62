// The process-wide set-up of the tests: private ODBC files, and the PostgreSQL server (started
// by the first case that needs it) stopped when the run ends.
#include "db_fixture.h"

#include <atomic>
#include <unistd.h>

// The PostgreSQL ODBC driver loses a small result object on some error paths (a failed prepare, a
// lost connection) even when every handle is freed; the leak checker is told so here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:psqlodbcw.so\n";
}

namespace platform::db::testing {

namespace {
std::unique_ptr<OdbcSandbox> theSandbox;

class Environment : public ::testing::Environment {
public:
    void SetUp() override { sandbox(); }
    void TearDown() override {
        stopSharedPostgres();
        theSandbox.reset();
    }
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new Environment);
} // namespace

OdbcSandbox& sandbox() {
    if (!theSandbox)
        theSandbox = std::make_unique<OdbcSandbox>();
    return *theSandbox;
}

void DriverTest::SetUp() {
    sandbox();
    if (isPostgres()) {
        PostgresServer& pg = sharedPostgres();
        static std::atomic<int> counter{0};
        const std::string name = "case" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
        pg.createDatabase(name);
        connectionString_ = pg.connectionString(name);
    } else {
        dir_ = std::make_unique<TempDir>("dbcase");
        const std::string file = dir_->file("case.db");
        createDatabaseFile(file);
        connectionString_ = sqliteConnectionString(file);
    }
    db_ = connect();
}

Connection DriverTest::connect(const std::string& extra) const {
    return Connection::open(connectionString_ + (extra.empty() ? "" : ";" + extra));
}

std::vector<std::string> DriverTest::rows(const std::string& sql, std::initializer_list<Value> params) {
    Statement st(db_, sql);
    size_t i = 1;
    for (const Value& v : params)
        st.bind(i++, v);
    st.execute();
    std::vector<std::string> out;
    while (st.next()) {
        std::string line;
        for (size_t c = 0; c < st.row().size(); ++c) {
            if (c)
                line += "|";
            line += st.row().at(c).isNull() ? "<null>" : st.row().at(c).asText();
        }
        out.push_back(line);
    }
    return out;
}

} // namespace platform::db::testing
