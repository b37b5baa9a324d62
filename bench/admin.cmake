suite_bench(NAME admin_contact_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/admin_contact_search.cpp LIBS admin_tables)
# The SQL master's save and load of a large site beside the bulk load of the same rows.
if(TARGET bench_bulk_load)
  suite_bench(NAME admin_master SOURCES ${CMAKE_CURRENT_LIST_DIR}/admin_master.cpp
              LIBS admin_master bench_bulk_load platform_db_test_support)
  target_compile_definitions(bench_admin_master PRIVATE ADMIN_SCHEMA_DIR="${CMAKE_SOURCE_DIR}/admin/sql/schema")
endif()
