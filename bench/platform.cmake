suite_bench(NAME platform_loop SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_loop.cpp LIBS platform_core)
