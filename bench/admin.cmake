suite_bench(NAME admin_contact_search SOURCES ${CMAKE_CURRENT_LIST_DIR}/admin_contact_search.cpp LIBS admin_tables)
