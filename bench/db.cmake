# 100,000 rows into and out of SQLite and PostgreSQL through platform/db, beside each database's
# own fastest path as the limit (libpq COPY and the SQLite C API in process; psql and sqlite3 for reads).
if(TARGET platform_db_test_support)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_LIBPQ QUIET IMPORTED_TARGET libpq)
  pkg_check_modules(BENCH_SQLITE3 QUIET IMPORTED_TARGET sqlite3)
  if(BENCH_LIBPQ_FOUND AND BENCH_SQLITE3_FOUND)
    suite_bench(NAME db_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/db_rows.cpp
                LIBS platform_db platform_db_test_support PkgConfig::BENCH_LIBPQ PkgConfig::BENCH_SQLITE3)
  endif()
endif()
