# A pass of the sync service's LDAP source over 50,000 entries of a private slapd into SQLite and
# PostgreSQL, beside ldapsearch of the same entries plus the bulk load of the rows it wrote.
if(TARGET bench_bulk_load AND TARGET serverlink_ldap_testkit AND TARGET dirsync)
  suite_bench(NAME dirsync_ldap_sync SOURCES ${CMAKE_CURRENT_LIST_DIR}/dirsync_ldap_sync.cpp
              LIBS dirsync admin_sql admin_tables bench_bulk_load platform_db_test_support serverlink_ldap_testkit)
  target_compile_definitions(bench_dirsync_ldap_sync PRIVATE ADMIN_SCHEMA_DIR="${CMAKE_SOURCE_DIR}/admin/sql/schema")
endif()
# The service program's stop and a second manager's answer while another manager floods it and
# never reads.
if(TARGET velldapserver AND TARGET platform_db_test_support)
  suite_bench(NAME dirsync_manager_flood SOURCES ${CMAKE_CURRENT_LIST_DIR}/dirsync_manager_flood.cpp
              LIBS dirsync platform_db_test_support)
  if(TARGET bench_dirsync_manager_flood)
    add_dependencies(bench_dirsync_manager_flood velldapserver)
    target_compile_definitions(bench_dirsync_manager_flood PRIVATE VELLDAPSERVER="$<TARGET_FILE:velldapserver>")
  endif()
endif()
