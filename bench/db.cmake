# 100,000 rows into and out of SQLite and PostgreSQL through platform/db, beside the drivers' own
# bulk paths (the sqlite3 program's import, psql COPY) as the limit.
if(TARGET platform_db_test_support)
  suite_bench(NAME db_rows SOURCES ${CMAKE_CURRENT_LIST_DIR}/db_rows.cpp LIBS platform_db platform_db_test_support)
endif()
