# A pass of the sync service's LDAP source over 50,000 entries of a private slapd into SQLite and
# PostgreSQL, beside ldapsearch of the same entries plus the bulk load of the rows it wrote.
if(TARGET bench_bulk_load AND TARGET serverlink_ldap_testkit AND TARGET dirsync)
  suite_bench(NAME dirsync_ldap_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/dirsync_ldap_sync.cpp
              LIBS dirsync admin_sql admin_tables bench_bulk_load platform_db_test_support serverlink_ldap_testkit)
  target_compile_definitions(bench_dirsync_ldap_sync PRIVATE ADMIN_SCHEMA_DIR="${CMAKE_SOURCE_DIR}/admin/sql/schema")
endif()
