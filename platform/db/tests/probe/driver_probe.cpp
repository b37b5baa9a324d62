// Connects once through the driver named on the command line, as a program of the suite does on
// its first ODBC call (so with the data root's ODBC files unless the environment names others),
// and prints what the connect answered.
#include <cstdio>
#include <string>

#include "platform/db.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    try {
        platform::db::Connection::open(std::string("DRIVER={") + argv[1] + "};");
        std::puts("connected");
    } catch (const platform::db::DbError& e) {
        std::printf("%s\n", e.what());
    }
    return 0;
}
