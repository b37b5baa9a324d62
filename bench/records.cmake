suite_bench(NAME records SOURCES ${CMAKE_CURRENT_LIST_DIR}/records_walk.cpp LIBS serverlink_records)
