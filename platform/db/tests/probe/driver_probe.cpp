// Connects once through the driver named on the command line, as a program of the suite does on
// its first ODBC call (so with the data root's ODBC files unless the environment names others),
// and prints what the connect answered. With a data source name and a database file after it, it
// then prints the data sources it sees ("seen NAME") and adds that one as a user data source, as
// a service does for its databases. With --file and a database file it opens that file as the
// servers open theirs and makes a table in it. With --hold and a driver it connects, says
// "holding" and waits until its standard input ends (a run that is still going).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/db.h"
#include "platform/db_install.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--file") {
        try {
            platform::db::Connection c =
                platform::db::Connection::open(platform::db::sqliteConnectionString(argv[2]));
            c.execute("CREATE TABLE IF NOT EXISTS seen (a INTEGER)");
            std::puts("connected");
        } catch (const platform::db::DbError& e) {
            std::printf("%s\n", e.what());
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--hold") {
        try {
            platform::db::Connection::open(std::string("DRIVER={") + argv[2] + "};");
        } catch (const platform::db::DbError&) {
        }
        std::puts("holding");
        std::fflush(stdout);
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        return 0;
    }
    if (argc != 2 && argc != 4)
        return 2;
    try {
        platform::db::Connection::open(std::string("DRIVER={") + argv[1] + "};");
        std::puts("connected");
    } catch (const platform::db::DbError& e) {
        std::printf("%s\n", e.what());
    }
    if (argc == 4) {
        try {
            for (const auto& source : platform::db::DataSources::list())
                std::printf("seen %s\n", source.name.c_str());
            platform::db::DataSources::configure(
                platform::db::InstallerRequest::AddDsn, "SQLite3",
                {std::string("DSN=") + argv[2], std::string("Database=") + argv[3]});
            std::puts("added");
        } catch (const platform::db::DbError& e) {
            std::printf("%s\n", e.what());
        }
    }
    return 0;
}
