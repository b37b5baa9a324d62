suite_bench(NAME console_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_model_search_list.cpp LIBS console_keyed_list)
