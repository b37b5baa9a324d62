// read-rows DSN LOGIN: the rows of each query read from stdin (one a line), in a process of their
// own: each row's columns joined by "|" (a null as "<null>", texts trimmed), then a line ".". A
// query that fails prints "!" and the error in its place.
#include <iostream>
#include <string>

#include "platform/db.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: read-rows DSN LOGIN < queries\n";
        return 2;
    }
    try {
        platform::db::Connection c = platform::db::Connection::openDsn(argv[1], argv[2]);
        for (std::string sql; std::getline(std::cin, sql);) {
            try {
                platform::db::Statement s(c, sql);
                s.execute();
                while (s.next()) {
                    std::string line;
                    for (size_t i = 0; i < s.row().size(); ++i)
                        line += (i ? "|" : "") + (s.row().at(i).isNull()
                                                      ? std::string("<null>")
                                                      : std::string(platform::trim(s.row().at(i).asText())));
                    std::cout << line << "\n";
                }
            } catch (const platform::db::DbError& e) {
                std::cout << "!" << e.what() << "\n";
            }
            std::cout << ".\n";
        }
    } catch (const platform::db::DbError& e) {
        std::cerr << "read-rows: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
