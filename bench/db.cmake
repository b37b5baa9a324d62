# 100,000 rows into and out of SQLite and PostgreSQL through platform/db, beside each database's
# own fastest path as the limit (libpq COPY and the SQLite C API in process, bench_bulk_load;
# psql and sqlite3 for reads).
if(TARGET bench_bulk_load)
  suite_bench(NAME db_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/db_rows.cpp
              LIBS platform_db platform_db_test_support bench_bulk_load)
endif()
